// patientMonitorRecorder <configuration folder> [recording location]
//                        [-kinect] [-flip | -flipx | -flipy] [-no_rgb_recording]
//
// The live chain set up for recording: the camera's depth and colour frames
// go to the compressed data-flow writer while the tracker reports people and
// for the four frames after (or every frame with the setting saveAllFrames),
// with event recognition, the database rows, the event stream, the run
// summary, the minute log and the two displays. Runs until the RGB-D window
// is closed. A frame that cannot be recorded ends the recording (said once)
// but not the monitoring; the program then ends with status 1.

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
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrLog.h"

#include <QCoreApplication>
#include <QDateTime>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    const MonitoringCommandLine line = MonitoringCommandLine::parse(argc, argv, true);
    if (line.positional.empty()) {
        std::cout << "You need to provide the path to the configuration files <An example is available in this "
                     "example source-code folder>\n"
                  << sampleConfigurationHint();
        return 0;
    }
    const std::string cfg = line.configurationFolder();
    const std::string recordingFile = line.recordingFile();
    ProgramStart program(argc, argv, monitoringProfile::Recorder, cfg, ConfigurationLine::Settings,
                         WindowUse::Always);
    const MonitoringSettings& settings = program.settings;

    ReplayDisplays displays;
    DepthChain chain;
    const auto acquisition =
        line.kinect ? startCamera(displays, chain, ChainFeet::None, QStringLiteral("KINECT_0"), "kinect camera selected")
                    : startCamera(displays, chain, ChainFeet::None, QStringLiteral("ASUS_0"),
                                  "asus camera selected (use -kinect for changing cam)");
    if (!acquisition)
        return 1;
    MonitoringScene scene;

    std::unique_ptr<FrameRecorder> recorder;
    if (!openRecording(recorder, cfg, recordingFile, line.noRgbRecording, FrameRecorder::RecorderForm))
        return 1;

    scene.load(cfg, settings, &displays.view, PlaneFit::None, ContextPathLine::None);
    if (!setUpChain(chain, cfg, scene, 1))
        return refuseStart();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, settings.enableEventSummaryGeneration, summary) ||
        !checkOutputs(settings, chain, std::string()))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();

    MinuteLog minuteLog;
    unsigned int frame = 0;
    const FrameSource source = cameraFrames(*acquisition, frame, line.flipCode, displays);
    const ReplayStep serviceWindows = {nullptr, [](ReplayFrame&) {
                                           QCoreApplication::processEvents();
                                           return true;
                                       }};
    using namespace replayStep;
    ReplaySteps steps = {track(chain), recognise(chain), logMinute(minuteLog)};
    if (recorder)
        steps.push_back(record(*recorder, *acquisition, chain, settings.saveAllFrames));
    steps.insert(steps.end(), {takeEvents(chain), showCamera(displays, *acquisition, chain)});
    if (settings.enableEventSummaryGeneration)
        steps.push_back(summarize(summary, settings));
    steps.push_back(store(chain, settings));
    if (settings.enableEventStreaming)
        steps.push_back(replayStep::stream(settings));
    steps.insert(steps.end(), {serviceWindows, count(frame), clear(chain)});
    runReplay(chain, displays, source, steps, ReplayDetection::InTurn);

    printChainComputation(start);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    // closes the event log; a recording that failed on the way fails the run
    return FrameRecorder::exitStatus(recorder.get(), endRun(settings, chain.recognition));
}
