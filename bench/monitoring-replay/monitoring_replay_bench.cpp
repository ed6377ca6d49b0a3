// The replay chain of patientMonitorFlow on a generated recording: the
// data-flow reader takes each frame of the compressed recording, the people
// detection (the committed models), frame-to-frame and long-term tracking
// with the sample configuration, event recognition and its events, and the
// frame written to the mobile-object XML file. Displays are off and nothing
// waits, as in a replay with standard input not a terminal and ShowGUI 0.
//
// Samples: 1 person (the first 300 frames of walk-sit-leave) and 3 people
// (the first 300 frames of three-people-staying), rendered into a temporary
// folder, or the camera folders given by VYR_REPLAY_SAMPLE and
// VYR_REPLAY_SAMPLE_THREE (holding "recording/", "mobiles.xml" and
// "vyr_context.xml", as the demo renders them).
//
// DetectionAndTracking: the people detection and the tracking alone, on the
// sample's frames decoded beforehand, the detection a frame ahead on two
// cores (the goals above are theirs). MonitoringReplay: the whole chain.
//
// On two cores the loop runs as the program runs it, each frame's reading
// and detection beside the previous frame's tracking, recognition and XML
// (goals: 1 person at most 16 ms per frame, 3 people at most 25 ms); on one
// core one frame after the other. The process's threads are pinned to the
// first cores it may use. Reported: wall-clock milliseconds per frame of
// the whole chain (ms_per_frame, beside goal_ms), frames per second, and the
// processor time per frame of the whole process (cpu_ms_per_frame) and, on
// one core, of each stage (reader_ms, detection_ms, tracking_ms,
// recognition_ms, xml_ms), which other work on the machine does not change.
//
// With VYR_BENCH_STAND_IN_DETECTION=1 the people detection is the tests'
// stand-in serving the scene's ground truth: a stand-in figure, labelled so
// in the benchmark's name, that tells the rest of the chain apart.

#include "CorePinning.h"
#include "monitoring/DataFlowReplay.h"
#include "monitoring/DetectionAhead.h"
#include "monitoring/HeapLayout.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/ProcessCreation.h"
#include "ProcessPlugins.h"
#include "ProcessTime.h"
#include "QtBenchmarkMain.h"
#include "Quietly.h"
#include "ReplaySample.h"
#include "sample-chain/SampleChain.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

bool standIn()
{
    return qgetenv("VYR_BENCH_STAND_IN_DETECTION") == "1";
}

// A sample and a configuration for it, made once for the program.
struct Sample : ReplaySample
{
    std::string cfg;

    Sample(const QString& scene, const char* variable) : ReplaySample(scene, variable)
    {
        if (camera.isEmpty())
            return;
        cfg = sampleChain::writeConfiguration(work.path(),
                                              QDir(camera).filePath(QStringLiteral("vyr_context.xml")).toStdString());
        if (standIn())
            std::ofstream(cfg + "/depthSegmentation/paramsNew.txt")
                << "groundTruthMobiles " << QDir(camera).filePath(QStringLiteral("mobiles.xml")).toStdString() << "\n";
    }
};

Sample& sample(int people)
{
    static std::map<int, std::unique_ptr<Sample>> samples;
    std::unique_ptr<Sample>& s = samples[people];
    if (!s)
        s = people == 1 ? std::make_unique<Sample>(QStringLiteral(VYR_SOURCE_TESTDATA "/scenes/walk-sit-leave.json"),
                                                   "VYR_REPLAY_SAMPLE")
                        : std::make_unique<Sample>(
                              QStringLiteral(VYR_SOURCE_TESTDATA "/scenes/three-people-staying.json"),
                              "VYR_REPLAY_SAMPLE_THREE");
    return *s;
}

bool loadPlugins(std::string& error)
{
    // The stand-in registers the detection's type first: the real one's
    // registration then fails and the stand-in serves.
    if (standIn() && !vyrTest::loadPlugin(QStringLiteral(VYR_TEST_PLUGINS "/libtestGroundTruthDetectionPlugin.so"))) {
        error = "the stand-in detection plug-in could not be loaded (build the tests' plug-ins)";
        return false;
    }
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_BUILT_PLUGINS "/libdepthFlowReaderPlugin.so"))) {
        error = "the data-flow reader plug-in could not be loaded";
        return false;
    }
    return sampleChain::loadPlugins(error);
}

// The sample of `people` with the chain's plug-ins loaded; null, and the
// benchmark skipped with the reason, when either is missing.
Sample* readySample(benchmark::State& state, int people)
{
    Sample& s = sample(people);
    std::string error;
    if (s.camera.isEmpty() || !loadPlugins(error)) {
        state.SkipWithError(s.camera.isEmpty() ? ("no sample: " + s.error.toStdString()).c_str() : error.c_str());
        return nullptr;
    }
    return &s;
}

void BM_MonitoringReplay(benchmark::State& state)
{
    const int people = int(state.range(0));
    const int cores = int(state.range(1));
    Sample* sampled = readySample(state, people);
    if (!sampled)
        return;
    Sample& s = *sampled;
    const CorePinning pinning(cores);
    if (!pinning.pinned()) {
        state.SkipWithError("not enough processors");
        return;
    }
    double stage[5] = {0, 0, 0, 0, 0};
    double cpu = 0, wall = 0;
    std::int64_t processed = 0;
    for (auto _ : state) {
        auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
        DepthChain chain;
        MonitoringScene room;
        bool ready = false;
        quietly([&] { ready = reader && sampleChain::setUp(chain, room, s.cfg); });
        if (!ready) {
            state.SkipWithError("the chain could not be set up");
            return;
        }
        reader->setDir(QDir(s.camera).filePath(QStringLiteral("recording")));
        chain.xml->setOutputXML(s.work.filePath(QStringLiteral("xml1.xml")).toStdString());
        MobileXmlLog xmlLog(chain.xml.get());
        DataFlowReplay replay(*reader);
        const bool ahead = cores > 1;
        double t = 0;
        const auto read = [&](ChainFrame& frame) {
            if (!replay.nextFrame(frame))
                return false;
            if (!ahead)
                stage[0] += since(t);
            return true;
        };
        const auto handle = [&](ChainFrame& frame) {
            if (!ahead)
                stage[1] += since(t);
            chain.track(frame.colour);
            if (!ahead)
                stage[2] += since(t);
            chain.recognise();
            benchmark::DoNotOptimize(chain.takeEvents());
            if (!ahead)
                stage[3] += since(t);
            xmlLog.write(chain.constActors, chain.tracker->getSynchronizer());
            chain.clearFrame();
            if (!ahead)
                stage[4] += since(t);
            ++processed;
            return true;
        };
        quietly([&] {
            const double cpuStart = processMilliseconds();
            const auto wallStart = std::chrono::steady_clock::now();
            t = cpuStart;
            runWithDetectionAhead(chain, read, handle, ahead);
            cpu += processMilliseconds() - cpuStart;
            wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
            xmlLog.close();
        });
    }
    if (processed == 0)
        return;
    const double n = double(processed);
    state.counters["ms_per_frame"] = wall / n;
    state.counters["frames_per_s"] = 1000.0 * n / wall;
    state.counters["cpu_ms_per_frame"] = cpu / n;
    if (cores == 2)
        state.counters["goal_ms"] = people == 1 ? 16.0 : 25.0;
    if (cores == 1) {
        state.counters["reader_ms"] = stage[0] / n;
        state.counters["detection_ms"] = stage[1] / n;
        state.counters["tracking_ms"] = stage[2] / n;
        state.counters["recognition_ms"] = stage[3] / n;
        state.counters["xml_ms"] = stage[4] / n;
    }
}

// The sample's frames, decoded once: the detection and the tracking alone.
const std::vector<ChainFrame>& decodedFrames(Sample& s)
{
    static std::map<const Sample*, std::vector<ChainFrame>> decoded;
    std::vector<ChainFrame>& frames = decoded[&s];
    if (!frames.empty())
        return frames;
    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    if (!reader)
        return frames;
    quietly([&] {
        reader->setDir(QDir(s.camera).filePath(QStringLiteral("recording")));
        DataFlowReplay replay(*reader);
        ChainFrame frame;
        while (replay.nextFrame(frame)) {
            // The reader writes its next frame into matrices nobody holds.
            frame.colour.setImage(frame.colour.getImage().clone());
            frame.depth.setImage(frame.depth.getImage().clone());
            frames.push_back(frame);
        }
    });
    return frames;
}

// Detection and tracking of the sample's frames, decoded beforehand: on two
// cores each frame detected while the previous one is tracked (the goals:
// 1 person at most 16 ms per frame, 3 people at most 25 ms).
void BM_DetectionAndTracking(benchmark::State& state)
{
    const int people = int(state.range(0));
    const int cores = int(state.range(1));
    Sample* sampled = readySample(state, people);
    if (!sampled)
        return;
    Sample& s = *sampled;
    const std::vector<ChainFrame>& frames = decodedFrames(s);
    const CorePinning pinning(cores);
    if (frames.empty() || !pinning.pinned()) {
        state.SkipWithError(frames.empty() ? "no frame decoded" : "not enough processors");
        return;
    }
    double cpu = 0, wall = 0;
    std::int64_t processed = 0;
    for (auto _ : state) {
        DepthChain chain;
        MonitoringScene room;
        bool ready = false;
        quietly([&] { ready = sampleChain::setUp(chain, room, s.cfg); });
        if (!ready) {
            state.SkipWithError("the chain could not be set up");
            return;
        }
        std::size_t next = 0;
        quietly([&] {
            const double cpuStart = processMilliseconds();
            const auto wallStart = std::chrono::steady_clock::now();
            runWithDetectionAhead(
                chain,
                [&](ChainFrame& frame) {
                    if (next == frames.size())
                        return false;
                    frame = frames[next++];
                    return true;
                },
                [&](ChainFrame& frame) {
                    chain.track(frame.colour);
                    chain.clearFrame();
                    ++processed;
                    return true;
                },
                cores > 1);
            cpu += processMilliseconds() - cpuStart;
            wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        });
    }
    const double n = double(processed);
    state.counters["ms_per_frame"] = wall / n;
    state.counters["cpu_ms_per_frame"] = cpu / n;
    if (cores == 2)
        state.counters["goal_ms"] = people == 1 ? 16.0 : 25.0;
}

int registerAll()
{
    benchmark::RegisterBenchmark(standIn() ? "StandInDetection/DetectionAndTracking" : "DetectionAndTracking",
                                 BM_DetectionAndTracking)
        ->ArgNames({"people", "cores"})
        ->ArgsProduct({{1, 3}, {1, 2}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(standIn() ? "StandInDetection/MonitoringReplay" : "MonitoringReplay",
                                 BM_MonitoringReplay)
        ->ArgNames({"people", "cores"})
        ->ArgsProduct({{1, 3}, {1, 2}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return 0;
}

const int registered = registerAll();

} // namespace

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "patientMonitorFlow's frame chain with the real people detection and the sample\nconfiguration: milliseconds per frame beside the goals, processor time per stage\n(VYR_BENCH_STAND_IN_DETECTION=1: the ground-truth stand-in detection).\n");
    keepSmallBlocksTogether(); // as the monitoring programs do
    return runQtBenchmarks(argc, argv);
}
