#pragma once

#include "monitoring/MonitoringSettings.h"

#include <QDateTime>

#include <cstddef>
#include <memory>
#include <string>

class DepthChain;
class vyrAbstractProcessEventRecognition;

// The start and the end of a run that the replay programs share.

// The toolkit of a monitoring program: SIGTERM and SIGINT ending the run
// after the frame under way (RunStop), the heap kept compact for the frame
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
// summaries (prepareSummaryFolder). False when that folder cannot be made
// or written, with a line naming it and the reason.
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

// The outputs that can be checked before the first frame: their roll-over
// set (setOutputRollOver), the mobile-object XML file at `mobileXml` (none
// when empty) writable, and the
// database's server and login when the settings store frames (openDbStore).
// False, with a line naming each output that cannot be written and why:
// the program then does not start (refuseStart()).
bool checkOutputs(const MonitoringSettings& settings, DepthChain& chain, const std::string& mobileXml);

// The roll-over of the settings (OutputFilesRollOver, OutputFileMaxMegabytes,
// OutputFilesKept) given to the chain's event recognition and XML writer,
// for their event log and mobile-object file. False, with a line naming
// the setting, when OutputFilesRollOver is neither "none" nor "day".
bool setOutputRollOver(const MonitoringSettings& settings, DepthChain& chain);

// The mobile-object XML file that a program reads its actors from
// (PathToReadXML1): false, with "The mobile-object XML file to read
// (PathToReadXML1) " + path + " cannot be read: " and the system's reason
// on the standard error stream, when it cannot be opened for reading. The
// program then does not start, so that no output of an earlier run is
// replaced by frames without actors.
bool checkMobileXmlInput(const std::string& path);

// The last steps of a run: the streaming's undelivered lines sent once more
// (when streaming is on), the database connection closed, the event log
// ended and the event-recognition process deleted, the plug-ins
// uninitialised; a run stopped by a signal says so, and every output the
// run lost is named again (LostOutputs). The program's exit status: 1 when
// an output was lost, else 128 + the signal that stopped the run, else 0.
int endRun(const MonitoringSettings& settings, std::unique_ptr<vyrAbstractProcessEventRecognition>& recognition);

// The exit status of a replay that took `replayed` frames through its chain
// and whose end (endRun) gave `ended`: `ended` when it is not 0 (an output
// lost, a signal), else 0, or, when no frame was replayed,
// NoFrameReplayedStatus. A replay of no frame prints the line "No frame was
// replayed from <source>: nothing was recognised or measured." on the
// standard output and the standard error stream.
constexpr int NoFrameReplayedStatus = 2;
int replayStatus(int ended, std::size_t replayed, const std::string& source);
