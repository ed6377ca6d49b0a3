// The pace of patientMonitorFlow's frame loop while it streams urgent events
// to receivers that misbehave. The loop is the program's own (runReplay with
// its steps: tracking, recognition, frame line, mobile-object XML, events,
// streaming, clearing; the detection a frame ahead on a second core), on the
// 720 frames of walk-sit-leave rendered into a temporary folder (or the
// camera folder VYR_REPLAY_SAMPLE names), with the real people detection
// and the sample configuration in which every scenario model is made URGENT,
// so that there is something to stream (with the sample's own levels
// nothing of these frames is): a changed configuration, labelled so in the
// rows' names.
//
// Modes: streaming off, and streaming on to a receiver on the loopback
// interface, started here, that never reads, that accepts and resets, that
// reads 16 bytes and closes, or that reads a byte every 10 ms (the
// tests' TestReceiver). The
// modes are run interleaved, each repeat in another order, VYR_BENCH_REPEATS
// times (default 5); the chain runs on the first two processors the process
// may use, the receiver on the last one.
//
// Reported per mode, as the median of the repeats: wall-clock milliseconds
// per frame of the loop (ms_per_frame, also the row's time), the processor
// time per frame of the thread running the loop (loop_cpu_ms_per_frame,
// which other work on the machine does not change), their change from
// streaming off in percent (change_pct, cpu_change_pct) beside the goal
// (goal_pct: within 10 %), the connections the receiver took and the bytes
// it read per run (with the frames' events and the urgent ones among them,
// summed over the frames), and the machine's load (load_1min) when measured.
// Each run's figures also go to the standard error stream as it ends.
// Nothing here passes or fails.

#include "BenchmarkHelp.h"
#include "CorePinning.h"
#include "ProcessPlugins.h"
#include "QtBenchmarkMain.h"
#include "Quietly.h"
#include "ReplaySample.h"
#include "TestReceiver.h"
#include "monitoring/DataFlowReplay.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/HeapLayout.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayFrame.h"
#include "monitoring/ReplayStep.h"
#include "sample-chain/SampleChain.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrDataEvent.h"

#include <benchmark/benchmark.h>

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Mode
{
    const char* name;
    bool streaming;
    TestReceiver::Mode receiver;
    std::size_t firstBytes; // read before closing (reads_16_bytes)
    std::size_t chunk;      // read at a time (reads_slowly)
    int pauseMs;            // between reads (reads_slowly)
};

const Mode kModes[] = {
    {"off", false, TestReceiver::Mode::NeverRead, 0, 0, 0},
    {"never_reads", true, TestReceiver::Mode::NeverRead, 0, 0, 0},
    {"resets", true, TestReceiver::Mode::ResetAtOnce, 0, 0, 0},
    {"reads_16_bytes", true, TestReceiver::Mode::CloseAfterFirstBytes, 16, 0, 0},
    {"reads_slowly", true, TestReceiver::Mode::ReadSlowly, 0, 1, 10},
};
constexpr int kModeCount = int(std::size(kModes));

struct Run
{
    double wallMsPerFrame = 0;
    double loopCpuMsPerFrame = 0;
    double events = 0;
    double urgentEvents = 0;
    double connections = 0;
    double bytes = 0;
};

struct Results
{
    std::vector<Run> runs[kModeCount];
    std::string error;
    double load = -1;
    int repeats = 0;
    std::size_t frames = 0;
};

double threadMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The sample configuration with every scenario model's alarm made URGENT;
// false when the models no longer read as expected.
bool makeEveryModelUrgent(const std::string& cfg)
{
    std::size_t changed = 0;
    for (const char* name : {"room.model", "walkingTest.model"}) {
        const std::string path = cfg + "/DescriptionBasedEventRecognition/" + name;
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::string model = text.str();
        for (const std::string level : {"(Level : NOTURGENT)", "(Level : VERYURGENT)", "(Level : SUPERURGENT)"})
            for (std::size_t at = model.find(level); at != std::string::npos; at = model.find(level, at)) {
                model.replace(at, level.size(), "(Level : URGENT)");
                ++changed;
            }
        std::ofstream(path) << model;
    }
    return changed > 0;
}

// The last processor the process may use (-1 when it cannot be told).
int lastProcessor()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return -1;
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            last = cpu;
    return last;
}

// One run of the frame loop over the whole sample in the mode.
bool runOnce(const ReplaySample& sample, const std::string& cfg, const Mode& mode, int receiverCore, Run& run,
             std::size_t& frames, std::string& error)
{
    std::unique_ptr<TestReceiver> receiver;
    MonitoringSettings settings;
    settings.showGUI = false;
    if (mode.streaming) {
        TestReceiver::Options options;
        options.firstBytes = mode.firstBytes;
        options.chunk = mode.chunk;
        options.pause = std::chrono::milliseconds(mode.pauseMs);
        options.processor = receiverCore;
        try {
            // Serves every connection of the run, one after the other.
            receiver = std::make_unique<TestReceiver>(std::numeric_limits<int>::max(), mode.receiver, options);
        } catch (const std::exception&) {
            error = "the loopback receiver could not listen";
            return false;
        }
        settings.enableEventStreaming = true;
        settings.eventStreamingUrl = "127.0.0.1";
        settings.eventStreamingPort = receiver->port();
    }

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    MonitoringScene room;
    bool ready = false;
    quietly([&] { ready = reader && sampleChain::setUp(chain, room, cfg); });
    if (!ready) {
        error = "the chain could not be set up";
        return false;
    }
    reader->setDir(QDir(sample.camera).filePath(QStringLiteral("recording")));
    chain.xml->setOutputXML(sample.work.filePath(QStringLiteral("xml1.xml")).toStdString());
    MobileXmlLog xmlLog(chain.xml.get());
    DataFlowReplay replay(*reader);
    ReplayDisplays displays;
    displays.showView(QStringLiteral("event streaming pace"));
    const FrameSource source = [&replay](ChainFrame& frame) { return replay.nextFrame(frame); };

    using namespace replayStep;
    ReplaySteps steps = {track(chain), recognise(chain), printFrame(), writeXml(chain, xmlLog), takeEvents(chain)};
    // What there was to stream (not a step of the program: a count).
    steps.push_back({nullptr, [&run](ReplayFrame& r) {
                         for (const QSharedPointer<vyrDataEvent>& event : r.events) {
                             ++run.events;
                             if (event && event->getKIVAlarmLevel() == "URGENT")
                                 ++run.urgentEvents;
                         }
                         return true;
                     }});
    if (mode.streaming)
        steps.push_back(stream(settings));
    steps.push_back(clear(chain));

    std::size_t handled = 0;
    double wall = 0, cpu = 0;
    quietly([&] {
        const double cpuStart = threadMilliseconds();
        const auto wallStart = std::chrono::steady_clock::now();
        handled = runReplay(chain, displays, source, steps, ReplayDetection::Ahead);
        cpu = threadMilliseconds() - cpuStart;
        wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        xmlLog.close();
        // The sending thread settles before the next run (bounded), and
        // what it could not deliver is forgotten.
        waitForEventStreaming(std::chrono::seconds(20));
        clearEventStreaming();
    });
    if (handled == 0) {
        error = "no frame was replayed";
        return false;
    }
    frames = handled;
    run.wallMsPerFrame = wall / double(handled);
    run.loopCpuMsPerFrame = cpu / double(handled);
    if (receiver) {
        run.connections = double(receiver->accepted());
        run.bytes = double(receiver->bytesRead());
    }
    return true;
}

Results measureAll()
{
    Results results;
    // The whole scene: the walk, the sitting, the standing up and the
    // leaving, so that events end and their lines are due within the run.
    ReplaySample sample(QStringLiteral(VYR_SOURCE_TESTDATA "/scenes/walk-sit-leave.json"), "VYR_REPLAY_SAMPLE", 719);
    if (sample.camera.isEmpty()) {
        results.error = "no sample: " + sample.error.toStdString();
        return results;
    }
    std::string error;
    if (!vyrTest::loadPlugin(QStringLiteral(VYR_BUILT_PLUGINS "/libdepthFlowReaderPlugin.so")) ||
        !sampleChain::loadPlugins(error)) {
        results.error = error.empty() ? "the data-flow reader plug-in could not be loaded" : error;
        return results;
    }
    const std::string cfg = sampleChain::writeConfiguration(
        sample.work.path(), QDir(sample.camera).filePath(QStringLiteral("vyr_context.xml")).toStdString());
    if (cfg.empty() || !makeEveryModelUrgent(cfg)) {
        results.error = "the sample configuration could not be written with every model URGENT";
        return results;
    }

    const int receiverCore = lastProcessor();
    const CorePinning pinning(2);
    if (!pinning.pinned() || receiverCore < 2) {
        results.error = "not enough processors (three are needed)";
        return results;
    }
    const char* repeats = std::getenv("VYR_BENCH_REPEATS");
    results.repeats = std::max(1, repeats ? std::atoi(repeats) : 5);
    // The chain's processes talk on the standard streams even as they go.
    quietly([&] {
        for (int r = 0; r < results.repeats && results.error.empty(); ++r) {
            for (int k = 0; k < kModeCount && results.error.empty(); ++k) {
                const int m = (r + k) % kModeCount;
                Run run;
                if (runOnce(sample, cfg, kModes[m], receiverCore, run, results.frames, results.error)) {
                    results.runs[m].push_back(run);
                    // Each run on the standard error stream, in the order run.
                    std::fprintf(stderr, "run %d.%d %-15s %7.2f ms/frame %6.2f loop cpu ms/frame %3.0f connections\n",
                                 r + 1, k + 1, kModes[m].name, run.wallMsPerFrame, run.loopCpuMsPerFrame,
                                 run.connections);
                }
            }
        }
    });
    if (!results.error.empty())
        return results;
    double load[1] = {-1};
    if (getloadavg(load, 1) == 1)
        results.load = load[0];
    return results;
}

const Results& results()
{
    static const Results measured = measureAll();
    return measured;
}

std::vector<double> field(const std::vector<Run>& runs, double Run::*member)
{
    std::vector<double> values;
    for (const Run& run : runs)
        values.push_back(run.*member);
    return values;
}

void BM_EventStreamingPace(benchmark::State& state, int m)
{
    const Results& r = results();
    if (!r.error.empty()) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    const double wall = median(field(r.runs[m], &Run::wallMsPerFrame));
    const double cpu = median(field(r.runs[m], &Run::loopCpuMsPerFrame));
    const double wallOff = median(field(r.runs[0], &Run::wallMsPerFrame));
    const double cpuOff = median(field(r.runs[0], &Run::loopCpuMsPerFrame));
    for (auto _ : state)
        state.SetIterationTime(wall * double(r.frames) / 1000.0);
    state.counters["ms_per_frame"] = wall;
    state.counters["loop_cpu_ms_per_frame"] = cpu;
    state.counters["change_pct"] = 100.0 * (wall / wallOff - 1.0);
    state.counters["cpu_change_pct"] = 100.0 * (cpu / cpuOff - 1.0);
    state.counters["goal_pct"] = 10.0;
    const std::vector<double> walls = field(r.runs[m], &Run::wallMsPerFrame);
    state.counters["min_ms_per_frame"] = *std::min_element(walls.begin(), walls.end());
    state.counters["max_ms_per_frame"] = *std::max_element(walls.begin(), walls.end());
    state.counters["events"] = median(field(r.runs[m], &Run::events));
    state.counters["urgent_events"] = median(field(r.runs[m], &Run::urgentEvents));
    state.counters["connections"] = median(field(r.runs[m], &Run::connections));
    state.counters["bytes_read"] = median(field(r.runs[m], &Run::bytes));
    state.counters["repeats"] = r.repeats;
    state.counters["frames"] = double(r.frames);
    state.counters["load_1min"] = r.load;
}

int registerAll()
{
    for (int m = 0; m < kModeCount; ++m)
        benchmark::RegisterBenchmark(
            (std::string("ChangedConfigAllUrgent/EventStreamingPace/") + kModes[m].name).c_str(),
            BM_EventStreamingPace, m)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    return 0;
}

const int registered = registerAll();

} // namespace

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                   "patientMonitorFlow's frame loop streaming urgent events (every model made URGENT: a\n"
                   "changed configuration) to loopback receivers that never read, reset, read 16 bytes\n"
                   "or read slowly, beside streaming off: median milliseconds per frame and the loop\n"
                   "thread's processor time per frame of interleaved repeats (VYR_BENCH_REPEATS,\n"
                   "default 5).\n");
    keepSmallBlocksTogether(); // as the monitoring programs do
    return runQtBenchmarks(argc, argv);
}
