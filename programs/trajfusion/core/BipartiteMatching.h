#pragma once

#include "Tracklet.h"
#include "TrajFusionTypes.h"
#include "TrajectoryFusion.h"

#include <QSharedPointer>
#include <QVector>

#include <opencv2/core.hpp>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class HungarianAlgorithm;
class vyrDataActor;

// The trajectories of the two cameras as the two sides of a bipartite
// graph: every pair (first camera, reference camera) with at least two
// frames each gets an edge, a TrajectoryFusion recording how the two share
// time and space; pairs that overlap in time enter a score into a cost
// table indexed by actor identifiers (any identifiers), for the Hungarian
// assignment.
class BipartiteMatching
{
public:
    // Every fused actor of one fused trajectory, in time order.
    using FusedTrajectory = std::vector<QSharedPointer<vyrDataActor>>;

    static constexpr double noScore = TrajectoryFusion::singleCameraCost;
    // The cost matrix of the report has at least this many rows and columns.
    static constexpr int reportedIdentifiers = 20;

    using Key = std::pair<int, int>;

    int fusionCount = 0;
    std::map<Key, TrajectoryFusion> fusions;
    // (camera-1 identifier, camera-2 identifier) -> cost of the pair; a pair
    // without an entry costs 0.
    std::map<Key, double> costMatrix;
    std::string rootPath;
    // Plot files that could not be written or rendered (each one reported).
    int outputFailures = 0;
    // When set, told before each pair of trajectories is compared (pairs
    // done, pairs in all); returning false stops the graph there.
    std::function<bool(int done, int total)> onPair;

    explicit BipartiteMatching(std::string rootPath);

    // Builds or updates every edge; returns the largest identifier entered
    // into the cost matrix (0 when none).
    int buildGraph(std::vector<Tracklet>& setA, std::vector<Tracklet>& setB,
                   multiSync (&syncByReferenceFrame)[2], multiSync (&syncByOwnFrame)[2]);
    void matching(TrajectoryFusion& fusion, int i, int j, std::vector<Tracklet>& setA,
                  std::vector<Tracklet>& setB, int& largestIdentifier,
                  multiSync (&syncByReferenceFrame)[2], multiSync (&syncByOwnFrame)[2]);

    bool timeIntersection(Tracklet& a, Tracklet& b, int& start, int& end);
    void findTrackletsInCommon(TrajectoryFusion& fusion, Tracklet& a, Tracklet& b, int start,
                               int end, std::string name, bool verbose);
    // 100 minus the mean distance per path cell, scaled so that 800 gives
    // 0; a path without any cell scores 0.
    void computeEuclideanDistanceMeanNormalized(std::vector<double>& distances, double& score);
    void computeShapeSimilarity(Tracklet& a, Tracklet& b,
                                std::vector<std::pair<int, int>>& pathInFrames,
                                std::vector<int>& frames);
    bool spaceIsNotZero(Tracklet& t, int position);

    // The cost of a pair entered by buildGraph: its space score weighted by
    // the share of its time span that both cameras see, so that a pair
    // counts for as much as it shows.
    static double pairCost(const TrajectoryFusion& fusion);
    double cost(int identifierA, int identifierB) const;
    // Runs the assignment over the identifiers entered in the cost matrix
    // (compacted to rows and columns of its own) and appends to
    // h.assignment the pairs (camera-1 identifier, camera-2 identifier) it
    // keeps, in increasing camera-1 identifier. Returns its total weight.
    int assign(HungarianAlgorithm& h) const;

    void noteOutput(bool written);

    // The association report, rootPath + "results/results_" + stamp +
    // ".txt". Returns false, printing an error instead of "Results saved: ",
    // when the file could not be written.
    bool saveAssociationResults(HungarianAlgorithm& h, int pairs);
    // Writes the report to `path`; false when it could not be written.
    bool writeAssociationResults(const std::string& path, HungarianAlgorithm& h, int pairs);

    void remainingNodes(std::vector<Tracklet>& tracklets, int camera, int pairs,
                        multiSync (&syncByReferenceFrame)[2], multiSync (&syncByOwnFrame)[2],
                        HungarianAlgorithm& h, SpTPOList& fusedActors, cv::Mat& homography,
                        QVector<double> (&calibrationVectors)[2],
                        std::vector<FusedTrajectory>* trajectories = nullptr);
    void nonMatching(TrajectoryFusion& fusion, Tracklet& t, multiSync (&syncByReferenceFrame)[2],
                     multiSync (&syncByOwnFrame)[2], bool verbose);
};
