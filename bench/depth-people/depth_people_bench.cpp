// Accuracy and cost of the depth people detection with the committed models.
//
// Accuracy (held-out generated scenes, see TrainingScenes.h): a detected
// object matches the person whose ground-truth image box it overlaps best
// (box IoU at least 0.3; each person matched once per frame). People count
// from the frame on which at least half of them is visible in the image.
// Reported per posture (standing, walking, sitting) and per distance band of
// the person (1-2 m ... 4-5 m): recall, precision (unmatched objects count
// in the band of their own centroid; per posture only over all postures),
// mean head error in mm (the detected head point, which lies on the head's
// surface, against the true head centre, when a head was found) and in
// pixels (image positions), mean box IoU of the
// matches, and mean frames from a person's first visible frame to the first
// detection.
//
// Cost: one frame of 640 x 480 with 0, 1 and 3 people walking, the detector
// pinned to one or two cores (beside the goal for the detection and the
// tracking together on two cores: 16 ms with 1 person, 25 ms with 3); and the
// resident memory before and after a run of 10,000 frames.

#include "CHarbor2VyrInterface.h"
#include "CorePinning.h"
#include "ResidentMemory.h"
#include "SceneGenerator.h"
#include "TrainingScenes.h"
#include "vyrDataPhysicalObject.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

using namespace trainingScenes;

namespace {

bool setUp(Harbor2Vyr::CHarbor2VyrInterface& bridge, const SceneDescription& scene)
{
    std::string error;
    std::streambuf* out = std::cout.rdbuf(nullptr); // the loaders' progress lines
    const bool ok = bridge.setParameterFile("paramsNew.txt", VYR_MODELS_DIR, error);
    std::cout.rdbuf(out);
    if (!ok) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    const SceneDescription::Camera& c = scene.cameras.at(0);
    // (the detection's own intrinsics, without the calibration printout)
    bridge.getDetector().setCalibrationParams(float(c.cx), float(c.cy), float(c.fx), float(c.fy));
    return true;
}

// The detection writes a line break per frame on standard output; the
// benchmark's report goes there too.
void run(Harbor2Vyr::CHarbor2VyrInterface& bridge, const Harbor2Vyr::Frame& frame, PhysicalObjs& objects)
{
    std::streambuf* out = std::cout.rdbuf(nullptr);
    bridge.apply(frame, objects);
    std::cout.rdbuf(out);
}

double iou(const cv::Rect& a, const cv::Rect& b)
{
    const double i = (a & b).area();
    const double u = a.area() + b.area() - i;
    return u > 0 ? i / u : 0;
}

struct Tally
{
    int truths = 0, matched = 0, objects = 0, correct = 0;
    double headError = 0, headErrorPx = 0;
    int heads = 0;
    double iouSum = 0;
    double framesToFirst = 0;
    int firsts = 0;
};

const char* postureOf(const PersonTruth& p)
{
    if (p.posture == "sitting")
        return "sitting";
    if (p.posture == "lying")
        return "lying";
    return p.action == "walk" ? "walking" : "standing";
}

// Runs `count` held-out scenes; fills the tallies by posture and by band.
void evaluate(int count, std::map<std::string, Tally>& byPosture, std::map<std::string, Tally>& byBand)
{
    for (int s = 0; s < count; ++s) {
        SceneDescription scene;
        QString error;
        if (!SceneDescription::fromJson(sceneJson(kHeldOutFirst + s), scene, &error))
            continue;
        SceneGenerator generator(scene);
        Harbor2Vyr::CHarbor2VyrInterface bridge;
        if (!setUp(bridge, scene))
            return;
        std::map<int, int> firstVisible, firstFound;
        for (int f = 0; f < scene.frameCount(); ++f) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            generator.renderFrame(f, 0, image, truth);
            CSynchronizer stamp;
            stamp.setDateTime(scene.frameTime(f));
            PhysicalObjs objects;
            run(bridge, Harbor2Vyr::Frame(image.colour, image.depth, stamp), objects);

            std::vector<const PersonTruth*> people;
            for (const PersonTruth& p : truth)
                if (p.visibleFraction >= 0.5 && p.boxW > 0) {
                    people.push_back(&p);
                    firstVisible.emplace(p.id, f);
                }
            std::vector<bool> used(people.size(), false);
            for (const vyrDataPhysicalObject& o : objects) {
                const cv::Rect box = o.getBoundingBox2D();
                int best = -1;
                double bestIou = 0.3;
                for (size_t i = 0; i < people.size(); ++i) {
                    const PersonTruth& p = *people[i];
                    const double v = iou(box, cv::Rect(p.boxX, p.boxY, p.boxW, p.boxH));
                    if (!used[i] && v >= bestIou) {
                        bestIou = v;
                        best = int(i);
                    }
                }
                const cv::Point3f c = o.getCentroidPosition();
                const std::string band = distanceBandName(distanceBand(cv::Point3d(c.x, c.y, c.z)));
                byBand[band].objects++;
                byPosture["all"].objects++;
                if (best < 0)
                    continue;
                byPosture["all"].correct++;
                used[size_t(best)] = true;
                const PersonTruth& p = *people[size_t(best)];
                byBand[band].correct++;
                const std::string pb = distanceBandName(
                    distanceBand(cv::Point3d(p.positionCamera.x, p.positionCamera.y, p.positionCamera.z)));
                for (Tally* t : {&byPosture[postureOf(p)], &byBand[pb], &byPosture["all"]}) {
                    t->matched++;
                    t->iouSum += bestIou;
                }
                firstFound.emplace(p.id, f);
                const cv::Point head = o.getSkeleton().head.pos2d;
                if (head.x >= 0) {
                    const cv::Point3f h = o.getSkeleton().head.pos3d;
                    const double e = std::sqrt((h.x - p.headCamera.x) * (h.x - p.headCamera.x) +
                                               (h.y - p.headCamera.y) * (h.y - p.headCamera.y) +
                                               (h.z - p.headCamera.z) * (h.z - p.headCamera.z));
                    const double px = std::hypot(head.x - p.headU, head.y - p.headV);
                    for (Tally* t : {&byPosture[postureOf(p)], &byBand[pb], &byPosture["all"]}) {
                        t->headError += e;
                        t->headErrorPx += px;
                        t->heads++;
                    }
                }
            }
            for (const PersonTruth* p : people) {
                byPosture[postureOf(*p)].truths++;
                byPosture["all"].truths++;
                byBand[distanceBandName(distanceBand(
                           cv::Point3d(p->positionCamera.x, p->positionCamera.y, p->positionCamera.z)))]
                    .truths++;
            }
        }
        for (const auto& v : firstVisible) {
            auto found = firstFound.find(v.first);
            if (found != firstFound.end()) {
                byPosture["all"].framesToFirst += found->second - v.second;
                byPosture["all"].firsts++;
            }
        }
    }
}

// Precision only where unmatched objects can be told (bands and overall).
void report(benchmark::State& state, const Tally& t, bool precision = true)
{
    state.counters["recall"] = t.truths ? double(t.matched) / t.truths : 0;
    if (precision)
        state.counters["precision"] = t.objects ? double(t.correct) / t.objects : 0;
    state.counters["headErrorMm"] = t.heads ? t.headError / t.heads : -1;
    state.counters["headErrorPx"] = t.heads ? t.headErrorPx / t.heads : -1;
    state.counters["headsFound"] = t.matched ? double(t.heads) / t.matched : 0;
    state.counters["boxIoU"] = t.matched ? t.iouSum / t.matched : 0;
    state.counters["people"] = t.truths;
}

std::map<std::string, Tally>& postures()
{
    static std::map<std::string, Tally> m;
    return m;
}
std::map<std::string, Tally>& bands()
{
    static std::map<std::string, Tally> m;
    return m;
}

void evaluateOnce()
{
    static bool done = false;
    if (!done) {
        done = true;
        evaluate(8, postures(), bands());
    }
}

void BM_AccuracyByPosture(benchmark::State& state, const std::string& posture)
{
    for (auto _ : state)
        evaluateOnce();
    report(state, postures()[posture], posture == "all");
}

void BM_AccuracyByBand(benchmark::State& state, const std::string& band)
{
    for (auto _ : state)
        evaluateOnce();
    report(state, bands()[band]);
}

void BM_FramesToFirstDetection(benchmark::State& state)
{
    for (auto _ : state)
        evaluateOnce();
    const Tally& t = postures()["all"];
    state.counters["frames"] = t.firsts ? t.framesToFirst / t.firsts : -1;
    state.counters["people"] = t.firsts;
}

// Frames of a scene with `people` people, rendered once: warm-up frames of
// the empty room first.
struct Clip
{
    SceneDescription scene;
    std::vector<cv::Mat> colour, depth;
};

const Clip& clip(int people)
{
    static std::map<int, Clip> clips;
    Clip& c = clips[people];
    if (!c.depth.empty())
        return c;
    Options options;
    options.people = std::max(people, 1);
    options.postures = false;
    options.duration = 6;
    QString error;
    SceneDescription::fromJson(sceneJson(kHeldOutFirst + 100 + people, options), c.scene, &error);
    if (people == 0)
        c.scene.people.clear();
    SceneGenerator generator(c.scene);
    for (int f = 0; f < c.scene.frameCount(); f += 1) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(f, 0, image, truth);
        c.colour.push_back(image.colour);
        c.depth.push_back(image.depth);
    }
    return c;
}

void BM_Frame(benchmark::State& state)
{
    const int people = int(state.range(0));
    const Clip& c = clip(people);
    // On fewer processors than asked, the frame runs on all it may use.
    const CorePinning pinning(int(state.range(1)));
    Harbor2Vyr::CHarbor2VyrInterface bridge;
    if (!setUp(bridge, c.scene)) {
        state.SkipWithError("models not loaded");
        return;
    }
    PhysicalObjs objects;
    CSynchronizer stamp;
    // Warm-up and the people walking in, outside the timing.
    const size_t start = std::min<size_t>(60, c.depth.size() - 1);
    for (size_t i = 0; i < start; ++i)
        run(bridge, Harbor2Vyr::Frame(c.colour[i], c.depth[i], stamp), objects);
    size_t i = start;
    size_t found = 0, frames = 0;
    for (auto _ : state) {
        run(bridge, Harbor2Vyr::Frame(c.colour[i], c.depth[i], stamp), objects);
        found += objects.size();
        ++frames;
        i = i + 1 < c.depth.size() ? i + 1 : start;
    }
    state.counters["objectsPerFrame"] = frames ? double(found) / double(frames) : 0;
    // The goal is for the detection and the tracking of a frame together on
    // two cores (monitoring_replay_bench measures them together).
    if (state.range(1) == 2 && people > 0)
        state.counters["detectionAndTrackingGoalMs"] = people == 1 ? 16.0 : 25.0;
}

void BM_LongRunMemory(benchmark::State& state)
{
    const Clip& c = clip(1);
    Harbor2Vyr::CHarbor2VyrInterface bridge;
    if (!setUp(bridge, c.scene)) {
        state.SkipWithError("models not loaded");
        return;
    }
    PhysicalObjs objects;
    CSynchronizer stamp;
    long after1000 = 0, atEnd = 0;
    for (auto _ : state) {
        for (int f = 0; f < 10000; ++f) {
            // Forwards then backwards through the clip, so the person keeps moving.
            const size_t n = c.depth.size();
            const size_t k = size_t(f) % (2 * n - 2);
            const size_t i = k < n ? k : 2 * n - 2 - k;
            run(bridge, Harbor2Vyr::Frame(c.colour[i], c.depth[i], stamp), objects);
            if (f == 999)
                after1000 = long(residentMegabytes() * 1024.0);
        }
        atEnd = long(residentMegabytes() * 1024.0);
    }
    state.counters["rssKbAfter1000"] = double(after1000);
    state.counters["rssKbAfter10000"] = double(atEnd);
    state.counters["growthKb"] = double(atEnd - after1000);
}

int registerAll()
{
    for (const char* p : {"all", "standing", "walking", "sitting"})
        benchmark::RegisterBenchmark((std::string("Accuracy/posture/") + p).c_str(),
                                     [p](benchmark::State& s) { BM_AccuracyByPosture(s, p); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    for (int b = 0; b < 4; ++b) {
        const std::string band = distanceBandName(b);
        benchmark::RegisterBenchmark(("Accuracy/distance/" + band).c_str(),
                                     [band](benchmark::State& s) { BM_AccuracyByBand(s, band); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    benchmark::RegisterBenchmark("Accuracy/framesToFirstDetection", BM_FramesToFirstDetection)->Iterations(1);
    benchmark::RegisterBenchmark("Frame", BM_Frame)
        ->ArgNames({"people", "cores"})
        ->ArgsProduct({{0, 1, 3}, {1, 2}})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LongRun/10000frames", BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kSecond);
    return 0;
}

const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
