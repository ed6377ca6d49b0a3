#pragma once

#include "FusionHistory.h"
#include "TrajFusionTypes.h"

#include <vector>

// The operations run on a key press over the history gathered so far:
// the Graphviz graphs of both cameras, and the offline matching (tracklets,
// bipartite graph, Hungarian assignment, report, fusion of every
// trajectory, listing of the fused actors).
class OfflineMatching
{
public:
    // Writes and renders rootPath/initVideoN/graphN.dot for both cameras.
    // False when a graph could not be written or rendered.
    static bool computeGraphs(FusionHistory& history);

    // Returns the fused actors, one per fused trajectory (the last actor of
    // each); `outputWritten` tells whether the association report and every
    // plot were written and rendered.
    // `trajectories`, when given, receives every fused trajectory whole.
    static SpTPOList performOfflineMatching(
        FusionHistory& history, bool* outputWritten = nullptr,
        std::vector<std::vector<QSharedPointer<vyrDataActor>>>* trajectories = nullptr);

    static void printTPOFusionList(SpTPOList& fused);
};
