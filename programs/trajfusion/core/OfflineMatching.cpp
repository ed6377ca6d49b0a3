/*
 * Turns the history of both cameras into rendered graphs or a list of fused actors. The offline
 * and the online entry share match, which leads from tracklets through the pair graph and the
 * assignment to the fusion. The offline entry begins with a new matching object and an empty list,
 * the online one goes on with the caller's. A false from the progress callback ends the work early
 * and leaves what was done until then.
 */
#include "OfflineMatching.h"

#include "BipartiteMatching.h"
#include "GraphViz.h"
#include "HungarianAlgorithm.h"
#include "TrackletExtraction.h"
#include "vyrDataActor.h"

#include <QDebug>

#include <fstream>

namespace {

// An empty callback counts as consent, so the online matching runs through.
bool proceed(const OfflineMatching::Progress& progress, const QString& step)
{
    return !progress || progress(step);
}

// What the offline and the online matching share: tracklets of both
// cameras, the graph on `matching`, the assignment, the optional report,
// the fusion of every assigned pair and of every trajectory left alone,
// and the listing. `kept` (0 for all) bounds `fused` as the pairs are
// fused. False when the work was stopped.
bool match(FusionHistory& history, BipartiteMatching& matching, SpTPOList& fused, bool report,
           size_t kept, bool* outputWritten, OfflineMatching::FusedTrajectories* trajectories,
           const OfflineMatching::Progress& progress)
{
    if (!proceed(progress, QStringLiteral("tracklets")))
        return false;
    std::vector<Tracklet> tracklets[2];
    for (int c = 0; c < 2; ++c)
        getTrackletsPerFrame(history.actorsByFrame[c], tracklets[c], c,
                             history.calibrationVectors[c], history.syncByOwnFrame,
                             history.homography, false);

    bool stopped = false;
    // `done` counts from 0, so the first of 12 comparisons is told as 1 of 12.
    if (progress)
        matching.onPair = [&](int done, int total) {
            stopped = !progress(QStringLiteral("comparing trajectories %1 of %2").arg(done + 1).arg(total));
            return !stopped;
        };
    // An empty calibration has no first value to read, so 0.0 is passed instead.
    matching.setReferenceScale(history.actorsByFrame[1], history.calibrationVectors[1].isEmpty()
                                                             ? 0.0
                                                             : history.calibrationVectors[1][0]);
    matching.buildGraph(tracklets[0], tracklets[1], history.syncByReferenceFrame,
                        history.syncByOwnFrame);
    // The matching object can outlive this call, while the callback holds references to its
    // locals.
    matching.onPair = nullptr;
    if (stopped || !proceed(progress, QStringLiteral("assignment")))
        return false;
    // A new object for each call, since hungarian() appends to its pairs and would keep those of
    // an earlier run.
    HungarianAlgorithm assignment;
    matching.assign(assignment);
    const int pairs = static_cast<int>(assignment.assignment.size());
    const bool saved = !report || matching.saveAssociationResults(assignment, pairs);

    for (int k = 0; k < pairs; ++k) {
        if (!proceed(progress, QStringLiteral("fusing pair %1 of %2").arg(k + 1).arg(pairs)))
            return false;
        // The key is the pair (first-camera trajectory, second-camera trajectory); a pair without
        // an entry is passed over.
        const auto found = matching.fusions.find(assignment.assignment[static_cast<size_t>(k)]);
        if (found == matching.fusions.end())
            continue;
        const QSharedPointer<vyrDataActor> actor =
            found->second.merge(assignment, history.calibrationVectors, history.homography,
                                history.syncByReferenceFrame, history.syncByOwnFrame,
                                history.rootPath, false);
        matching.noteOutput(found->second.plotWritten);
        if (actor)
            fused.push_back(actor);
        // At most one actor leaves per pair: with `kept` at 10 and ten held, the eleventh pushes
        // out the oldest, at the front.
        if (kept > 0 && fused.size() > kept)
            fused.pop_front();
        // Handed over even when merge returned no actor, and not bounded by `kept`.
        if (trajectories)
            trajectories->push_back(found->second.mergedActors);
    }
    if (!proceed(progress, QStringLiteral("fusing the trajectories left alone")))
        return false;
    for (int c = 0; c < 2; ++c)
        matching.remainingNodes(tracklets[c], c + 1, pairs, history.syncByReferenceFrame,
                                history.syncByOwnFrame, assignment, fused, history.homography,
                                history.calibrationVectors, trajectories);
    OfflineMatching::printTPOFusionList(fused);
    // A stopped run does not get here, so the false set by performOfflineMatching stands.
    if (outputWritten)
        *outputWritten = saved && matching.outputFailures == 0;
    return true;
}

} // namespace

bool OfflineMatching::computeGraphs(FusionHistory& history, const Progress& progress)
{
    // Both files are written before either is rendered, so that each graph
    // is rendered once, from the file of this key press.
    bool done = true;
    for (int c = 0; c < 2; ++c) {
        if (!proceed(progress, QStringLiteral("graph of camera %1").arg(c)))
            return false;
        const std::string path = GraphViz::graphFile(history.rootPath, c + 1);
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        if (!file.is_open())
            qDebug().noquote() << "ERROR: cannot find " << QString::fromStdString(path);
        GraphViz::graphvizInit(file);
        GraphViz::graphvizColorDisplayAll2(history.actorsByFrame[c], file, c);
        // graphvizEnd comes first in the expression so that it also runs for the second camera
        // after the first has failed.
        done = GraphViz::graphvizEnd(file) && done;
    }
    if (!proceed(progress, QStringLiteral("rendering the graphs")))
        return false;
    // Rendering is tried even after a failed file, but the result is then still false.
    return GraphViz::renderGraphs(history.rootPath) && done;
}

SpTPOList OfflineMatching::performOfflineMatching(FusionHistory& history, bool* outputWritten,
                                                  FusedTrajectories* trajectories,
                                                  const Progress& progress)
{
    if (outputWritten)
        *outputWritten = false;
    BipartiteMatching matching(history.rootPath);
    SpTPOList fused;
    // The result of match is not needed: after a stop the list holds the actors fused until then.
    match(history, matching, fused, true, 0, outputWritten, trajectories, progress);
    return fused;
}

SpTPOList OfflineMatching::performOnlineMatching(FusionHistory& history,
                                                 BipartiteMatching& matching, SpTPOList fused)
{
    match(history, matching, fused, false, onlineKept, nullptr, nullptr, {});
    return fused;
}

void OfflineMatching::printTPOFusionList(SpTPOList& fused)
{
    qDebug().noquote() << "MasterThread: 2D position of merged trajectory";
    // The entries must not be null; match checks each merged actor before adding it.
    for (const auto& actor : fused) {
        const cv::Point3f p = actor->getCurrentPosition();
        qDebug().noquote() << actor->getSync().getFrameNumber() << " " << p.x << " " << p.y;
    }
}
