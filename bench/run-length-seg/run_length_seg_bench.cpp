// Cutting one 640 x 480 mask into blobs:
//   RunLength/*       the segmenter as the blob generation sets it up
//                     (column 0 and row 0 left out, rows probed one in four,
//                     minimum area 2000 and side 50);
//   RunLengthDense/*  every row of the whole mask read, no size filter;
//   OpenCV/*          cv::connectedComponentsWithStats, 4-connectivity.
// Counters: allocs/frame (every malloc, calloc, realloc and aligned
// allocation of the timed loop, operator new included), blobs/frame, and for
// the segmenter the runs and regions the frame took from its pools. Figures
// are wall-clock time; OpenCV may spread its labelling over threads.

#include "AllocationCounter.h"
#include "MV_RLEsegm.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <random>

namespace
{

// Standard error closed while it lives: a frame with more than 2000 blobs
// reports every one beyond them, which would flood the figures.
struct QuietErrors
{
    QuietErrors()
    {
        std::fflush(stderr);
        saved = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietErrors()
    {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
    }
    int saved;
};

// Counts the allocations of the timed loop (none in a sanitizer build).
struct AllocsPerFrame
{
    explicit AllocsPerFrame(benchmark::State& s) : state(s) {}
    ~AllocsPerFrame()
    {
#if !defined(__SANITIZE_ADDRESS__)
        state.counters["allocs/frame"] =
            benchmark::Counter(static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
#endif
    }
    benchmark::State& state;
    AllocationCounter allocations;
};

// ---------------------------------------------------------------- masks

const cv::Size Frame(640, 480);

// A standing person seen from the side: head, body and legs, 60 x 185.
void drawPerson(cv::Mat& m, cv::Point feet)
{
    cv::circle(m, feet + cv::Point(0, -172), 13, cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(feet.x - 30, feet.y - 160, 60, 85), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(feet.x - 20, feet.y - 75, 16, 75), cv::Scalar(255), cv::FILLED);
    cv::rectangle(m, cv::Rect(feet.x + 4, feet.y - 75, 16, 75), cv::Scalar(255), cv::FILLED);
}

cv::Mat people(int n)
{
    cv::Mat m(Frame, CV_8UC1, cv::Scalar(0));
    for (int i = 0; i < n; ++i)
        drawPerson(m, cv::Point(70 + i * 120, 300 + (i % 2) * 120));
    return m;
}

cv::Mat noise(double density)
{
    cv::Mat m(Frame, CV_8UC1, cv::Scalar(0));
    std::mt19937 rng(12);
    std::bernoulli_distribution on(density);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x)
            if (on(rng))
                m.at<unsigned char>(y, x) = 255;
    return m;
}

// As many runs and regions as the pools hold (100000 and 50000): single
// pixels on every other column of every other row (each its own region),
// then vertical stripes that add runs but few regions.
cv::Mat worstCase()
{
    cv::Mat m(Frame, CV_8UC1, cv::Scalar(0));
    const int dotRows = 155;
    for (int k = 0; k < dotRows; ++k)
        for (int x = 2; x < m.cols; x += 2)
            m.at<unsigned char>(1 + 2 * k, x) = 255;
    for (int y = 2 * dotRows + 2; y < 2 * dotRows + 2 + 158; ++y)
        for (int x = 2; x < m.cols; x += 2)
            m.at<unsigned char>(y, x) = 255;
    return m;
}

cv::Mat maskFor(int kind)
{
    switch (kind) {
    case 0: return cv::Mat(Frame, CV_8UC1, cv::Scalar(0));
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: return people(kind);
    case 6: return noise(0.01);
    case 7: return noise(0.10);
    default: return worstCase();
    }
}

const char* const Names[] = {"empty", "1person", "2people", "3people", "4people", "5people",
                             "noise1pct", "noise10pct", "worstInPools"};

// ---------------------------------------------------------------- runs

void RunLength(benchmark::State& state, bool dense)
{
    const cv::Mat mask = maskFor(static_cast<int>(state.range(0)));
    auto s = std::make_shared<mebo::MV_RLEsegm>();
    s->xstep = 1;
    s->ystep = dense ? 1 : 4;
    s->min_dim = dense ? 0 : 50;
    s->min_area = dense ? 0 : 2000;
    if (dense)
        mebo::RLEsegm_init_privateVYR(s, 0, mask.cols - 1, 0, mask.rows - 1, mask.cols, mask.rows);
    else
        mebo::RLEsegm_init_privateVYR(s, 1, mask.cols - 1, 1, mask.rows - 1, mask.cols, mask.rows);
    QuietErrors quiet;
    mebo::RLEsegm_segmentVYR(mask, s); // pools and blobs sized once
    int blobs = 0;
    {
        AllocsPerFrame counter(state);
        for (auto _ : state) {
            const mebo::RLEblobPtr head = mebo::RLEsegm_segmentVYR(mask, s);
            blobs = mebo::blob_list_number(head);
            benchmark::DoNotOptimize(head.get());
        }
    }
    state.counters["blobs/frame"] = blobs;
    state.counters["runs"] = s->seg_used;
    state.counters["regions"] = s->reg_used;
    state.SetLabel(Names[state.range(0)]);
}

void RunLengthProbed(benchmark::State& state)
{
    RunLength(state, false);
}

void RunLengthDense(benchmark::State& state)
{
    RunLength(state, true);
}

void OpenCV(benchmark::State& state)
{
    const cv::Mat mask = maskFor(static_cast<int>(state.range(0)));
    cv::Mat labels, stats, centroids;
    cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
    int n = 0;
    {
        AllocsPerFrame counter(state);
        for (auto _ : state) {
            n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 4, CV_32S);
            benchmark::DoNotOptimize(stats.data);
        }
    }
    state.counters["blobs/frame"] = n - 1;
    state.SetLabel(Names[state.range(0)]);
}

} // namespace

BENCHMARK(RunLengthProbed)->Name("RunLength")->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RunLengthDense)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenCV)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

VYR_BENCHMARK_MAIN("Blobs of a foreground mask beside OpenCV's connected components: time and allocations per frame.\n")
