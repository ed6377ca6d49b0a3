#pragma once

#include "monitoring/MonitoringSettings.h"

#include <QDateTime>

#include <cstddef>
#include <memory>
#include <string>

class vyrAbstractProcessEventRecognition;

// The start and the end of a run that the replay programs share.

// The toolkit of a monitoring program: the heap kept compact for the frame
// chain (HeapLayout.h), the logger at level 16 writing to the console, the
// process plug-ins loaded.
void startToolkit();

// "\n Summary computation:", the end-of-run summary in the program's forms,
// then the start and end line again.
void summarizeRun(const std::string& templatePath, const std::string& summaryPath, const QDateTime& start,
                  const EventSummaryForms& forms);

// Where a run's summary pages go: the run stamp (taken when the run starts;
// the walking tables carry it too), the template and the page prefix.
struct RunSummaryPaths
{
    std::string runStamp;
    std::string templatePath;
    std::string pagePrefix;
};

// The run stamp taken now and the summary paths of the configuration folder
// `cfg` (pages in the folder of PathToStoreEventSummary, else the
// configuration's own; folder from the settings), then the summary folder prepared when the run makes
// summaries (prepareSummaryFolder). False when that folder cannot be made.
bool startRunSummary(const std::string& cfg, const MonitoringSettings& settings, bool summariesMade,
                     RunSummaryPaths& paths);

// The start refused (a process refused its configuration, the run
// summaries' folder cannot be made): "The configuration was refused: the
// program ends." on the standard error stream, the plug-ins uninitialised.
// The program's exit status, 1.
int refuseStart();

// When the run makes summaries, the folder of the summary pages
// (eventSummaryFolder) made when it is not there. False, with a line naming
// it on the standard error stream, when it cannot be made.
bool prepareSummaryFolder(bool summariesMade, const std::string& folder);

// The last steps of a run: the streaming's undelivered lines sent once more
// (when streaming is on), the database connection closed, the
// event-recognition process deleted (which closes its event log), the
// plug-ins uninitialised. The program's exit status, 0.
int endRun(const MonitoringSettings& settings, std::unique_ptr<vyrAbstractProcessEventRecognition>& recognition);

// The exit status of a replay that took `replayed` frames through its chain:
// 0, or, when no frame was replayed, NoFrameReplayedStatus after the line
// "No frame was replayed from <source>: nothing was recognised or measured."
// on the standard output and the standard error stream.
constexpr int NoFrameReplayedStatus = 2;
int replayStatus(std::size_t replayed, const std::string& source);
