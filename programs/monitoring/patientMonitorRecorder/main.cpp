// patientMonitorRecorder <configuration folder> [recording location]
//                        [-kinect] [-flip | -flipx | -flipy] [-no_rgb_recording]
//
// The live chain set up for recording: the camera's depth and colour frames
// go to the compressed data-flow writer while the tracker reports people and
// for the four frames after (or every frame with the setting saveAllFrames),
// with event recognition, the database rows, the event stream, the run
// summary, the minute log and the two displays. Runs until the RGB-D window
// is closed.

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
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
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

int main(int argc, char** argv)
{
    MonitoringSettings settings; // filled from "appParameters.txt" below
    const MonitoringCommandLine line = MonitoringCommandLine::parse(argc, argv, true);
    if (line.positional.empty()) {
        std::cout << "You need to provide the path to the configuration files <An example is available in this "
                     "example source-code folder>\n"
                  << sampleConfigurationHint();
        return 0;
    }
    useProfile(monitoringProfile::Recorder);
    const std::string cfg = line.configurationFolder();
    const std::string recordingFile = line.recordingFile();
    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);

    QApplication application(argc, argv);
    startToolkit();

    vyrViewRGBD view;
    view.widget()->setWindowTitle(QStringLiteral("Halvo"));
    view.widget()->show();
    vyrViewEventTimeline timeline;
    timeline.init();
    timeline.widget()->setWindowTitle(QStringLiteral("Event timeline"));
    timeline.widget()->show();

    auto acquisition = createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    DepthChain chain;
    chain.createProcesses();
    MonitoringScene scene;

    if (reportMissingProcesses({{"Acquisition: ", acquisition.get()},
                                {"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()},
                                {"XMLReaderWriter: ", chain.xml.get()}}))
        return 1;

    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    if (line.kinect) {
        std::cout << "kinect camera selected" << std::endl;
        stream->device(QStringLiteral("KINECT_0"));
    } else {
        std::cout << "asus camera selected (use -kinect for changing cam)" << std::endl;
        stream->device(QStringLiteral("ASUS_0"));
    }
    acquisition->setStream(stream);

    std::unique_ptr<FrameRecorder> recorder;
    if (!recordingFile.empty()) {
        auto writer = FrameRecorder::createWriter(cfg, recordingFile, line.noRgbRecording);
        if (reportMissingProcesses({{"DataFlowWriter: ", writer.get()}}))
            return 1;
        recorder = std::make_unique<FrameRecorder>(std::move(writer), FrameRecorder::RecorderForm);
    }

    scene.load(cfg, settings, &view, false, false);
    const bool configured = chain.setUpDetection(cfg, &scene.calibration, &scene.context, 1) &&
                            chain.setUpTracker(cfg) && chain.setUpRecognition(cfg);
    if (!configured)
        return refuseStart();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, settings.enableEventSummaryGeneration, summary))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();

    MinuteLog minuteLog;
    unsigned int frame = 0;
    while (view.widget()->isVisible()) {
        if (!acquireCameraFrame(*acquisition, frame, line.flipCode, view.widget()))
            continue;
        const CSynchronizer stamp = acquisition->getSynchronizer();
        const vyrDataImage& colour = *acquisition->getImage();
        const vyrDataImage& depth = *acquisition->getDepth();

        chain.detect(stamp, colour, depth);
        chain.track(colour);
        chain.recognise();
        minuteLog.log(stamp);
        if (recorder)
            recorder->record(!chain.constActors.empty(), settings.saveAllFrames, acquisition->getDepth(),
                             acquisition->getImage(), stamp);
        const std::list<QSharedPointer<vyrDataEvent>> events = chain.takeEvents();

        showCameraFrame(timeline, view, *acquisition, chain.constActors, events, chain.tracker->getSynchronizer());

        if (settings.enableEventSummaryGeneration)
            manageEventSummary(events, summary.templatePath, summary.pagePrefix, settings.summaryGenerationTriggerEvent);
        chain.storeFrame(settings, chain.tracker->getSynchronizer());
        if (settings.enableEventStreaming)
            manageEventStreaming(settings, events);
        QCoreApplication::processEvents();
        ++frame;
        chain.clearFrame();
    }

    printChainComputation(start);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start);
    return endRun(settings, chain.recognition); // closes the event log
}
