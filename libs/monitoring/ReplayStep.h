#pragma once

#include "monitoring/MonitoringSettings.h"
#include "monitoring/ReplayFrame.h"
#include "monitoring/ReplayRun.h"

#include <functional>
#include <vector>

class DepthChain;
class vyrAbstractProcessXMLReaderWriter;
class MobileXmlLog;
class ReplayDisplays;

// One step of a replay program's frame: what it does with the frame, and
// the line a traced run prints before it (nullptr: none; a step that only
// traces has nothing to do). A step that returns false ends the run.
struct ReplayStep
{
    const char* trace = nullptr;
    std::function<bool(ReplayFrame&)> run;
};

using ReplaySteps = std::vector<ReplayStep>;

// The steps the replay programs share; each program lists those it takes,
// in its own order.
namespace replayStep
{
// Traces the line and does nothing else.
ReplayStep trace(const char* line);
// The step with the line a traced run prints before it.
ReplayStep traced(const char* line, ReplayStep step);
// The tracker on the detected frame; the tracker's stamp kept as the frame's.
ReplayStep track(DepthChain& chain);
// Whether readActors prints each actor's "Existing Actor ID:" line.
enum class ActorIdLines
{
    None,
    Printed
};
// The actors the XML reader gives under the frame's stamp, kept as the
// frame's (with their identifiers' lines as `idLines` says).
ReplayStep readActors(vyrAbstractProcessXMLReaderWriter& reader, DepthChain& chain, ActorIdLines idLines);
// "Number of Actors:" and the count of tracked actors.
ReplayStep countActors(DepthChain& chain);
// The tracked actors' centroids for the walking test.
ReplayStep recordCentroids(DepthChain& chain);
// Event recognition; the tracker's stamp kept as the frame's.
ReplayStep recognise(DepthChain& chain);
// Event recognition under the frame's kept stamp.
ReplayStep recogniseKept(DepthChain& chain);
// The frame line of a recording, or of a frame folder.
ReplayStep printFrame();
ReplayStep printFolderFrame();
// The frame-folder line with the count of frames so far.
ReplayStep printCount(const unsigned int& counter);
// The tracked actors to the mobile-object XML file.
ReplayStep writeXml(DepthChain& chain, MobileXmlLog& log);
// The frame's rows to the database (when the settings switch storage on).
ReplayStep store(DepthChain& chain, const MonitoringSettings& settings);
// The frame's events taken from the recognition.
ReplayStep takeEvents(DepthChain& chain);
// Counts the frames that reach it.
ReplayStep count(unsigned int& counter);
// The walking test's events.
ReplayStep walkingTest();
// The urgent events to the event receiver.
ReplayStep stream(const MonitoringSettings& settings);
// What the frame's display shows: the colour picture as read, or as the
// chain left it; with the ground plane and the feet, or without.
enum class Picture
{
    AsRead,
    Colour
};
ReplayStep display(ReplayDisplays& displays, DepthChain& chain, Picture picture,
                   const std::vector<double>* groundPlane = nullptr);
// Ends the run when Esc was pressed.
ReplayStep escape(ReplayDisplays& displays);
// The frame's events to the run summary.
ReplayStep summarize(const RunSummaryPaths& summary, const MonitoringSettings& settings);
// The count of events waiting for the summary.
ReplayStep printEventsToSummarize();
// The chain's lists of the frame emptied.
ReplayStep clear(DepthChain& chain);
} // namespace replayStep
