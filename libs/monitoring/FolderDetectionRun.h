#pragma once

#include "monitoring/FolderReplay.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayRun.h"

#include <memory>
#include <string>
#include <vector>

class DepthChain;

// What the frame-folder programs with people detection open once their
// processes are there, in this order: the scene's context ("File:" and its
// path first; its ground plane fitted as `plane` says, before the settings
// are read, so that no zone is left out of the fit); the chain set up
// (setUpChain, the plane fit from the first element on, the feet as given);
// the folder's entries (after "\nKinect Images Path:" and the folder), the
// mobile-object XML file xml1.xml of the configuration, the settings of
// "appParameters.txt", the displays with the scene's elements, the run
// summary, always kept, and the outputs checked (checkOutputs).
struct FolderDetectionRun
{
    MonitoringScene scene;
    std::vector<std::string> entries;
    std::unique_ptr<MobileXmlLog> xmlLog;
    std::unique_ptr<ReplayDisplays> displays;
    RunSummaryPaths summary;

    // False when a process refused its configuration, the run summaries'
    // folder cannot be made or an output cannot be written.
    bool open(const FolderReplayLine& line, DepthChain& chain, MonitoringSettings& settings, PlaneFit plane,
              FeetSetUp feet);
};
