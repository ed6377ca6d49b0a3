// patientMonitorFolder <configuration folder> <frame folder/> [first index]
//
// Runs a folder of recorded frames through people detection, tracking and
// event recognition: every frame's actors go to the mobile-object XML file
// and the frame's rows to the database when storage is on; the displays
// follow ShowGUI; the run summary is always kept. Nothing is streamed and
// there is no walking test.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FolderDetectionRun.h"
#include "monitoring/FolderProgramStart.h"
#include "monitoring/FolderReplay.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    FolderProgramStart program;
    if (!program.start(argc, argv, monitoringProfile::Folder))
        return 0;
    const FolderReplayLine& line = program.line;
    const std::string& frames = line.frames;
    MonitoringSettings& settings = program.settings(); // filled from "appParameters.txt" below

    DepthChain chain;
    if (!createChain(chain, ChainFeet::None))
        return 1;

    FolderDetectionRun run;
    if (!run.open(line, chain, settings, PlaneFit::None, FeetSetUp::None))
        return refuseStart();
    ReplayDisplays& displays = *run.displays;
    MobileXmlLog& xmlLog = *run.xmlLog;
    const RunSummaryPaths& summary = run.summary;
    const QDateTime start = QDateTime::currentDateTime();

    std::size_t i = line.firstIndex;
    const FrameSource source = [&](ChainFrame& frame) { return getNextImages(frames, run.entries, i, frame); };
    ReplaySteps steps = {replayStep::track(chain), replayStep::countActors(chain), replayStep::recognise(chain),
                         replayStep::printFolderFrame(), replayStep::writeXml(chain, xmlLog),
                         replayStep::store(chain, settings), replayStep::takeEvents(chain)};
    if (settings.showGUI)
        steps.push_back(replayStep::display(displays, chain, replayStep::Picture::AsRead));
    steps.insert(steps.end(), {replayStep::escape(displays), replayStep::summarize(summary, settings),
                               replayStep::printEventsToSummarize(), replayStep::clear(chain)});
    runReplay(chain, displays, source, steps);

    xmlLog.close();
    printChainComputation(start);
    summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    return endRun(settings, chain.recognition);
}
