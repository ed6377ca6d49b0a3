#pragma once

#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayRun.h"

#include <cstddef>
#include <functional>
#include <memory>

class DepthChain;
class ReplayCommandLine;
class vyrAbstractProcessDataFlowReader;

// What the recording programs open once their processes are there, in this
// order: the settings of "appParameters.txt"; the RGB-D view (titled
// "DescriptionBasedEventRecognition") with the scene's context read into it
// (its ground plane fitted as `plane` says); the chain set up (setUpChain,
// with the plane fit's minimum and the feet as given); the recording's
// folder ("\nCompressed Images Path:" and the folder) with the line's
// options given to the reader; `afterOptions`, when given; the reader's
// folder logged; the mobile-object XML file xml1.xml of the configuration;
// the event timeline; the run summary's paths (its folder made when the
// settings make summaries); the outputs checked (checkOutputs).
struct RecordingRun
{
    std::unique_ptr<ReplayDisplays> displays;
    MonitoringScene scene;
    std::unique_ptr<MobileXmlLog> xmlLog;
    RunSummaryPaths summary;

    // False when a process refused its configuration, the run summaries'
    // folder cannot be made or an output cannot be written.
    bool open(const ReplayCommandLine& line, vyrAbstractProcessDataFlowReader& reader, DepthChain& chain,
              MonitoringSettings& settings, PlaneFit plane, std::size_t planeFitMinimum, FeetSetUp feet,
              const std::function<void()>& afterOptions = nullptr);
};
