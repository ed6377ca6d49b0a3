#include "DynamicTimeWarping.h"
#include "HungarianAlgorithm.h"
#include "Tracklet.h"
#include "BenchmarkHelp.h"
#include "Quietly.h"

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <random>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

Tracklet walk(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> step(-8.0, 8.0);
    Tracklet t;
    double x = 600, y = 240;
    for (int i = 0; i < n; ++i) {
        x += step(rng);
        y += step(rng);
        t.frames.push_back(i);
        t.points.emplace_back(x, y);
    }
    return t;
}

// Two trajectories of n points each. The run prints its matrices and path
// on standard output, as the program does: sent nowhere while timing, so
// that the benchmark's output is its table alone.
void BM_DynamicTimeWarping(benchmark::State& state)
{
    qInstallMessageHandler(quiet);
    std::mt19937 rng(1);
    Tracklet a = walk(rng, int(state.range(0)));
    Tracklet b = walk(rng, int(state.range(0)));
    quietly([&] {
        for (auto _ : state) {
            std::vector<double> distances;
            std::vector<DynamicTimeWarping::Cell> coords, frames;
            DynamicTimeWarping().performDynamicTimeWarping(a, b, distances, coords, frames, false);
            benchmark::DoNotOptimize(distances.data());
        }
    });
    qInstallMessageHandler(nullptr);
}
BENCHMARK(BM_DynamicTimeWarping)->Arg(5)->Arg(20)->Arg(100);

// n x n random scores, a third of the pairs unscored as in the matching.
void BM_Hungarian(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> score(0.0, 100.0);
    HungarianAlgorithm::CostMatrix cost(n, std::vector<double>(n));
    for (auto& row : cost)
        for (double& v : row)
            v = rng() % 3 == 0 ? 0.0 : score(rng);
    for (auto _ : state) {
        HungarianAlgorithm h;
        benchmark::DoNotOptimize(h.hungarian(cost));
    }
}
BENCHMARK(BM_Hungarian)->Arg(5)->Arg(20)->Arg(100);

} // namespace

VYR_BENCHMARK_MAIN("Trajectory fusion's time warping and assignment.\n")
