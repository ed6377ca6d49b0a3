// Time per frame of the per-pixel depth background model (classification of
// every pixel, then learning of every pixel) on rendered 640 x 480 depth
// frames: an empty room, one person walking, three people walking. The
// model runs on one thread and split over two; OpenCV's MOG2 runs on the
// same frames (as 8-bit images, its fastest input) with OpenCV's own
// threads and on one thread. Counters: allocations per frame after the
// warm-up, and the share of pixels labelled foreground.

#include "DepthMatrix.h"
#include "MultiThreadDepthBgSub.h"
#include "SceneGenerator.h"

// Every heap allocation of the process is counted (MOG2's image buffers
// included), so that the timed loops can report how many happen per frame.
#include "AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kFrames = 45; // 1.5 s at 30 frames per second

// People walking through the empty room of the sample scenes.
const char* kPeople[] = {
    R"([{"id": 1, "height": 1.75, "enter": 0.0, "start": [5.2, 0.8], "heading": 150,
         "actions": [{"do": "walk", "to": [[2.0, 2.6]], "speed": 1.0, "step": 0.65}]}])",
    R"([{"id": 1, "height": 1.75, "enter": 0.0, "start": [5.2, 0.8], "heading": 150,
         "actions": [{"do": "walk", "to": [[2.0, 2.6]], "speed": 1.0, "step": 0.65}]},
        {"id": 2, "height": 1.60, "build": 0.9, "enter": 0.0, "start": [1.5, 1.6], "heading": 0,
         "actions": [{"do": "walk", "to": [[4.5, 2.2]], "speed": 0.8, "step": 0.55}]},
        {"id": 3, "height": 1.85, "build": 1.1, "enter": 0.0, "start": [3.5, 3.4], "heading": 270,
         "actions": [{"do": "walk", "to": [[3.2, 1.2]], "speed": 0.9, "step": 0.6}]}])",
};

struct SceneFrames
{
    std::vector<TOMatrix<int>> depth; // millimetres
    std::vector<cv::Mat> depth8;      // the same frames for MOG2
};

// Renders the scene once per process: `people` is 0, 1 or 3.
const SceneFrames& frames(int people)
{
    static std::map<int, SceneFrames> cache;
    auto found = cache.find(people);
    if (found != cache.end())
        return found->second;

    QFile file(VYR_TESTDATA_DIR "/scenes/empty-room.json");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "depth_background_bench: cannot read %s\n", VYR_TESTDATA_DIR "/scenes/empty-room.json");
        std::exit(1);
    }
    QByteArray json = file.readAll();
    if (people > 0)
        json.replace("\"people\": []", QByteArray("\"people\": ") + kPeople[people == 1 ? 0 : 1]);
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(json, scene, &error)) {
        std::fprintf(stderr, "depth_background_bench: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    SceneGenerator generator(scene);
    SceneFrames& out = cache[people];
    for (int f = 0; f < kFrames; ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(f, 0, image, truth);
        out.depth.push_back(toDepthMatrix(image.depth));
        cv::Mat eight;
        image.depth.convertTo(eight, CV_8U, 255.0 / 8000.0);
        out.depth8.push_back(eight);
    }
    return out;
}

template <class Model>
void runModel(benchmark::State& state)
{
    const SceneFrames& scene = frames(int(state.range(0)));
    auto model = std::make_unique<Model>();
    TOMatrix<int> labels, codes;
    codes.init(scene.depth[0].width, scene.depth[0].height, 0); // learn every pixel
    // Warm-up: the model is sized and learns every frame once.
    for (const TOMatrix<int>& d : scene.depth) {
        model->detectAll(d, labels);
        model->update(codes);
    }
    std::size_t i = 0;
    long long foreground = 0, pixels = 0;
    const AllocationCounter allocations;
    for (auto _ : state) {
        const TOMatrix<int>& d = scene.depth[i++ % scene.depth.size()];
        if (!model->detectAll(d, labels) || !model->update(codes))
            state.SkipWithError(model->lastError().c_str());
        benchmark::DoNotOptimize(labels.data.data());
        state.PauseTiming();
        for (int v : labels.data)
            foreground += v == DepthBgSub::LabelForeground;
        pixels += static_cast<long long>(labels.data.size());
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["allocs/frame"] = double(allocations.count()) / iterations;
    state.counters["fg%"] = pixels ? 100.0 * double(foreground) / double(pixels) : 0.0;
}

void runMog2(benchmark::State& state, int threads)
{
    const SceneFrames& scene = frames(int(state.range(0)));
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    cv::Ptr<cv::BackgroundSubtractorMOG2> mog = cv::createBackgroundSubtractorMOG2();
    cv::Mat mask;
    for (const cv::Mat& f : scene.depth8)
        mog->apply(f, mask);
    std::size_t i = 0;
    long long foreground = 0, pixels = 0;
    const AllocationCounter allocations;
    for (auto _ : state) {
        mog->apply(scene.depth8[i++ % scene.depth8.size()], mask);
        benchmark::DoNotOptimize(mask.data);
        state.PauseTiming();
        foreground += cv::countNonZero(mask == 255);
        pixels += static_cast<long long>(mask.total());
        state.ResumeTiming();
    }
    state.counters["allocs/frame"] = double(allocations.count()) / double(state.iterations());
    state.counters["fg%"] = pixels ? 100.0 * double(foreground) / double(pixels) : 0.0;
    cv::setNumThreads(previous);
}

void DepthModel_1thread(benchmark::State& s) { runModel<DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>>(s); }
void DepthModel_2threads(benchmark::State& s) { runModel<DepthBgSub::MultiThreadDepthBgSub>(s); }
void MOG2_opencvThreads(benchmark::State& s) { runMog2(s, -1); }
void MOG2_1thread(benchmark::State& s) { runMog2(s, 1); }

} // namespace

// Argument: number of people in the room.
BENCHMARK(DepthModel_1thread)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DepthModel_2threads)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MOG2_opencvThreads)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MOG2_1thread)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
