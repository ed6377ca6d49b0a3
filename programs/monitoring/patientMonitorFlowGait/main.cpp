// patientMonitorFlowGait <configuration folder> <recording folder> [start stamp [stop stamp]]
//
// Replays a compressed RGB-D recording between an optional start and stop
// stamp through people detection, tracking, event recognition and the feet
// detection, with the walking test: every frame's actors go to the
// mobile-object XML file, the frame's rows to the database and the urgent
// events to the event receiver when those are switched on; the walking
// tables and the result message come at the end of the run.

#include "ApplicationParameters.h"
#include "DataFlowReplay.h"
#include "DbStore.h"
#include "DepthChain.h"
#include "EventStreaming.h"
#include "EventSummary.h"
#include "MobileXmlLog.h"
#include "MonitoringConsole.h"
#include "MonitoringScene.h"
#include "ProcessCreation.h"
#include "ReplayCommandLine.h"
#include "ReplayDisplays.h"
#include "ReplayRun.h"
#include "SampleConfiguration.h"
#include "StampText.h"
#include "WalkingMeasures.h"
#include "WalkingRecords.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrConsoleWait.h"
#include "vyrDataImage.h"

#include <QApplication>
#include <QDateTime>

#include <deque>
#include <iostream>
#include <memory>
#include <numeric>

namespace
{

// The cumulative walking table of the replay programs, beside the working
// folder.
const char* const CumulativeWalkingTable = "TotalWalkingInfo_DataFlow.csv";

// The frame rate over the last ten processed frames, given to the feet
// detection for its speeds.
class FrameRate
{
public:
    // The wall-clock time of a processed frame; from the second one on, one
    // sample of the rate since the previous frame.
    void frameAt(const QDateTime& now)
    {
        if (m_previous.isValid()) {
            const qint32 milliseconds = qint32(m_previous.msecsTo(now));
            // Two frames within the same millisecond give no sample (the
            // rate would be infinite).
            if (milliseconds > 0) {
                m_samples.push_back(1.0f / (float(milliseconds) / 1000.0f));
                if (m_samples.size() > 10)
                    m_samples.pop_front();
            }
        }
        m_previous = now;
    }
    float average() const
    {
        return m_samples.empty() ? 0.0f
                                 : std::accumulate(m_samples.begin(), m_samples.end(), 0.0f) / float(m_samples.size());
    }

private:
    QDateTime m_previous;
    std::deque<float> m_samples;
};

} // namespace

int main(int argc, char** argv)
{
    ReplayCommandLine line;
    if (!line.parsePositional(argc, argv)) {
        std::cout << "You are expected to provide the path to the configuration files and to the RGB-D Images as "
                     "parameters.(An third but optional parameter is the starting time in terms of image "
                     "timestamp)\n"
                  << sampleConfigurationHint();
        return 0;
    }
    g_monitoringForm = MonitoringForm::FormA;
    g_walkingResultForm = WalkingResultForm::Joined;
    selectEventSummaryForms("patientMonitorFlowGait");
    const std::string cfg = line.configDir;
    std::cout << "\nParameter files Common Path: " << cfg << std::endl;

    QApplication application(argc, argv);
    startToolkit();
    vyrConsoleWait::setEnabled(true);

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    chain.createProcesses();
    chain.createFeet();
    // Created as the other replay programs do, and never used.
    createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    if (reportMissingProcesses({{"DataFlowReader: ", reader.get()},
                                {"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()},
                                {"XMLReaderWriter: ", chain.xml.get()},
                                {"FeetDetection: ", chain.feet.get()}}))
        return 1;

    retrieveApplicationParameters(cfg + "/appParameters.txt");
    ReplayDisplays displays;
    displays.showView(QStringLiteral("DescriptionBasedEventRecognition"));
    MonitoringScene scene;
    scene.load(cfg, &displays.view, true, true);

    if (!chain.setUpDetectionParameters(cfg))
        return refuseStart();
    chain.setUpFeet(cfg);
    chain.setUpDetectionCalibration(&scene.calibration, &scene.context, 1);
    if (!chain.setUpTracker(cfg) || !chain.setUpRecognition(cfg))
        return refuseStart();

    std::cout << "\nCompressed Images Path:" << line.recordingDir << std::endl;
    reader->setDir(QString::fromStdString(line.recordingDir));
    line.applyTo(*reader);
    mroLogger::instance()->write(0, QStringLiteral("\n the directory\"") + reader->getDir() + QStringLiteral("\""));
    chain.xml->setOutputXML(cfg + "/DescriptionBasedEventRecognition/xml1.xml");
    MobileXmlLog xmlLog(chain.xml.get());
    displays.showTimeline();

    const std::string runStamp = createStringFromCurrentTime();
    const std::string templatePath = eventSummaryTemplatePath(cfg);
    const std::string summaryPath = eventSummaryPagePrefix(cfg, l_PathEventSummary, runStamp);
    if (!prepareSummaryFolder(l_EnableEventSummaryGeneration, eventSummaryFolder(cfg, l_PathEventSummary)))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(cfg + "/", runStamp, CumulativeWalkingTable);

    DataFlowReplay replay(*reader);
    FrameRate rate;
    unsigned int counter = 1;
    vyrDataImage colour;
    vyrDataImage depth;
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> feetPositions;
    while (displays.open()) {
        const DataFlowReplay::Step step = replay.next();
        if (step == DataFlowReplay::End)
            break;
        if (step == DataFlowReplay::BeforeStart)
            continue;
        colour.setImage(replay.colour());
        depth.setImage(replay.depth());
        rate.frameAt(QDateTime::currentDateTime());
        CSynchronizer stamp = replay.stamp();
        stamp.setFrameNumber(counter);

        chain.detect(stamp, colour, depth);
        chain.track(colour);
        std::cout << "Number of Actors:" << chain.actors.size() << std::endl;
        recordWalkingCentroids(chain.actors, stamp);
        chain.recognise();
        const CSynchronizer tracked = chain.tracker->getSynchronizer();

        feetPositions = chain.locateFeet(stamp, scene.groundPlane, rate.average());
        recordWalkingFeet(feetPositions, stamp);

        printFrameLine(counter);
        xmlLog.write(chain.constActors, tracked);
        chain.storeFrame(tracked);
        const std::list<QSharedPointer<vyrDataEvent>> events = chain.takeEvents();
        manageWalkingTest(events);
        if (enableEventStreaming)
            manageEventStreaming(events);
        if (g_showGUI)
            displays.show(replay.colour(), replay.depth(), chain.constActors, events, stamp, &scene.groundPlane,
                          &feetPositions);
        if (displays.escapePressed())
            break;
        ++counter;
        if (l_EnableEventSummaryGeneration)
            manageEventSummary(events, templatePath, summaryPath, g_SummaryGenerationTriggerEvent);
        chain.clearFrame();
        feetPositions.clear();
    }

    xmlLog.close();
    printChainComputation(start);
    walkAnalysis();
    if (l_EnableEventSummaryGeneration)
        summarizeRun(templatePath, summaryPath, start);
    return endRun(chain.recognition);
}
