#pragma once

#include "monitoring/MonitoringForm.h"

// What sets one monitoring program apart in the shared helpers: the form of
// its settings file and drawings, the form of its walking-test result
// message and the forms of its run summary. Each program's settings value
// (MonitoringSettings) carries its profile, so the helpers that read the
// settings read the program's forms from it.

// How the walking-test result lines are written.
enum class WalkingResultForm
{
    Underscored, // "WALKING_SPEED", ... with the measured values
    Joined,      // "WALKINGSPEED", ... with the measured values
    FixedValues  // underscored names; both groups always, with the harness's
                 // fixed values
};

// How the programs' run summaries differ: the per-frame step is plain or
// traced; the end-of-run step is traced with the page suffix
// "_complete.html", traced with "X.html", or quiet.
enum class FrameSummaryForm
{
    Plain,
    Traced
};
enum class RunSummaryForm
{
    Traced,
    TracedX,
    Quiet
};
struct EventSummaryForms
{
    FrameSummaryForm frame;
    RunSummaryForm run;
};

// The defaults are those of patientMonitorLive and patientMonitorFlow.
struct MonitoringProfile
{
    MonitoringForm form = MonitoringForm::FormA;
    WalkingResultForm walkingResult = WalkingResultForm::Underscored;
    EventSummaryForms eventSummary = {FrameSummaryForm::Plain, RunSummaryForm::Traced};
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
