// Accuracy and cost of the depth people detection with the committed models.
//
// Accuracy, on the real chain: the monitoring programs' detection and
// tracker with the sample configuration (programs/monitoring/config-example)
// over held-out care-room scenes (CareRoomScenes.h; numbers from 1000 on,
// never trained on), each situation apart: people walking about, a person
// seated still for 150 s, seated at 5 m, two people side by side 0.5 m apart,
// a person in view from the first frame, a person lying on the floor, a
// person standing still, a short person close below a steep camera (head
// and shoulders in view), a floor lamp at the image's edge, a tall person
// standing about 5.5 m away, two people standing 0.5 m apart near the
// camera, a person still from the first frame (standing, seated, lying), a
// person seated at 5.2 to 6 m with another walking in front of them, a person
// walking about with blank depth frames (all 0 or all 65,535, one alone, a
// second of them), a person standing with the feet wide apart, one with an
// arm raised, one against a wall. The scorer (PeopleScore.h) matches the detected
// people to the generator's ground truth (box IoU at least 0.3 with the
// visible box, people under 30 % visible left out) and reports recall,
// precision, recall while people keep still, the head error (3-D and from
// the viewing ray, mean and median, millimetres; head points of people whose
// true head is outside the image are counted apart) and the height error
// (relative, by posture, its size and signed; height of the highest point
// above the floor), and
// the tracker's MOTA, IDF1, identity switches per 1,000 frames and the most
// identifiers a person kept still under (the same as f2f_tracker_bench's
// ChainAccuracy). For the people in view from the first frame, recall and
// precision are also given over the frames after they first move
// (recallAfterMove, precisionAfterMove), beside the whole run's.
// VYR_SITUATION_SCENES sets the scenes per situation (default 3, two for the
// 150 s one) and VYR_SITUATION_FIRST the first scene's number (default
// 1000); VYR_SCENE_FILE adds a benchmark "SceneFile" scoring that scene
// file the same way; VYR_SITUATION_TRACE writes every frame's people,
// detections and tracks to standard error; VYR_CHAIN_CONFIG names another
// configuration folder to run the chain with.
//
// Cost: one frame of 640 x 480 with 0, 1 and 3 people walking, the detector
// pinned to one or two cores (beside the goal for the detection and the
// tracking together on two cores: 16 ms with 1 person, 25 ms with 3); and the
// resident memory before and after a run of 10,000 frames.

#include "CHarbor2VyrInterface.h"
#include "training-scenes/CareRoomScenes.h"
#include "CorePinning.h"
#include "ResidentMemory.h"
#include "people-score/SceneChain.h"
#include "SceneGenerator.h"
#include "training-scenes/TrainingScenes.h"
#include "ProcessPlugins.h"
#include "vyrDataPhysicalObject.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>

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

int situationScenes(trainingScenes::Situation s)
{
    return SceneChain::sceneCount(s == trainingScenes::Situation::SeatedLong ? 2 : 3);
}

void report(benchmark::State& state, const PeopleScore& score, bool afterMove = false)
{
    const PeopleScore::Figures f = score.figures();
    if (afterMove) {
        state.counters["recallAfterMove"] = f.movedRecall;
        state.counters["precisionAfterMove"] = f.movedPrecision;
        state.counters["MOTAAfterMove"] = f.movedMota;
    }
    state.counters["recall"] = f.recall;
    state.counters["precision"] = f.precision;
    state.counters["stillRecall"] = f.stillRecall;
    state.counters["people"] = double(f.people);
    state.counters["falseAlarms"] = double(f.falseAlarms);
    state.counters["head3dMeanMm"] = f.head3dMean;
    state.counters["head3dMedianMm"] = f.head3dMedian;
    state.counters["headRayMeanMm"] = f.headRayMean;
    state.counters["headRayMedianMm"] = f.headRayMedian;
    state.counters["headsOutOfImage"] = double(f.headsOutside);
    state.counters["headsHidden"] = double(f.headsHidden);
    for (const auto& [posture, e] : f.heightError) {
        state.counters["heightErr_" + posture] = e.first;
        state.counters["heightWithin5pc_" + posture] = e.second;
    }
    for (const auto& [posture, e] : f.heightSignedError)
        state.counters["heightSignedErr_" + posture] = e;
    for (const auto& [posture, n] : f.heightsOutside)
        state.counters["heightsCutByTop_" + posture] = double(n);
    // The tracker's figures of the same runs (f2f_tracker_bench's ChainAccuracy).
    state.counters["MOTA"] = f.mota;
    state.counters["IDF1"] = f.idf1;
    state.counters["idswPer1kFrames"] = f.switchesPer1000Frames;
    state.counters["mostIdsWhileStill"] = double(f.mostStillIdentifiers);
}

void BM_Situation(benchmark::State& state, trainingScenes::Situation situation)
{
    if (!vyrTest::loadPluginFolder()) {
        state.SkipWithError("no plug-in could be loaded");
        return;
    }
    PeopleScore score;
    for (auto _ : state)
        for (int k = 0; k < situationScenes(situation); ++k) {
            QString error;
            if (!SceneChain::score(careRoomJson(situation, SceneChain::firstScene(kHeldOutFirst) + k), SceneChain::configuration(VYR_MONITORING_CONFIG), score, error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
        }
    report(state, score,
           situation == Situation::PresentAtStart || situation == Situation::StillStartStanding ||
               situation == Situation::StillStartSeated || situation == Situation::StillStartLying);
}

// A scene file given by VYR_SCENE_FILE, scored the same way.
void BM_SceneFile(benchmark::State& state, const QString& path)
{
    if (!vyrTest::loadPluginFolder()) {
        state.SkipWithError("no plug-in could be loaded");
        return;
    }
    PeopleScore score;
    for (auto _ : state) {
        QFile file(path);
        QString error;
        if (!file.open(QIODevice::ReadOnly) ||
            !SceneChain::score(file.readAll(), SceneChain::configuration(VYR_MONITORING_CONFIG), score, error)) {
            state.SkipWithError(("cannot score " + path + ": " + error).toStdString().c_str());
            return;
        }
    }
    report(state, score);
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
    for (int i = 0; i < int(Situation::Count); ++i) {
        const Situation situation = Situation(i);
        benchmark::RegisterBenchmark((std::string("Situation/") + situationName(situation)).c_str(),
                                     [situation](benchmark::State& s) { BM_Situation(s, situation); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    const QString file = qEnvironmentVariable("VYR_SCENE_FILE");
    if (!file.isEmpty())
        benchmark::RegisterBenchmark("SceneFile", [file](benchmark::State& s) { BM_SceneFile(s, file); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("Frame", BM_Frame)
        ->ArgNames({"people", "cores"})
        ->ArgsProduct({{0, 1, 3}, {1, 2}})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LongRun/10000frames", BM_LongRunMemory)->Iterations(1)->Unit(benchmark::kSecond);
    return 0;
}

const int registered = registerAll();

} // namespace

VYR_BENCHMARK_MAIN("The whole people detection with its committed models on held-out care-room scenes per\nsituation: accuracy, identity, time per frame and memory.\n")
