// patientMonitorLive <configuration folder> [recording file]
//                    [-flip | -flipx | -flipy] [-no_rgb_recording]
//
// Watches one room through a depth camera: frame by frame the depth chain
// (acquisition, people detection, tracking, event recognition, feet
// detection) runs, the walking test is fed, the minute log written, the
// frames recorded while people are seen (with a recording file), the frame's
// actors and events stored and streamed, the run summary kept and the RGB-D
// view and the event timeline shown, until Esc or the RGB-D window is closed.

#include "monitoring/AcquisitionFlip.h"
#include "monitoring/ApplicationParameters.h"
#include "monitoring/CameraFrames.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FrameRecorder.h"
#include "monitoring/KeyWait.h"
#include "monitoring/MinuteLog.h"
#include "monitoring/MonitoringCommandLine.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrDataImage.h"
#include "vyrLog.h"
#include "vyrViewEventTimeline.h"
#include "vyrViewRGBD.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <iostream>
#include <memory>

namespace {

// The cumulative walking table, kept beside the program's working folder
// rather than in a configuration.
const char* const CumulativeWalkingTable = "TotalWalkingInfo_DataFlow.csv";

} // namespace

int main(int argc, char** argv)
{
    MonitoringSettings settings; // filled from "appParameters.txt" below
    const MonitoringCommandLine line = MonitoringCommandLine::parse(argc, argv, false);
    if (line.positional.empty()) {
        printReplayUsage();
        return 0;
    }
    useProfile(monitoringProfile::Live);
    const std::string cfg = line.configurationFolder();
    const std::string recordingFile = line.recordingFile();
    const bool recording = !recordingFile.empty();
    std::cout << "\nParameter files Common Path: " << cfg << std::endl;

    QApplication application(argc, argv);
    startToolkit();

    vyrViewRGBD view;
    view.widget()->setWindowTitle(QStringLiteral("Halvo"));
    view.widget()->show();
    vyrViewEventTimeline timeline;
    timeline.init();
    timeline.widget()->setWindowTitle(QStringLiteral("Event timeline"));
    timeline.widget()->show();

    DepthChain chain;
    chain.createProcesses();
    chain.createFeet();
    auto acquisition = createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    MonitoringScene scene;

    // Every process is checked before anything is written: the XML text, the
    // feet detection and the recording writer are used on every frame too.
    if (reportMissingProcesses({{"Acquisition: ", acquisition.get()},
                                {"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()},
                                {"XMLReaderWriter: ", chain.xml.get()},
                                {"FeetDetection: ", chain.feet.get()}}))
        return 1;

    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    stream->device(QStringLiteral("ASUS_0"));
    acquisition->setStream(stream);

    std::unique_ptr<FrameRecorder> recorder;
    if (recording) {
        auto writer = FrameRecorder::createWriter(cfg, recordingFile, line.noRgbRecording);
        if (reportMissingProcesses({{"DataFlowWriter: ", writer.get()}}))
            return 1;
        recorder = std::make_unique<FrameRecorder>(std::move(writer), FrameRecorder::LiveForm);
    }

    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
    scene.load(cfg, settings, &view, true, true);

    if (!chain.setUpDetectionParameters(cfg))
        return refuseStart();
    chain.setUpFeet(cfg);
    chain.setUpDetectionCalibration(&scene.calibration, &scene.context, 1);
    if (!chain.setUpTracker(cfg) || !chain.setUpRecognition(cfg))
        return refuseStart();
    // The live program takes each frame's XML text only; it writes no
    // mobile-object file, so it neither opens nor closes one.
    chain.xml->setOutputXML(cfg + "/DescriptionBasedEventRecognition/xml1.xml");
    timeline.init();
    timeline.widget()->setWindowTitle(QStringLiteral("Event timeline"));
    timeline.widget()->show();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, settings.enableEventSummaryGeneration, summary))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(cfg + "/", summary.runStamp, CumulativeWalkingTable);

    MinuteLog minuteLog;
    unsigned int frame = 0;
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> feetPositions;
    while (view.widget()->isVisible()) {
        if (!acquireCameraFrame(*acquisition, frame, line.flipCode, view.widget()))
            continue;
        const CSynchronizer stamp = acquisition->getSynchronizer();
        const vyrDataImage& colour = *acquisition->getImage();
        const vyrDataImage& depth = *acquisition->getDepth();

        chain.detect(stamp, colour, depth);
        chain.track(colour);
        std::cout << "Number of Actors:" << chain.actors.size() << std::endl;
        recordWalkingCentroids(chain.actors, stamp);
        chain.recognise();

        feetPositions = chain.locateFeet(stamp, scene.groundPlane, std::nullopt);
        recordWalkingFeet(feetPositions, stamp);

        minuteLog.log(stamp);
        if (recorder)
            recorder->record(!chain.constActors.empty(), false, acquisition->getDepth(), acquisition->getImage(),
                             stamp);

        chain.storeFrame(settings, chain.tracker->getSynchronizer());
        const std::list<QSharedPointer<vyrDataEvent>> events = chain.takeEvents();
        manageWalkingTest(events);
        if (settings.enableEventStreaming)
            manageEventStreaming(settings, events);

        showCameraFrame(timeline, view, *acquisition, chain.constActors, events, chain.tracker->getSynchronizer(),
                        &scene.groundPlane, &feetPositions);

        if ((waitKey(33, view.widget()) & 0xff) == 27)
            break;
        ++frame;
        if (settings.enableEventSummaryGeneration)
            manageEventSummary(events, summary.templatePath, summary.pagePrefix, settings.summaryGenerationTriggerEvent);
        chain.clearFrame();
        feetPositions.clear();
    }

    printChainComputation(start);
    walkAnalysis(settings);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start);
    return endRun(settings, chain.recognition); // closes the event log
}
