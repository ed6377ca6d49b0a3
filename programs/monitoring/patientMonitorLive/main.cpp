// patientMonitorLive <configuration folder> [recording file]
//                    [-flip | -flipx | -flipy] [-no_rgb_recording]
//
// Watches one room through a depth camera: frame by frame the depth chain
// (acquisition, people detection, tracking, event recognition, feet
// detection) runs, the walking test is fed, the minute log written, the
// frames recorded while people are seen (with a recording file), the frame's
// actors and events stored and streamed, the run summary kept and the RGB-D
// view and the event timeline shown, until Esc or the RGB-D window is closed.
// A frame that cannot be recorded ends the recording (said once) but not the
// monitoring; the program then ends with status 1.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/CameraFrames.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FrameRecorder.h"
#include "monitoring/MinuteLog.h"
#include "monitoring/MonitoringCommandLine.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrLog.h"

#include <QDateTime>

#include <iostream>
#include <memory>

namespace {

// The cumulative walking table, kept beside the program's working folder
// rather than in a configuration.
const char* const CumulativeWalkingTable = "TotalWalkingInfo_DataFlow.csv";

} // namespace

int main(int argc, char** argv)
{
    const MonitoringCommandLine line = MonitoringCommandLine::parse(argc, argv, false);
    if (line.positional.empty()) {
        printReplayUsage();
        return 0;
    }
    const std::string cfg = line.configurationFolder();
    const std::string recordingFile = line.recordingFile();
    ProgramStart program(argc, argv, monitoringProfile::Live, cfg, ConfigurationLine::Ended, WindowUse::Always);
    MonitoringSettings& settings = program.settings; // filled from "appParameters.txt" below

    // Every process is checked before anything is written: the XML text, the
    // feet detection and the recording writer are used on every frame too.
    ReplayDisplays displays;
    DepthChain chain;
    const auto acquisition = startCamera(displays, chain, ChainFeet::Detected, QStringLiteral("ASUS_0"));
    if (!acquisition)
        return 1;
    MonitoringScene scene;

    std::unique_ptr<FrameRecorder> recorder;
    if (!openRecording(recorder, cfg, recordingFile, line.noRgbRecording, FrameRecorder::LiveForm))
        return 1;

    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
    scene.load(cfg, settings, &displays.view, PlaneFit::Fitted, ContextPathLine::Printed);

    if (!setUpChain(chain, cfg, scene, 1, FeetSetUp::AfterDetectionParameters))
        return refuseStart();
    // The live program takes each frame's XML text only; it writes no
    // mobile-object file, so it neither opens nor closes one.
    chain.xml->setOutputXML(runOutputFolder(cfg, settings) + "xml1.xml");
    displays.showTimeline();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, settings.enableEventSummaryGeneration, summary) ||
        !checkOutputs(settings, chain, std::string()))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(runOutputFolder(cfg, settings), summary.runStamp, CumulativeWalkingTable);

    MinuteLog minuteLog;
    unsigned int frame = 0;
    const FrameSource source = cameraFrames(*acquisition, frame, line.flipCode, displays);
    const ReplayStep feet = {nullptr, [&](ReplayFrame& r) {
                                 r.feet = chain.locateFeet(r.frame.stamp, scene.groundPlane, std::nullopt);
                                 recordWalkingFeet(r.feet, r.frame.stamp);
                                 return true;
                             }};
    using namespace replayStep;
    ReplaySteps steps = {track(chain), countActors(chain), recordCentroids(chain), recognise(chain), feet,
                         logMinute(minuteLog)};
    if (recorder)
        steps.push_back(record(*recorder, *acquisition, chain, false));
    steps.insert(steps.end(), {store(chain, settings), takeEvents(chain), walkingTest()});
    if (settings.enableEventStreaming)
        steps.push_back(replayStep::stream(settings));
    steps.insert(steps.end(), {showCamera(displays, *acquisition, chain, &scene.groundPlane), cameraEscape(displays),
                               count(frame)});
    if (settings.enableEventSummaryGeneration)
        steps.push_back(summarize(summary, settings));
    steps.push_back(clear(chain));
    runReplay(chain, displays, source, steps, ReplayDetection::InTurn);

    printChainComputation(start);
    walkAnalysis(settings);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    // closes the event log; a recording that failed on the way fails the run
    return FrameRecorder::exitStatus(recorder.get(), endRun(settings, chain.recognition));
}
