// The replay chain of patientMonitorFlow, one recorded frame per iteration:
// the data-flow reader takes the next frame of the compressed recording
// (start and stop tested), people detection, frame-to-frame and long-term
// tracking, event recognition and its events, and the frame written to the
// mobile-object XML file. Displays are off and nothing waits, as in a replay
// with standard input not a terminal and ShowGUI 0.
//
// Run on one and on two cores (the process's threads pinned to the first
// cores it may use). Reported: frames per second of wall-clock time (the
// benchmark's own time per iteration, and frames_per_s), and per stage the
// processor time of the whole process per frame (reader_ms, detection_ms,
// tracking_ms, recognition_ms, xml_ms), so that where the time goes does not
// depend on other work on the machine.
//
// The people detection is the tests' stand-in, which serves the scene's
// ground-truth people: its figure is not that of a real detection.
//
// The sample: the camera folder given by VYR_REPLAY_SAMPLE (holding
// "recording/", "mobiles.xml" and "vyr_context.xml", as the demo renders
// it), else the first 300 frames of the walk-sit-leave scene (one person)
// rendered into a temporary folder.

#include "CorePinning.h"
#include "DataFlowReplay.h"
#include "DepthChain.h"
#include "MobileXmlLog.h"
#include "MonitoringScene.h"
#include "ProcessCreation.h"
#include "ProcessTime.h"
#include "Quietly.h"
#include "ReplaySample.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrDataImage.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The sample and a configuration for it, made once for the program.
struct Sample : ReplaySample
{
    QString cfg;

    Sample() : ReplaySample(QStringLiteral(VYR_SOURCE_TESTDATA "/scenes/walk-sit-leave.json"))
    {
        if (!camera.isEmpty())
            configure();
    }

    // The sample configuration with the scene's context, the built operator
    // plug-ins, the event log in the work folder and the stand-in detection
    // reading the scene's ground truth.
    void configure()
    {
        cfg = work.filePath(QStringLiteral("cfg"));
        std::filesystem::copy(VYR_MONITORING_CONFIG, cfg.toStdString(), std::filesystem::copy_options::recursive);
        const QString recognition = cfg + QStringLiteral("/DescriptionBasedEventRecognition/");
        QFile::remove(recognition + QStringLiteral("vyr_context.xml"));
        QFile::copy(QDir(camera).filePath(QStringLiteral("vyr_context.xml")), recognition + QStringLiteral("vyr_context.xml"));
        QFile in(recognition + QStringLiteral("EventRecognitionParameters.xml"));
        in.open(QIODevice::ReadOnly);
        const QString text =
            withLocalPaths(QString::fromUtf8(in.readAll()), QStringLiteral(VYR_BUILT_PLUGINS "/operators"));
        in.close();
        QFile out(recognition + QStringLiteral("EventRecognitionParameters.xml"));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(text.toUtf8());
        QFile detection(cfg + QStringLiteral("/depthSegmentation/paramsNew.txt"));
        detection.open(QIODevice::WriteOnly | QIODevice::Truncate);
        detection.write(("groundTruthMobiles " + QDir(camera).filePath(QStringLiteral("mobiles.xml")) + "\n").toUtf8());
    }
};

Sample& sample()
{
    static Sample s;
    return s;
}

// The chain over the sample from its first frame, set up as the program
// sets it up.
struct Replay
{
    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader;
    DepthChain chain;
    MonitoringScene scene;
    std::unique_ptr<MobileXmlLog> xmlLog;
    std::unique_ptr<DataFlowReplay> frames;
    unsigned counter = 1;

    bool start(const std::string& xmlFile)
    {
        const std::string cfg = sample().cfg.toStdString();
        reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
        chain.createProcesses();
        if (!reader || !chain.detection || !chain.tracker || !chain.recognition || !chain.xml)
            return false;
        bool configured = false;
        quietly([&] {
            scene.load(cfg, nullptr, false, false);
            configured = chain.setUpDetection(cfg, &scene.calibration, &scene.context, 1) &&
                         chain.setUpTracker(cfg) && chain.setUpRecognition(cfg);
        });
        if (!configured)
            return false;
        reader->setDir(QDir(sample().camera).filePath(QStringLiteral("recording")));
        chain.xml->setOutputXML(xmlFile);
        xmlLog = std::make_unique<MobileXmlLog>(chain.xml.get());
        frames = std::make_unique<DataFlowReplay>(*reader);
        return true;
    }
};

void BM_MonitoringReplayFrame(benchmark::State& state)
{
    Sample& s = sample();
    if (s.camera.isEmpty()) {
        state.SkipWithError(("no sample: " + s.error.toStdString()).c_str());
        return;
    }
    const CorePinning pinning(int(state.range(0)));
    if (!pinning.pinned()) {
        state.SkipWithError("not enough processors");
        return;
    }
    const QString xmlFile = s.work.filePath(QStringLiteral("xml1.xml"));
    auto replay = std::make_unique<Replay>();
    if (!replay->start(xmlFile.toStdString())) {
        state.SkipWithError("a plug-in of the chain could not be loaded (build the tests' plug-ins too)");
        return;
    }
    double stage[5] = {0, 0, 0, 0, 0};
    std::int64_t processed = 0;
    vyrDataImage colour, depth;
    quietly([&] {
        for (auto _ : state) {
            double t = processMilliseconds();
            DataFlowReplay::Step step = replay->frames->next();
            if (step == DataFlowReplay::End) {
                // The end of the recording: start again, outside the timing.
                state.PauseTiming();
                replay->xmlLog->close();
                replay = std::make_unique<Replay>();
                replay->start(xmlFile.toStdString());
                state.ResumeTiming();
                t = processMilliseconds();
                step = replay->frames->next();
            }
            if (step != DataFlowReplay::Frame)
                continue;
            colour.setImage(replay->frames->colour());
            depth.setImage(replay->frames->depth());
            CSynchronizer stamp = replay->frames->stamp();
            stamp.setFrameNumber(replay->counter);
            stage[0] += since(t);
            replay->chain.detect(stamp, colour, depth);
            stage[1] += since(t);
            replay->chain.track(colour);
            stage[2] += since(t);
            replay->chain.recognise();
            benchmark::DoNotOptimize(replay->chain.takeEvents());
            stage[3] += since(t);
            replay->xmlLog->write(replay->chain.constActors, replay->chain.tracker->getSynchronizer());
            replay->chain.clearFrame();
            stage[4] += since(t);
            ++replay->counter;
            ++processed;
        }
    });
    replay->xmlLog->close();
    if (processed == 0)
        return;
    const double n = double(processed);
    state.counters["frames_per_s"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["cpu_ms_per_frame"] = (stage[0] + stage[1] + stage[2] + stage[3] + stage[4]) / n;
    state.counters["reader_ms"] = stage[0] / n;
    state.counters["detection_ms"] = stage[1] / n;
    state.counters["tracking_ms"] = stage[2] / n;
    state.counters["recognition_ms"] = stage[3] / n;
    state.counters["xml_ms"] = stage[4] / n;
}

} // namespace

BENCHMARK(BM_MonitoringReplayFrame)->Arg(1)->Arg(2)->ArgName("cores")->Unit(benchmark::kMillisecond)
    ->Iterations(600)->UseRealTime();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The chain's plug-ins of the build and the tests' stand-in detection.
    if (qEnvironmentVariableIsEmpty("VYR_PLUGIN_PATH")) {
        QTemporaryDir* plugins = new QTemporaryDir;
        QDir(plugins->path()).mkdir(QStringLiteral("plugins"));
        QFile::link(QStringLiteral(VYR_BUILT_PLUGINS "/../lib"), plugins->filePath(QStringLiteral("lib")));
        for (const char* file : {VYR_BUILT_PLUGINS "/libdepthFlowReaderPlugin.so",
                                 VYR_BUILT_PLUGINS "/libf2fTrackerPlugin.so",
                                 VYR_BUILT_PLUGINS "/libeventRecognitionPlugin.so",
                                 VYR_BUILT_PLUGINS "/libxmlReaderWriterPlugin.so",
                                 VYR_TEST_PLUGINS "/libtestGroundTruthDetectionPlugin.so"})
            QFile::copy(QString::fromLatin1(file),
                        plugins->filePath(QStringLiteral("plugins/") + QFileInfo(QString::fromLatin1(file)).fileName()));
        qputenv("VYR_PLUGIN_PATH", plugins->filePath(QStringLiteral("plugins")).toLocal8Bit());
    }
    QApplication app(argc, argv);
    mroLogger::instance()->setLevel(100);
    mroPluginManager::instance()->initialize();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mroPluginManager::instance()->uninitialize();
    return 0;
}
