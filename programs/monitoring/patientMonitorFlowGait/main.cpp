// patientMonitorFlowGait <configuration folder> <recording folder> [start stamp [stop stamp]]
//
// Replays a compressed RGB-D recording between an optional start and stop
// stamp through people detection, tracking, event recognition and the feet
// detection, with the walking test: every frame's actors go to the
// mobile-object XML file, the frame's rows to the database and the urgent
// events to the event receiver when those are switched on; the walking
// tables and the result message come at the end of the run.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DataFlowReplay.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/RecordingRun.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/SampleConfiguration.h"
#include "monitoring/StampText.h"
#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrConsoleWait.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <deque>
#include <cstddef>
#include <iostream>
#include <memory>
#include <numeric>

namespace
{

// The cumulative walking table of the replay programs, beside the working
// folder.
const char* const CumulativeWalkingTable = "TotalWalkingInfo_DataFlow.csv";

// The frame rate over the last ten processed frames, given to the feet
// detection for its speeds.
class FrameRate
{
public:
    // The wall-clock time of a processed frame; from the second one on, one
    // sample of the rate since the previous frame.
    void frameAt(const QDateTime& now)
    {
        if (m_previous.isValid()) {
            const qint32 milliseconds = qint32(m_previous.msecsTo(now));
            // Two frames within the same millisecond give no sample (the
            // rate would be infinite).
            if (milliseconds > 0) {
                m_samples.push_back(1.0f / (float(milliseconds) / 1000.0f));
                if (m_samples.size() > 10)
                    m_samples.pop_front();
            }
        }
        m_previous = now;
    }
    float average() const
    {
        return m_samples.empty() ? 0.0f
                                 : std::accumulate(m_samples.begin(), m_samples.end(), 0.0f) / float(m_samples.size());
    }

private:
    QDateTime m_previous;
    std::deque<float> m_samples;
};

} // namespace

int main(int argc, char** argv)
{
    ReplayCommandLine line;
    if (!line.parsePositional(argc, argv)) {
        printReplayUsage();
        return 0;
    }
    const std::string cfg = line.configDir;
    ProgramStart program(argc, argv, monitoringProfile::FlowGait, cfg);
    MonitoringSettings& settings = program.settings; // filled from "appParameters.txt" below
    vyrConsoleWait::setEnabled(true);

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    if (!createChain(chain, ChainFeet::Detected, {{"DataFlowReader: ", reader.get()}}))
        return 1;
    // This program alone also creates a camera acquisition, last of its
    // processes; it keeps no handle and never calls it.
    createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");

    // The detection's plane is fitted from the first element on.
    const std::size_t planeFitMinimum = 1;
    RecordingRun run;
    if (!run.open(line, *reader, chain, settings, PlaneFit::Fitted, planeFitMinimum,
                  FeetSetUp::AfterDetectionParameters))
        return refuseStart();
    ReplayDisplays& displays = *run.displays;
    MobileXmlLog& xmlLog = *run.xmlLog;
    const RunSummaryPaths& summary = run.summary;
    const MonitoringScene& scene = run.scene;
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(runOutputFolder(cfg, settings), summary.runStamp, CumulativeWalkingTable);

    DataFlowReplay replay(*reader);
    FrameRate rate;
    const FrameSource source = [&](ChainFrame& frame) { return replay.nextFrame(frame); };
    const ReplayStep timeFrame = {nullptr, [&](ReplayFrame&) {
                                      rate.frameAt(QDateTime::currentDateTime());
                                      return true;
                                  }};
    // The feet are located under the frame's stamp, with the frame rate so far.
    const ReplayStep feet = {nullptr, [&](ReplayFrame& r) {
                                 r.feet = chain.locateFeet(r.frame.stamp, scene.groundPlane, rate.average());
                                 recordWalkingFeet(r.feet, r.frame.stamp);
                                 return true;
                             }};
    ReplaySteps steps = {timeFrame,
                         replayStep::track(chain),
                         replayStep::countActors(chain),
                         replayStep::recordCentroids(chain),
                         replayStep::recognise(chain),
                         feet,
                         replayStep::printFrame(),
                         replayStep::writeXml(chain, xmlLog),
                         replayStep::store(chain, settings),
                         replayStep::takeEvents(chain),
                         replayStep::walkingTest()};
    if (settings.enableEventStreaming)
        steps.push_back(replayStep::stream(settings));
    if (settings.showGUI)
        steps.push_back(replayStep::display(displays, chain, replayStep::Picture::Colour, &scene.groundPlane));
    steps.push_back(replayStep::escape(displays));
    if (settings.enableEventSummaryGeneration)
        steps.push_back(replayStep::summarize(summary, settings));
    steps.push_back(replayStep::clear(chain));
    // The next frame's reading and detection run while a frame goes through
    // the rest of the chain.
    const std::size_t replayed =
        runReplay(chain, displays, source, steps);

    xmlLog.close();
    printChainComputation(start);
    walkAnalysis(settings);
    if (settings.enableEventSummaryGeneration)
        summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    const int ended = endRun(settings, chain.recognition);
    return replayStatus(ended, replayed, "the recording in " + line.recordingDir);
}
