#include "OfflineMatching.h"

#include "BipartiteMatching.h"
#include "GraphViz.h"
#include "HungarianAlgorithm.h"
#include "TrackletExtraction.h"
#include "vyrDataActor.h"

#include <QDebug>

#include <fstream>

bool OfflineMatching::computeGraphs(FusionHistory& history)
{
    bool done = true;
    for (int c = 0; c < 2; ++c) {
        const std::string n = std::to_string(c + 1);
        const std::string path = history.rootPath + "/initVideo" + n + "/graph" + n + ".dot";
        std::ofstream file(path, std::ios::out | std::ios::trunc);
        if (!file.is_open())
            qDebug().noquote() << "ERROR: cannot find " << QString::fromStdString(path);
        GraphViz::graphvizInit(file);
        GraphViz::graphvizColorDisplayAll2(history.actorsByFrame[c], file, c);
        // Graph 1 is rendered again with graph 2 once both files are new.
        const bool rendered = GraphViz::graphvizClose(file, history.rootPath);
        if (c == 1)
            done = done && rendered;
        else
            done = done && file.good();
    }
    return done;
}

SpTPOList OfflineMatching::performOfflineMatching(
    FusionHistory& history, bool* outputWritten,
    std::vector<std::vector<QSharedPointer<vyrDataActor>>>* trajectories)
{
    std::vector<Tracklet> tracklets[2];
    for (int c = 0; c < 2; ++c)
        getTrackletsPerFrame(history.actorsByFrame[c], tracklets[c], c,
                             history.calibrationVectors[c], history.syncByOwnFrame,
                             history.homography, false);

    BipartiteMatching matching(history.rootPath);
    matching.buildGraph(tracklets[0], tracklets[1], history.syncByReferenceFrame,
                        history.syncByOwnFrame);
    HungarianAlgorithm assignment;
    matching.assign(assignment);
    const int pairs = static_cast<int>(assignment.assignment.size());
    const bool saved = matching.saveAssociationResults(assignment, pairs);

    SpTPOList fusedActors;
    for (int k = 0; k < pairs; ++k) {
        const auto found = matching.fusions.find(assignment.assignment[static_cast<size_t>(k)]);
        if (found == matching.fusions.end())
            continue;
        const QSharedPointer<vyrDataActor> actor =
            found->second.merge(assignment, history.calibrationVectors, history.homography,
                                history.syncByReferenceFrame, history.syncByOwnFrame, false);
        if (actor)
            fusedActors.push_back(actor);
        if (trajectories)
            trajectories->push_back(found->second.mergedActors);
    }
    matching.remainingNodes(tracklets[0], 1, pairs, history.syncByReferenceFrame,
                            history.syncByOwnFrame, assignment, fusedActors, history.homography,
                            history.calibrationVectors, trajectories);
    matching.remainingNodes(tracklets[1], 2, pairs, history.syncByReferenceFrame,
                            history.syncByOwnFrame, assignment, fusedActors, history.homography,
                            history.calibrationVectors, trajectories);
    printTPOFusionList(fusedActors);
    if (outputWritten)
        *outputWritten = saved && matching.outputFailures == 0;
    return fusedActors;
}

void OfflineMatching::printTPOFusionList(SpTPOList& fused)
{
    qDebug().noquote() << "MasterThread: 2D position of merged trajectory";
    for (const auto& actor : fused) {
        const cv::Point3f p = actor->getCurrentPosition();
        qDebug().noquote() << actor->getSync().getFrameNumber() << " " << p.x << " " << p.y;
    }
}
