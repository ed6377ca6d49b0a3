// Time per frame of the region growing (segmentDepthImg with 300 mm steps)
// on rendered 640 x 480 frames with one and three people, foreground from
// the depth background model learnt on the empty room; cv::floodFill grows
// the same regions (4-connected, floating range, the same start windows)
// over the same frames. A third run scales the frame (2 x 2 tiles) to show
// the cost per pixel. Counters: objects and foreground pixels per frame,
// nanoseconds per pixel.

#include "DepthMatrix.h"
#include "DepthSegmentation.h"
#include "SceneGenerator.h"
#include "TDepthBgSub.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

namespace {

const int kFrames = 8;

const char* kPeople[] = {
    R"([{"id": 1, "height": 1.75, "enter": 0.5, "start": [5.2, 0.8], "heading": 150,
         "actions": [{"do": "walk", "to": [[2.0, 2.6]], "speed": 1.0, "step": 0.65}]}])",
    R"([{"id": 1, "height": 1.75, "enter": 0.5, "start": [5.2, 0.8], "heading": 150,
         "actions": [{"do": "walk", "to": [[2.0, 2.6]], "speed": 1.0, "step": 0.65}]},
        {"id": 2, "height": 1.60, "build": 0.9, "enter": 0.5, "start": [1.5, 1.6], "heading": 0,
         "actions": [{"do": "walk", "to": [[4.5, 2.2]], "speed": 0.8, "step": 0.55}]},
        {"id": 3, "height": 1.85, "build": 1.1, "enter": 0.5, "start": [3.5, 3.4], "heading": 270,
         "actions": [{"do": "walk", "to": [[3.2, 1.2]], "speed": 0.9, "step": 0.6}]}])",
};

// The vectors share one index: entry k of each belongs to the same rendered frame, so both
// benchmarks work on identical depth and foreground.
struct Frames
{
    std::vector<TOMatrix<int>> depth, fg;
    // The mask is one pixel larger on every side, as cv::floodFill requires; 0 may be filled, 255
    // blocks.
    std::vector<cv::Mat> depthF, fgMask; // for floodFill
};

// Repeats the matrix n times each way by wrapping the read position: with n = 2 a 640 wide frame
// becomes 1280 wide, and column 700 reads column 60.
TOMatrix<int> tile(const TOMatrix<int>& m, int n)
{
    TOMatrix<int> out;
    out.init(m.width * n, m.height * n, 0);
    for (int r = 0; r < out.height; ++r)
        for (int c = 0; c < out.width; ++c)
            out.set(c, r, m.get(c % m.width, r % m.height));
    return out;
}

// people: 1 or 3; scale: frames tiled scale x scale.
const Frames& frames(int people, int scale)
{
    // Built once per argument pair and kept until the program ends. Inserting into a std::map does
    // not move its other elements, so references returned earlier stay valid.
    static std::map<int, Frames> cache;
    // 3 people at scale 2 give key 32; keys stay distinct while scale is below 10.
    const int key = people * 10 + scale;
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    QFile file(VYR_TESTDATA_DIR "/scenes/empty-room.json");
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "depth_segmentation_bench: cannot read the empty room\n");
        std::exit(1);
    }
    QByteArray json = file.readAll();
    // This needs the exact spelling in the JSON: without a match nothing is replaced and no people
    // are added to the room.
    json.replace("\"people\": []", QByteArray("\"people\": ") + kPeople[people == 1 ? 0 : 1]);
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromJson(json, scene, &error)) {
        std::fprintf(stderr, "depth_segmentation_bench: %s\n", error.toUtf8().constData());
        std::exit(1);
    }
    SceneGenerator generator(scene);
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    generator.renderFrame(0, 0, image, truth); // nobody has entered yet
    DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix> bg;
    // Text printed to std::cout while the background is learnt ends up in sink. The old buffer has
    // to be put back before sink is destroyed.
    std::streambuf* old = std::cout.rdbuf();
    std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    // Learnt on a tiled frame, so that the model has the size of the tiled frames given to
    // detectAll below.
    bg.initBackground(tile(toDepthMatrix(image.depth), scale));
    std::cout.rdbuf(old);

    Frames& out = cache[key];
    for (int f = 0; f < kFrames; ++f) {
        generator.renderFrame(30 + 5 * f, 0, image, truth);
        TOMatrix<int> depth = tile(toDepthMatrix(image.depth), scale), fg;
        bg.detectAll(depth, fg);
        segmentation::eliminateZeroDepth(depth, fg);
        // Created anew for each frame, because copying a cv::Mat into the vector shares its
        // pixels; reused matrices would make the stored frames overwrite each other.
        cv::Mat d(depth.height, depth.width, CV_32F), mask(depth.height + 2, depth.width + 2, CV_8U, cv::Scalar(255));
        for (int r = 0; r < depth.height; ++r)
            for (int c = 0; c < depth.width; ++c) {
                d.at<float>(r, c) = float(depth.get(c, r));
                // Image pixel (r, c) is mask pixel (r + 1, c + 1) because of the mask's border.
                if (segmentation::isForeground(fg.get(c, r)))
                    mask.at<unsigned char>(r + 1, c + 1) = 0;
            }
        out.depth.push_back(std::move(depth));
        out.fg.push_back(std::move(fg));
        out.depthF.push_back(d);
        out.fgMask.push_back(mask);
    }
    return out;
}

void Segmentation(benchmark::State& state)
{
    // Fetched before the loop, so rendering and background learning stay out of the measured time.
    const Frames& f = frames(int(state.range(0)), int(state.range(1)));
    TOMatrix<int> labels;
    std::list<DepthObj> objs;
    std::size_t i = 0;
    long long objects = 0, pixels = 0;
    for (auto _ : state) {
        const std::size_t k = i++ % f.depth.size();
        segmentation::segmentDepthImg(f.depth[k], f.fg[k], labels, objs, 300);
        benchmark::DoNotOptimize(labels.data.data());
        objects += static_cast<long long>(objs.size());
        for (const DepthObj& o : objs)
            pixels += o.count;
    }
    const double n = double(state.iterations());
    state.counters["objects"] = double(objects) / n;
    state.counters["grown_px"] = double(pixels) / n;
    // With kIsRate and kInvert the counter is elapsed time divided by this pixel total. The frames
    // of a set have one size, so the first gives it for the rest: 640 x 480 is 307200 pixels, and
    // 3.072 ms per iteration reads as 10 ns.
    state.counters["ns/px"] = benchmark::Counter(double(f.depth[0].data.size()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void FloodFill(benchmark::State& state)
{
    const Frames& f = frames(int(state.range(0)), int(state.range(1)));
    std::size_t i = 0;
    long long objects = 0;
    cv::Mat mask;
    for (auto _ : state) {
        const std::size_t k = i++ % f.depth.size();
        // floodFill leaves its marks in the mask, so each iteration needs a fresh copy; the
        // copying is part of the measured time.
        f.fgMask[k].copyTo(mask);
        const cv::Mat& d = f.depthF[k];
        const TOMatrix<int>& fg = f.fg[k];
        int regions = 0;
        for (int r = 2; r + 2 < d.rows; ++r)
            for (int c = 2; c + 2 < d.cols; ++c) {
                // Non-zero means background or a pixel that an earlier fill reached, so no region
                // is grown or counted twice.
                if (mask.at<unsigned char>(r + 1, c + 1) != 0 || !segmentation::isStartingPoint(c, r, fg))
                    continue;
                ++regions;
                // Depths are whole numbers, so 299.5 accepts a step of 299 and refuses 300.
                // Without FLOODFILL_FIXED_RANGE the step is taken between neighbours, not from the
                // start pixel. The mark runs from 1 to 254 (region 253 gets 254, region 254 gets
                // 1) and is never 0, which would leave filled pixels looking free.
                cv::floodFill(d, mask, cv::Point(c, r), cv::Scalar(), nullptr, cv::Scalar(299.5),
                              cv::Scalar(299.5), 4 | cv::FLOODFILL_MASK_ONLY | (((regions % 254) + 1) << 8));
            }
        benchmark::DoNotOptimize(mask.data);
        objects += regions;
    }
    const double n = double(state.iterations());
    state.counters["objects"] = double(objects) / n;
    state.counters["ns/px"] = benchmark::Counter(double(f.depth[0].data.size()) * n,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Arguments: people in the room, tiling of the frame (1: 640 x 480, 2: 1280 x 960).
BENCHMARK(Segmentation)->Args({1, 1})->Args({3, 1})->Args({3, 2})->Unit(benchmark::kMillisecond);
// The same argument pairs as above, so each row has its counterpart and the cached frames are
// reused.
BENCHMARK(FloodFill)->Args({1, 1})->Args({3, 1})->Args({3, 2})->Unit(benchmark::kMillisecond);

VYR_BENCHMARK_MAIN("The depth region growing beside cv::floodFill.\n")
