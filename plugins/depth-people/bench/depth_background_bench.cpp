// Time per frame of the per-pixel depth background model (classification of
// every pixel, then learning of every pixel) on rendered 640 x 480 depth
// frames: an empty room, one person walking, three people walking. The
// model runs on one thread and split over two (the detector's default);
// OpenCV's MOG2 runs on the same frames (as 8-bit images, its fastest input)
// on one thread and with OpenCV's own threads. Every pixel learns every
// frame, as an empty room does in the detector (which keeps the people it
// finds out of the update; here nobody is kept out, so people's pixels
// gather components: more work than in the detector). Run it on two cores
// (taskset -c 2,3 ...) so that both threaded runs get two.
//
// The rows "(detector)" drive the model as the people detection drives it:
// the detection (the sample configuration's committed models) runs once,
// untimed, over the empty room for a second and then over the same frames
// as the other rows, and what it did to its background model each frame is
// recorded (DepthBgSubDrive.h: which pixels learnt, which it kept out, the
// people among them); a model of its own is then timed alone on the same
// frames with those update codes (keptOut%: the share of pixels not learnt).
// MOG2's figures beside them are those of the same frames.
//
// Counters: median time per frame, the mean over the scene's frames of each
// frame's fastest pass (best ms/frame: what is left of a frame's time when
// other programs' load is taken away, for comparisons on a shared machine),
// and the worst frame over the median (the model's
// clean-up of old components runs on every hundredth update of a pixel),
// resident memory the model added, allocations per frame after the warm-up,
// the share of pixels labelled foreground (fg%) and of those that have a
// depth (fgDepth%: the detector takes pixels without a depth as
// background). At the end a table sets the figures beside MOG2's and the
// goal.

#include "CHarbor2VyrInterface.h"
#include "DepthBgSubDrive.h"
#include "DepthMatrix.h"
#include "MultiThreadDepthBgSub.h"
#include "SceneGenerator.h"
#include "vyrDataPhysicalObject.h"

// Every heap allocation of the process is counted (MOG2's image buffers
// included), so that the timed loops can report how many happen per frame.
#include "AllocationCounter.h"
#include "BesideMog2.h"
#include "FrameTimes.h"
#include "ResidentMemory.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/video/background_segm.hpp>

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kFrames = 45; // 1.5 s at 30 frames per second, played again and again
const int kTimedFrames = 300;

const char* kSceneNames[] = {"empty room", "1 person", "", "3 people"};
const char* kDetectorSceneNames[] = {"empty room (detector)", "1 person (detector)", "", "3 people (detector)"};
// Frames of the empty room the detection learns before the scene's frames.
const int kEmptyRoomFrames = 30;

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

// The sample room with `people` (0, 1 or 3) walking in it.
SceneDescription sceneOf(int people)
{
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
    return scene;
}

// Renders the scene once per process: `people` is 0, 1 or 3.
const SceneFrames& frames(int people)
{
    static std::map<int, SceneFrames> cache;
    auto found = cache.find(people);
    if (found != cache.end())
        return found->second;

    SceneGenerator generator(sceneOf(people));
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

// The model's frames as the detection drives it: the empty room's frames,
// then the scene's as the other rows play them (a pass to warm up, then the
// timed ones), with the update codes the detection gave the model at each.
struct DetectorDrive
{
    std::vector<TOMatrix<int>> emptyRoom;
    DepthBgSub::UpdateRecord record;

    std::size_t frames() const { return record.frames(); }
    // The scene's frame played at step k, once the empty room's have been.
    std::size_t sceneFrame(const SceneFrames& scene, std::size_t k) const
    {
        return (k - emptyRoom.size()) % scene.depth.size();
    }
    const TOMatrix<int>& depth(const SceneFrames& scene, std::size_t k) const
    {
        return k < emptyRoom.size() ? emptyRoom[k] : scene.depth[sceneFrame(scene, k)];
    }
};

// Runs the detection once per scene over its frames and records its updates.
const DetectorDrive& detectorDrive(int people)
{
    static std::map<int, DetectorDrive> cache;
    auto found = cache.find(people);
    if (found != cache.end())
        return found->second;

    const SceneFrames& scene = frames(people);
    DetectorDrive& out = cache[people];
    // The frames again, in colour too (the detection reads both).
    const SceneDescription description = sceneOf(0);
    SceneGenerator emptyRoom(description), withPeople(sceneOf(people));
    std::vector<cv::Mat> colour, depth16;
    for (int f = 0; f < kEmptyRoomFrames + int(scene.depth.size()); ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        const bool empty = f < kEmptyRoomFrames;
        (empty ? emptyRoom : withPeople).renderFrame(empty ? f : f - kEmptyRoomFrames, 0, image, truth);
        colour.push_back(image.colour);
        depth16.push_back(image.depth);
        if (empty)
            out.emptyRoom.push_back(toDepthMatrix(image.depth));
        else if (toDepthMatrix(image.depth).data != scene.depth[std::size_t(f - kEmptyRoomFrames)].data) {
            std::fprintf(stderr, "depth_background_bench: the scene renders other frames the second time\n");
            std::exit(1);
        }
    }

    Harbor2Vyr::CHarbor2VyrInterface bridge;
    std::string error;
    std::streambuf* console = std::cout.rdbuf(nullptr); // the loaders' lines, a line break per frame
    if (!bridge.setParameterFile("paramsNew.txt", VYR_MONITORING_CONFIG "/depthSegmentation/", error)) {
        std::cout.rdbuf(console);
        std::fprintf(stderr, "depth_background_bench: %s\n", error.c_str());
        std::exit(1);
    }
    // The camera's intrinsics and the room's floor in camera millimetres,
    // as the programs give them to the detection.
    const SceneDescription::Camera& c = description.cameras.at(0);
    bridge.setCalibrationParams(c.cx, c.cy, c.fx, c.fy);
    const std::array<double, 4> floor = emptyRoom.renderer(0).floorPlaneCameraMm();
    bridge.getDetector().setFloorPlane({floor.begin(), floor.end()});

    const DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& model = bridge.getDetector().getBackground();
    const std::size_t total = std::size_t(kEmptyRoomFrames) + scene.depth.size() + std::size_t(kTimedFrames);
    std::vector<int> counts; // the model's update counts after the last frame
    PhysicalObjs objects;
    for (std::size_t k = 0; k < total; ++k) {
        const std::size_t f = k < out.emptyRoom.size() ? k : out.emptyRoom.size() + out.sceneFrame(scene, k);
        CSynchronizer stamp;
        stamp.setDateTime(description.frameTime(int(k)));
        bridge.apply(Harbor2Vyr::Frame(colour[f], depth16[f], stamp), objects);
        out.record.add(counts, model.pixels);
    }
    std::cout.rdbuf(console);
    return out;
}

// Foreground shares of a run.
struct Foreground
{
    long long foreground = 0, withDepth = 0, pixels = 0, pixelsWithDepth = 0;

    void add(const std::vector<int>& labels, const std::vector<int>& depth, int foregroundLabel)
    {
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const bool fg = labels[k] == foregroundLabel;
            foreground += fg;
            withDepth += fg && depth[k] != 0;
            pixelsWithDepth += depth[k] != 0;
        }
        pixels += static_cast<long long>(labels.size());
    }
    void report(benchmark::State& state) const
    {
        state.counters["fg%"] = pixels ? 100.0 * double(foreground) / double(pixels) : 0.0;
        state.counters["fgDepth%"] = pixelsWithDepth ? 100.0 * double(withDepth) / double(pixelsWithDepth) : 0.0;
    }
};

// The fastest pass of each frame of the scene, played again and again.
struct FastestPasses
{
    std::vector<double> ms = std::vector<double>(kFrames, 1e300);

    void add(std::size_t frame, FrameTimes::Clock::duration d)
    {
        ms[frame] = std::min(ms[frame], std::chrono::duration<double, std::milli>(d).count());
    }
    double mean() const
    {
        double sum = 0;
        for (double v : ms)
            sum += v;
        return sum / double(ms.size());
    }
};

// A run's counters, and its figures in the closing table's `rows`.
void report(benchmark::State& state, std::initializer_list<const char*> rows, BesideMog2::Who who,
            const FrameTimes& times, const FastestPasses& fastest, double megabytes,
            const AllocationCounter& allocations)
{
    state.counters["ms/frame"] = times.median();
    state.counters["best ms/frame"] = fastest.mean();
    state.counters["worst/median"] = times.worstOverMedian();
    state.counters["MB"] = megabytes;
    state.counters["allocs/frame"] = double(allocations.count()) / double(state.iterations());
    for (const char* row : rows)
        BesideMog2::results().record(row, who, times.median(), times.worstOverMedian(), megabytes);
}

template <class Model>
void runModel(benchmark::State& state, BesideMog2::Who who)
{
    const SceneFrames& scene = frames(int(state.range(0)));
    const double before = residentMegabytes(true);
    auto model = std::make_unique<Model>();
    TOMatrix<int> labels, codes;
    codes.init(scene.depth[0].width, scene.depth[0].height, 0); // learn every pixel
    // Warm-up: the model is sized and learns every frame once.
    for (const TOMatrix<int>& d : scene.depth) {
        model->detectAll(d, labels);
        model->update(codes);
    }
    std::size_t i = 0;
    Foreground fg;
    FrameTimes times;
    FastestPasses fastest;
    const AllocationCounter allocations;
    for (auto _ : state) {
        const std::size_t k = i++ % scene.depth.size();
        const TOMatrix<int>& d = scene.depth[k];
        const auto start = FrameTimes::Clock::now();
        if (!model->detectAll(d, labels) || !model->update(codes))
            state.SkipWithError(model->lastError().c_str());
        const auto took = FrameTimes::Clock::now() - start;
        times.add(took);
        fastest.add(k, took);
        benchmark::DoNotOptimize(labels.data.data());
        state.PauseTiming();
        fg.add(labels.data, d.data, DepthBgSub::LabelForeground);
        state.ResumeTiming();
    }
    report(state, {kSceneNames[state.range(0)]}, who, times, fastest, residentMegabytes() - before, allocations);
    fg.report(state);
}

// The model alone, driven as the detection drove it (see DetectorDrive).
template <class Model>
void runModelAsDetected(benchmark::State& state, BesideMog2::Who who)
{
    const SceneFrames& scene = frames(int(state.range(0)));
    const DetectorDrive& drive = detectorDrive(int(state.range(0)));
    const double before = residentMegabytes(true);
    auto model = std::make_unique<Model>();
    TOMatrix<int> labels, codes;
    // Warm-up: the empty room and a pass over the scene.
    const std::size_t warm = drive.emptyRoom.size() + scene.depth.size();
    for (std::size_t k = 0; k < warm; ++k) {
        drive.record.codes(k, codes);
        model->detectAll(drive.depth(scene, k), labels);
        model->update(codes);
    }
    std::size_t i = 0;
    Foreground fg;
    FrameTimes times;
    FastestPasses fastest;
    double keptOut = 0;
    const AllocationCounter allocations;
    for (auto _ : state) {
        // The record holds the timed frames once; a longer run plays them again.
        const std::size_t k = warm + i++ % (drive.frames() - warm);
        const TOMatrix<int>& d = drive.depth(scene, k);
        state.PauseTiming();
        drive.record.codes(k, codes);
        state.ResumeTiming();
        const auto start = FrameTimes::Clock::now();
        if (!model->detectAll(d, labels) || !model->update(codes))
            state.SkipWithError(model->lastError().c_str());
        const auto took = FrameTimes::Clock::now() - start;
        times.add(took);
        fastest.add(drive.sceneFrame(scene, k), took);
        benchmark::DoNotOptimize(labels.data.data());
        state.PauseTiming();
        fg.add(labels.data, d.data, DepthBgSub::LabelForeground);
        keptOut += double(drive.record.notLearnt(k)) / double(d.data.size());
        state.ResumeTiming();
    }
    report(state, {kDetectorSceneNames[state.range(0)]}, who, times, fastest, residentMegabytes() - before,
           allocations);
    state.counters["keptOut%"] = 100.0 * keptOut / double(state.iterations());
    fg.report(state);
}

void runMog2(benchmark::State& state, int threads, BesideMog2::Who who)
{
    const SceneFrames& scene = frames(int(state.range(0)));
    const int previous = cv::getNumThreads();
    cv::setNumThreads(threads);
    const double before = residentMegabytes(true);
    cv::Ptr<cv::BackgroundSubtractorMOG2> mog = cv::createBackgroundSubtractorMOG2();
    cv::Mat mask;
    for (const cv::Mat& f : scene.depth8)
        mog->apply(f, mask);
    std::size_t i = 0;
    Foreground fg;
    FrameTimes times;
    FastestPasses fastest;
    std::vector<int> labels;
    const AllocationCounter allocations;
    for (auto _ : state) {
        const std::size_t k = i++ % scene.depth8.size();
        const auto start = FrameTimes::Clock::now();
        mog->apply(scene.depth8[k], mask);
        const auto took = FrameTimes::Clock::now() - start;
        times.add(took);
        fastest.add(k, took);
        benchmark::DoNotOptimize(mask.data);
        state.PauseTiming();
        labels.assign(mask.datastart, mask.dataend);
        fg.add(labels, scene.depth[k].data, 255);
        state.ResumeTiming();
    }
    // The same frames are those of the rows of the model driven as the
    // detection drives it.
    report(state, {kSceneNames[state.range(0)], kDetectorSceneNames[state.range(0)]}, who, times, fastest,
           residentMegabytes() - before, allocations);
    fg.report(state);
    cv::setNumThreads(previous);
}

void DepthModel_1thread(benchmark::State& s)
{
    runModel<DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>>(s, BesideMog2::OursOneThread);
}
void DepthModel_2threads(benchmark::State& s) { runModel<DepthBgSub::MultiThreadDepthBgSub>(s, BesideMog2::OursThreads); }
void DepthModelAsDetected_1thread(benchmark::State& s)
{
    runModelAsDetected<DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>>(s, BesideMog2::OursOneThread);
}
void DepthModelAsDetected_2threads(benchmark::State& s)
{
    runModelAsDetected<DepthBgSub::MultiThreadDepthBgSub>(s, BesideMog2::OursThreads);
}
void MOG2_opencvThreads(benchmark::State& s) { runMog2(s, -1, BesideMog2::Mog2Threads); }
void MOG2_1thread(benchmark::State& s) { runMog2(s, 1, BesideMog2::Mog2OneThread); }

} // namespace

// Argument: number of people in the room.
#define VYR_SCENES Arg(0)->Arg(1)->Arg(3)->Iterations(kTimedFrames)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(DepthModel_1thread)->VYR_SCENES;
BENCHMARK(MOG2_1thread)->VYR_SCENES;
BENCHMARK(DepthModel_2threads)->VYR_SCENES;
BENCHMARK(MOG2_opencvThreads)->VYR_SCENES;
BENCHMARK(DepthModelAsDetected_1thread)->VYR_SCENES;
BENCHMARK(DepthModelAsDetected_2threads)->VYR_SCENES;

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The depth background model on rendered 640 x 480 rooms beside OpenCV's MOG2: time,\nmemory and foreground share per frame, beside the goal.\n");
    return BesideMog2::main(argc, argv,
                            "Depth background model beside MOG2 on the same 640 x 480 frames (median time per "
                            "frame; every pixel learns every frame, but in the rows \"(detector)\", where "
                            "the model learns what the people detection lets it learn)",
                            "model 2 thr", 1.5, 0);
}
