// One frame of the replay chain per iteration, as the demo runs it: the next
// recorded frame through the data-flow reader (depth and colour), the actors
// of that frame through the mobile-object XML reader, event recognition on
// them, and the RGB-D view redrawn with both images, the actors and the
// events (a picture of the view asked for every 150 frames).
//
// Reported per frame: the time (the benchmark's own figures), the processor
// time of the whole process (all its threads) in each stage (reader_ms,
// xml_ms, events_ms, view_ms) and in all (ms_per_frame), so that other work
// on the machine does not count, and the minor page faults. When baseline.txt beside this file holds the figures of an earlier
// build measured on the same machine, the ratios to them are reported too
// (ms_ratio, faults_ratio; below 1 is better).
//
// The sample: the camera folder given by VYR_REPLAY_SAMPLE (for example the
// demo's <build>/sample/walk-sit-leave/cam0), else the first 300 frames of
// the walk-sit-leave scene rendered into a temporary folder.

#include "monitoring/ProcessCreation.h"
#include "ProcessTime.h"
#include "Quietly.h"
#include "ReplaySample.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrViewRGBD.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <fstream>
#include <map>
#include <sstream>
#include <memory>

#include <sys/resource.h>

namespace {

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The sample camera folder and the event-recognition configuration, made
// once for the whole program.
struct Sample : ReplaySample
{
    QString recognition;

    Sample() : ReplaySample(QStringLiteral(VYR_SOURCE_TESTDATA "/scenes/walk-sit-leave.json"))
    {
        if (!camera.isEmpty())
            configure();
    }

    // The demo's configuration: the sample's description files and context,
    // the built operator plug-ins, the posture threshold in millimetres.
    void configure()
    {
        const QDir source(QStringLiteral(VYR_SOURCE_TESTDATA "/event-recognition"));
        QDir out(work.path());
        out.mkpath(QStringLiteral("config"));
        recognition = out.filePath(QStringLiteral("config"));
        for (const char* name : {"objects.txt", "operators.txt", "models.list", "room.engine", "room.model"})
            QFile::copy(source.filePath(QLatin1String(name)), recognition + QLatin1Char('/') + QLatin1String(name));
        QFile::copy(QDir(camera).filePath(QStringLiteral("vyr_context.xml")),
                    recognition + QStringLiteral("/vyr_context.xml"));
        QFile in(source.filePath(QStringLiteral("EventRecognitionParameters.xml")));
        in.open(QIODevice::ReadOnly);
        QString text = withLocalPaths(QString::fromUtf8(in.readAll()), QStringLiteral(VYR_BUILT_PLUGINS "/operators"));
        text.replace(QRegularExpression(QStringLiteral("<PersonSittingMaxHeight>.*</PersonSittingMaxHeight>")),
                     QStringLiteral("<PersonSittingMaxHeight>1400</PersonSittingMaxHeight>"));
        QFile parameters(recognition + QStringLiteral("/EventRecognitionParameters.xml"));
        parameters.open(QIODevice::WriteOnly);
        parameters.write(text.toUtf8());
    }
};

Sample& sample()
{
    static Sample s;
    return s;
}

// The chain over the sample, from its first frame.
struct Chain
{
    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader;
    std::unique_ptr<vyrAbstractProcessXMLReaderWriter> actorsXml;
    std::unique_ptr<vyrAbstractProcessEventRecognition> events;
    vyrViewRGBD view;
    unsigned frame = 0;

    bool start()
    {
        const Sample& s = sample();
        reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
        actorsXml = createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
        events = createProcess<vyrAbstractProcessEventRecognition>("DescriptionBasedProcessEventRecognition");
        if (!reader || !actorsXml || !events)
            return false;
        const QString contextFile = s.recognition + QStringLiteral("/vyr_context.xml");
        vyrDataContext context;
        context.read(contextFile);
        vyrAbstractDataCalibrationWithDepth calibration;
        calibration.read(contextFile);
        events->setParameterFile((s.recognition + QStringLiteral("/EventRecognitionParameters.xml")).toStdString());
        events->setCommonFilePath(s.recognition.toStdString() + "/");
        quietly([this] { events->init(); });
        actorsXml->setInputXML(QDir(s.camera).filePath(QStringLiteral("mobiles.xml")).toStdString());
        reader->setDir(QDir(s.camera).filePath(QStringLiteral("recording")));
        view.setContextInfo(context.getContext());
        view.setCalibrationWithDepth(calibration);
        frame = 0;
        return true;
    }
};

std::map<std::string, double> baseline()
{
    std::map<std::string, double> figures;
    std::ifstream in(VYR_REPLAY_BASELINE);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double value = 0;
        if (line.empty() || line[0] == '#' || !(fields >> name >> value))
            continue;
        figures[name] = value;
    }
    return figures;
}

void BM_ReplayChainFrame(benchmark::State& state)
{
    Sample& s = sample();
    if (s.camera.isEmpty()) {
        state.SkipWithError(("no sample: " + s.error.toStdString()).c_str());
        return;
    }
    if (qEnvironmentVariableIsEmpty("VYR_PLUGIN_PATH"))
        qputenv("VYR_PLUGIN_PATH", VYR_BUILT_PLUGINS);
    mroLogger::instance()->setLevel(100);
    mroPluginManager::instance()->initialize();

    auto chain = std::make_unique<Chain>();
    if (!chain->start()) {
        state.SkipWithError("a plug-in of the chain could not be loaded");
        return;
    }
    double stage[4] = {0, 0, 0, 0};
    long faults = 0;
    std::int64_t frames = 0;
    // The chain's console trace (recorder and recognition) is not wanted.
    quietly([&] {
        for (auto _ : state) {
            const long faultsBefore = minorFaults();
            double t = processMilliseconds();
            QList<vyrAbstractData*>& images = chain->reader->getDataFlow();
            if (chain->reader->HasReachedWantedStopTime() || images.size() < 2) {
                // The end of the recording: start again, outside the timing.
                state.PauseTiming();
                chain = std::make_unique<Chain>();
                chain->start();
                state.ResumeTiming();
                continue;
            }
            stage[0] += since(t);
            CSynchronizer stamp = chain->reader->getSynchronizer();
            stamp.setFrameNumber(chain->frame);
            chain->actorsXml->setSynchronizer(stamp);
            chain->actorsXml->applyXMLReader();
            std::list<QSharedPointer<const vyrDataActor>> actors;
            for (const QSharedPointer<vyrDataActor>& actor : chain->actorsXml->getActorList())
                actors.push_back(actor);
            stage[1] += since(t);
            chain->events->setActors(actors);
            chain->events->setSynchronizer(stamp);
            chain->events->performEventRecognition();
            const std::list<QSharedPointer<vyrDataEvent>> frameEvents = chain->events->getCurrentFrameEvents();
            benchmark::DoNotOptimize(chain->events->generateEventListStreamToNotify());
            stage[2] += since(t);
            chain->view.setAcquisitionImage(sharedImage(images.last()));
            chain->view.setAcquisitionDepth(sharedImage(images.first()));
            chain->view.setActors(actors);
            chain->view.setEvents(frameEvents);
            chain->view.updateDisplay();
            if (chain->frame % 150 == 0)
                benchmark::DoNotOptimize(chain->view.getDisplay()->getImage().data);
            stage[3] += since(t);
            faults += minorFaults() - faultsBefore;
            ++chain->frame;
            ++frames;
        }
    });
    if (frames == 0)
        return;
    const double n = static_cast<double>(frames);
    const double total = stage[0] + stage[1] + stage[2] + stage[3];
    state.counters["ms_per_frame"] = total / n;
    state.counters["reader_ms"] = stage[0] / n;
    state.counters["xml_ms"] = stage[1] / n;
    state.counters["events_ms"] = stage[2] / n;
    state.counters["view_ms"] = stage[3] / n;
    state.counters["faults_per_frame"] = static_cast<double>(faults) / n;
    const std::map<std::string, double> before = baseline();
    const auto ratio = [&](const char* name, double now) {
        const auto b = before.find(name);
        if (b != before.end() && b->second > 0)
            state.counters[std::string(name) + "_ratio"] = now / b->second;
    };
    ratio("ms_per_frame", total / n);
    ratio("faults_per_frame", static_cast<double>(faults) / n);
}

} // namespace

BENCHMARK(BM_ReplayChainFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

int main(int argc, char** argv)
{
    startBenchmark(argc, argv,
                        "The demo's replay chain per stage, with page faults, against a recorded baseline.\n");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
