// patientMonitorFlow <configuration folder> <recording folder>
//                    [-start stamp] [-stop stamp] [-debug] [-no_rgb_recorded]
//
// Replays a compressed RGB-D recording between a start and a stop stamp
// through people detection, tracking and event recognition: every frame's
// actors go to the mobile-object XML file, the frame's rows to the database
// and the urgent events to the event receiver when those are switched on,
// the displays follow ShowGUI and the run summary its own switch. With
// "-debug" every step of the frame loop is traced.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DataFlowReplay.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/RecordingRun.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrConsoleWait.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <cstddef>
#include <iostream>
#include <memory>

namespace
{

bool debugTrace = false;

void trace(const char* step)
{
    if (debugTrace)
        std::cout << step << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    ReplayCommandLine line;
    if (!line.parseOptions(argc, argv)) {
        printReplayUsage();
        return 0;
    }
    const std::string cfg = line.configDir;
    ProgramStart program(argc, argv, monitoringProfile::Flow, cfg);
    MonitoringSettings& settings = program.settings; // filled from "appParameters.txt" below
    // The compression library's pauses (the stop reached, read errors) wait
    // for a user at a terminal, never for a pipe.
    vyrConsoleWait::setEnabled(true);

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    if (!createChain(chain, ChainFeet::None, {{"DataFlowReader: ", reader.get()}}))
        return 1;

    debugTrace = line.debug;
    const auto warnWithoutStart = [&line] {
        if (line.startGiven)
            return;
        std::cout << "\n !!! WARNING !!! -start timestamp not found, we will start scanning from an old time (add "
                     "-stop timestamp to stop scanning) - PRESS to continue"
                  << std::endl;
        vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
    };
    // This program fits the detection's plane only from two elements on.
    const std::size_t planeFitMinimum = 2;
    RecordingRun run;
    if (!run.open(line, *reader, chain, settings, PlaneFit::None, planeFitMinimum, FeetSetUp::None, warnWithoutStart))
        return refuseStart();
    ReplayDisplays& displays = *run.displays;
    MobileXmlLog& xmlLog = *run.xmlLog;
    const RunSummaryPaths& summary = run.summary;
    const QDateTime start = QDateTime::currentDateTime();
    trace("reader - start loop");

    DataFlowReplay replay(*reader);
    replay.trace = line.debug;
    const FrameSource source = [&](ChainFrame& frame) {
        if (!replay.nextFrame(frame))
            return false;
        trace("reader - synch");
        trace("reader - segm");
        return true;
    };
    using namespace replayStep;
    ReplaySteps steps = {replayStep::trace("reader - PO"),
                         replayStep::trace("reader - f2f"),
                         traced("reader - actors", track(chain)),
                         replayStep::trace("reader - event set actors"),
                         replayStep::trace("reader - event set synch"),
                         traced("reader - event exe", recognise(chain)),
                         traced("reader - print", printFrame()),
                         traced("reader - xml", writeXml(chain, xmlLog))};
    if (settings.enableDbStorage != 0)
        steps.push_back(traced("reader - storage", store(chain, settings)));
    steps.push_back(traced("reader - listm events", takeEvents(chain)));
    if (settings.enableEventStreaming)
        steps.push_back(traced("reader - streaming", stream(settings)));
    if (settings.showGUI)
        steps.push_back(traced("reader - gui", display(displays, chain, Picture::Colour)));
    steps.push_back(traced("reader - done", escape(displays)));
    if (settings.enableEventSummaryGeneration)
        steps.push_back(traced("reader - summary", summarize(summary, settings)));
    steps.push_back(traced("reader - clear", clear(chain)));
    // The next frame's reading and detection run while a frame goes through
    // the rest of the chain, except when every step is traced.
    const std::size_t replayed =
        runReplay(chain, displays, source, steps, line.debug ? ReplayDetection::InTurn : ReplayDetection::Ahead,
                  line.debug);

    xmlLog.close();
    printChainComputation(start);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    const int ended = endRun(settings, chain.recognition);
    return replayStatus(ended, replayed, "the recording in " + line.recordingDir);
}
