#pragma once

#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/MonitoringForm.h"

// What sets one monitoring program apart in the shared helpers: the form of
// its settings file and drawings, the form of its walking-test result
// message and the forms of its run summary. Each program names its profile
// once at start-up, before it reads its settings or draws anything.
struct MonitoringProfile
{
    MonitoringForm form;
    WalkingResultForm walkingResult;
    EventSummaryForms eventSummary;
};

// The profile of each program.
namespace monitoringProfile
{
extern const MonitoringProfile Live;
extern const MonitoringProfile Recorder;
extern const MonitoringProfile Flow;
extern const MonitoringProfile FlowGait;
extern const MonitoringProfile Folder;
extern const MonitoringProfile FolderGait;
extern const MonitoringProfile Xml;
extern const MonitoringProfile XmlOrFolder;
extern const MonitoringProfile GaitAnalysisTest;
} // namespace monitoringProfile

// Makes the profile this program's: the helpers read its forms from then on.
void useProfile(const MonitoringProfile& profile);
