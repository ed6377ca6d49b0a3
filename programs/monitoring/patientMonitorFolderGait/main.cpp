// patientMonitorFolderGait <configuration folder> <frame folder/> [first index]
//
// Runs a folder of recorded frames through people detection, tracking, the
// feet detection and event recognition, with the walking test: every
// frame's actors go to the mobile-object XML file, the frame's rows to the
// database and the urgent events to the event receiver when those are
// switched on; the run summary is always kept; the walking tables and the
// result message come at the end of the run.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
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
#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The cumulative walking table of the frame-folder program, beside the
// working folder; not the replay programs' table.
const char* const CumulativeWalkingTable = "TotalWalkingInfo.csv";

} // namespace

int main(int argc, char** argv)
{
    FolderProgramStart program;
    if (!program.start(argc, argv, monitoringProfile::FolderGait))
        return 0;
    const FolderReplayLine& line = program.line;
    const std::string& cfg = line.configDir;
    const std::string& frames = line.frames;
    MonitoringSettings& settings = program.settings(); // filled from "appParameters.txt" below

    // The acquisition, data-flow reader and ground detection that this
    // program used to create are never called, so they are not created.
    DepthChain chain;
    if (!createChain(chain, ChainFeet::Detected))
        return 1;

    FolderDetectionRun run;
    if (!run.open(line, chain, settings, PlaneFit::Fitted, FeetSetUp::First))
        return refuseStart();
    const MonitoringScene& scene = run.scene;
    ReplayDisplays& displays = *run.displays;
    MobileXmlLog& xmlLog = *run.xmlLog;
    const RunSummaryPaths& summary = run.summary;
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(runOutputFolder(cfg, settings), summary.runStamp, CumulativeWalkingTable);

    std::size_t i = line.firstIndex;
    const FrameSource source = [&](ChainFrame& frame) { return getNextImages(frames, run.entries, i, frame); };
    // The feet are located under the stamp of the detection last started.
    const ReplayStep feet = {nullptr, [&](ReplayFrame& r) {
                                 r.feet = chain.locateFeet(chain.detectedStamp(), scene.groundPlane, std::nullopt);
                                 recordWalkingFeet(r.feet, r.frame.stamp);
                                 return true;
                             }};
    ReplaySteps steps = {replayStep::track(chain),          replayStep::countActors(chain),
                         replayStep::recordCentroids(chain), feet,
                         replayStep::recognise(chain),       replayStep::printFolderFrame(),
                         replayStep::writeXml(chain, xmlLog), replayStep::store(chain, settings),
                         replayStep::takeEvents(chain),      replayStep::walkingTest()};
    if (settings.enableEventStreaming)
        steps.push_back(replayStep::stream(settings));
    if (settings.showGUI)
        steps.push_back(replayStep::display(displays, chain, replayStep::Picture::AsRead, &scene.groundPlane));
    steps.insert(steps.end(), {replayStep::escape(displays), replayStep::summarize(summary, settings),
                               replayStep::printEventsToSummarize(), replayStep::clear(chain)});
    runReplay(chain, displays, source, steps);

    xmlLog.close();
    printChainComputation(start);
    summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    walkAnalysis(settings);
    return endRun(settings, chain.recognition);
}
