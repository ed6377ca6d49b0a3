#pragma once

#include "FusionHistory.h"
#include "TrajFusionTypes.h"

#include <QString>

#include <functional>
#include <vector>

class BipartiteMatching;

// The operations run on a key press over the history gathered so far:
// the Graphviz graphs of both cameras, and the offline matching (tracklets,
// bipartite graph, Hungarian assignment, report, fusion of every
// trajectory, listing of the fused actors).
class OfflineMatching
{
public:
    // Told before each step of the work what it is about to do; returning
    // false stops the work there (nothing further is written).
    using Progress = std::function<bool(const QString& step)>;
    using FusedTrajectories = std::vector<std::vector<QSharedPointer<vyrDataActor>>>;

    // Writes rootPath/initVideoN/graphN.dot for both cameras, then renders
    // each once. False when a graph could not be written or rendered, or
    // when the work was stopped.
    static bool computeGraphs(FusionHistory& history, const Progress& progress = {});

    // Returns the fused actors, one per fused trajectory (the last actor of
    // each); `outputWritten` tells whether the association report and every
    // plot were written and rendered.
    // `trajectories`, when given, receives every fused trajectory whole.
    static SpTPOList performOfflineMatching(FusionHistory& history, bool* outputWritten = nullptr,
                                            FusedTrajectories* trajectories = nullptr,
                                            const Progress& progress = {});

    // The matching on a matching object the caller keeps from one call to
    // the next, without a report: the fused actors are appended to the
    // caller's list, of which only the latest `onlineKept` are kept as each
    // assigned pair is fused. Returns the list as listed.
    static SpTPOList performOnlineMatching(FusionHistory& history, BipartiteMatching& matching,
                                           SpTPOList fused);
    static constexpr size_t onlineKept = 10;

    static void printTPOFusionList(SpTPOList& fused);
};
