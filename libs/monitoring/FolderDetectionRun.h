#pragma once

#include "monitoring/FolderReplay.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayRun.h"

#include <memory>
#include <string>
#include <vector>

class DepthChain;
class MonitoringScene;

// What the frame-folder programs with people detection open once their
// chain is set up, in this order: the folder's entries (after
// "\nKinect Images Path:" and the folder), the mobile-object XML file
// xml1.xml of the configuration, the settings of "appParameters.txt", the
// displays with the scene's elements, the run summary, always kept, and the
// outputs checked (checkOutputs).
struct FolderDetectionRun
{
    std::vector<std::string> entries;
    std::unique_ptr<MobileXmlLog> xmlLog;
    std::unique_ptr<ReplayDisplays> displays;
    RunSummaryPaths summary;

    // False when the run summaries' folder cannot be made or an output
    // cannot be written.
    bool open(const FolderReplayLine& line, DepthChain& chain, const MonitoringScene& scene,
              MonitoringSettings& settings);
};
