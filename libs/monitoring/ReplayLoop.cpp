/*
 * Runs a replay by pulling frames from a source and passing each through a list of steps that
 * share one ReplayFrame. folderEntries builds such a source from folder entries, and the
 * replayStep functions build the steps around the chain, the windows and the outputs. The order of
 * the steps matters: the tracking, reading and recognition steps leave the stamp that the XML and
 * storing steps use, and takeEvents leaves the events that streaming, display and summary use.
 * Most lambdas hold references, so the objects given to them must outlive the run.
 */
#include "monitoring/ReplayLoop.h"

#include "monitoring/DepthChain.h"
#include "monitoring/DetectionAhead.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FolderReplay.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/LostOutputs.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/RunStop.h"
#include "monitoring/WalkingRecords.h"
#include "vyrAbstractProcessXMLReaderWriter.h"

#include <iostream>

std::size_t runReplay(DepthChain& chain, ReplayDisplays& displays, const FrameSource& source,
                      const ReplaySteps& steps, ReplayDetection detection, bool traced)
{
    std::size_t handled = 0;
    // A stop asked for by a signal lets the frame under way finish; a frame
    // read ahead of it is dropped.
    const auto read = [&](ChainFrame& frame) { return !RunStop::requested() && displays.open() && source(frame); };
    const auto handle = [&](ChainFrame& frame) {
        // Asked again because, with detection ahead, a stop or a closed window can come between
        // reading a frame and handling it. A frame refused here is not counted.
        if (RunStop::requested() || !displays.open())
            return false;
        // Counted before the steps run, so the frame on which Esc ends the run is part of the
        // total.
        ++handled;
        ReplayFrame current(frame);
        bool goOn = true;
        for (const ReplayStep& step : steps) {
            // A step may carry a trace line, an action or both; the line comes out before the
            // action, and a step without an action lets the run go on.
            if (traced && step.trace)
                std::cout << step.trace << std::endl;
            if (step.run && !step.run(current)) {
                // The steps after this one are skipped for this frame, so whatever must happen on
                // the last frame too belongs before a step that can end the run.
                goOn = false;
                break;
            }
        }
        // Reached also when a step ended the run, so an event log error on the last frame is still
        // noted.
        if (chain.recognition)
            lostOutputs().note(LostOutputs::EventLog, chain.recognition->outputError());
        return goOn;
    };
    // Both detecting modes go through the same call, and its last argument tells whether detection
    // may run ahead. Only None uses the plain loop below.
    if (detection != ReplayDetection::None) {
        runWithDetectionAhead(chain, read, handle, detection == ReplayDetection::Ahead);
        return handled;
    }
    // One ChainFrame is reused for the whole loop. The && keeps handle from being called with a
    // frame that was not read.
    ChainFrame frame;
    while (read(frame) && handle(frame)) {
    }
    return handled;
}

// The source refers to the folder, the entries, next and the displays, which must all outlive it;
// only printLine is copied. The caller's next can end up past the last handled frame, when a frame
// was read and then dropped.
FrameSource folderEntries(const std::string& frames, const std::vector<std::string>& entries, std::size_t& next,
                          ReplayDisplays& displays, std::function<void(std::size_t)> printLine)
{
    return [&frames, &entries, &next, &displays, printLine](ChainFrame& frame) {
        while (next < entries.size()) {
            // Moves on before the images are read, so an unreadable entry is not tried again. With
            // three entries and the second unreadable, printLine gets 0, 1 and 2, while the frames
            // carry the indices 0 and 2.
            const std::size_t at = next++;
            printLine(at);
            if (getImages(frames, entries[at], frame.depth, frame.colour, frame.stamp)) {
                frame.index = at;
                return true;
            }
            // While entries fail, control stays in this loop and the window checks of runReplay
            // are not reached, so a closed window is noticed here.
            if (!displays.open())
                return false;
        }
        return false;
    };
}

namespace replayStep
{

namespace
{

// A step that never ends the run.
template <typename Action>
ReplayStep always(Action action)
{
    return {nullptr, [action](ReplayFrame& r) {
                action(r);
                return true;
            }};
}

} // namespace

ReplayStep trace(const char* line)
{
    return {line, nullptr};
}

ReplayStep traced(const char* line, ReplayStep step)
{
    step.trace = line;
    return step;
}

ReplayStep track(DepthChain& chain)
{
    return always([&chain](ReplayFrame& r) {
        chain.track(r.frame.colour);
        // Copied after the tracker has run, so later steps work with the tracker's stamp and not
        // the one the frame was read with.
        r.tracked = chain.tracker->getSynchronizer();
    });
}

// Supplies actors from XML instead of tracking. The reader must have the frame's stamp before it
// is applied, and the same stamp is kept for later steps. Only constActors is refilled;
// chain.actors, which countActors and recordCentroids use, is not touched.
ReplayStep readActors(vyrAbstractProcessXMLReaderWriter& reader, DepthChain& chain, ActorIdLines idLines)
{
    const bool printIds = idLines == ActorIdLines::Printed;
    return always([&reader, &chain, printIds](ReplayFrame& r) {
        r.tracked = r.frame.stamp;
        reader.setSynchronizer(r.tracked);
        reader.applyXMLReader();
        chain.constActors.clear();
        for (const QSharedPointer<vyrDataActor>& actor : reader.getActorList()) {
            if (printIds)
                std::cout << "\nExisting Actor ID:" << actor->getIdent() << " ";
            chain.constActors.push_back(actor);
        }
    });
}

// Needs track or readActors earlier in the list; otherwise r.tracked is still the default stamp of
// a new ReplayFrame.
ReplayStep recogniseKept(DepthChain& chain)
{
    return always([&chain](ReplayFrame& r) { chain.recognise(r.tracked); });
}

ReplayStep count(unsigned int& counter)
{
    return always([&counter](ReplayFrame&) { ++counter; });
}

ReplayStep countActors(DepthChain& chain)
{
    return always([&chain](ReplayFrame&) { std::cout << "Number of Actors:" << chain.actors.size() << std::endl; });
}

ReplayStep recordCentroids(DepthChain& chain)
{
    return always([&chain](ReplayFrame& r) { recordWalkingCentroids(chain.actors, r.frame.stamp); });
}

// Unlike recogniseKept, passes no stamp and then overwrites r.tracked with the tracker's, so
// chain.tracker must exist.
ReplayStep recognise(DepthChain& chain)
{
    return always([&chain](ReplayFrame& r) {
        chain.recognise();
        r.tracked = chain.tracker->getSynchronizer();
    });
}

ReplayStep printFrame()
{
    return always([](ReplayFrame& r) { printFrameLine(unsigned(r.frame.index)); });
}

ReplayStep printFolderFrame()
{
    return always([](ReplayFrame& r) { printFolderFrameLine(r.frame.index); });
}

// Reads the counter when the step runs, not when it is built: for a counter starting at 0, the
// first frame prints 1 if count comes before this step and 0 if it comes after.
ReplayStep printCount(const unsigned int& counter)
{
    return always([&counter](ReplayFrame&) { printFolderFrameLine(counter); });
}

ReplayStep writeXml(DepthChain& chain, MobileXmlLog& log)
{
    return always([&chain, &log](ReplayFrame& r) { log.write(chain.constActors, r.tracked); });
}

ReplayStep store(DepthChain& chain, const MonitoringSettings& settings)
{
    return always([&chain, &settings](ReplayFrame& r) { chain.storeFrame(settings, r.tracked); });
}

// The list is empty in each new ReplayFrame, so steps that use r.events find nothing unless they
// come after this one.
ReplayStep takeEvents(DepthChain& chain)
{
    return always([&chain](ReplayFrame& r) { r.events = chain.takeEvents(); });
}

ReplayStep walkingTest()
{
    return always([](ReplayFrame& r) { manageWalkingTest(r.events); });
}

ReplayStep stream(const MonitoringSettings& settings)
{
    return always([&settings](ReplayFrame& r) { manageEventStreaming(settings, r.events); });
}

ReplayStep display(ReplayDisplays& displays, DepthChain& chain, Picture picture,
                   const std::vector<double>* groundPlane)
{
    return always([&displays, &chain, picture, groundPlane](ReplayFrame& r) {
        const cv::Mat colour = picture == Picture::AsRead ? r.frame.shown : r.frame.colour.getImage();
        // The feet go to the view only together with a ground plane; without a plane it is given
        // neither.
        displays.show(colour, r.frame.depth.getImage(), chain.constActors, r.events, r.frame.stamp, groundPlane,
                      groundPlane ? &r.feet : nullptr);
    });
}

// The only step built here that can end the run: Esc makes it return false.
ReplayStep escape(ReplayDisplays& displays)
{
    return {nullptr, [&displays](ReplayFrame&) { return !displays.escapePressed(); }};
}

ReplayStep summarize(const RunSummaryPaths& summary, const MonitoringSettings& settings)
{
    return always([&summary, &settings](ReplayFrame& r) {
        manageEventSummary(r.events, summary.templatePath, summary.pagePrefix,
                           settings.summaryGenerationTriggerEvent, settings.profile.eventSummary);
    });
}

ReplayStep printEventsToSummarize()
{
    // The leading :: selects the global function. Without it the name would find the enclosing
    // function, which would merely build another step and print nothing.
    return always([](ReplayFrame&) { ::printEventsToSummarize(); });
}

// Acts on the chain alone; the events and stamp in the ReplayFrame last until its steps are over.
ReplayStep clear(DepthChain& chain)
{
    return always([&chain](ReplayFrame&) { chain.clearFrame(); });
}

} // namespace replayStep
