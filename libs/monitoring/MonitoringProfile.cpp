/*
 * Defines the constant profile of each program. The summary pairs are named once in the inner
 * namespace, and each profile combines one of them with a form and a walking result form.
 */
#include "monitoring/MonitoringProfile.h"

namespace monitoringProfile
{
namespace
{
constexpr EventSummaryForms PlainTraced{FrameSummaryForm::Plain, RunSummaryForm::Traced};
constexpr EventSummaryForms PlainQuiet{FrameSummaryForm::Plain, RunSummaryForm::Quiet};
constexpr EventSummaryForms Traced{FrameSummaryForm::Traced, RunSummaryForm::Traced};
constexpr EventSummaryForms TracedX{FrameSummaryForm::Traced, RunSummaryForm::TracedX};
} // namespace

// Values follow the member order of MonitoringProfile. The header's extern declarations give these
// constants external linkage; const alone would keep them local to this unit.
const MonitoringProfile Live{MonitoringForm::FormA, WalkingResultForm::Underscored, PlainTraced};
const MonitoringProfile Recorder{MonitoringForm::FormR, WalkingResultForm::Underscored, PlainQuiet};
const MonitoringProfile Flow{MonitoringForm::FormA, WalkingResultForm::Underscored, PlainTraced};
const MonitoringProfile FlowGait{MonitoringForm::FormA, WalkingResultForm::Joined, PlainTraced};
const MonitoringProfile Folder{MonitoringForm::FormB, WalkingResultForm::Underscored, Traced};
const MonitoringProfile FolderGait{MonitoringForm::FormB, WalkingResultForm::Joined, Traced};
// Takes the form of Folder but the run summary of XmlOrFolder.
const MonitoringProfile Xml{MonitoringForm::FormB, WalkingResultForm::Underscored, TracedX};
const MonitoringProfile XmlOrFolder{MonitoringForm::FormX, WalkingResultForm::Underscored, TracedX};
const MonitoringProfile GaitAnalysisTest{MonitoringForm::FormA, WalkingResultForm::FixedValues, PlainTraced};
} // namespace monitoringProfile
