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
    // How far apart on the floor (millimetres) two cameras' tracks of one
    // person can stay: each camera may put the person's floor point
    // anywhere under the body (shoulders, arms and stride, 60 cm across),
    // and the two cameras' calibrations and the ground homography between
    // them add up to 20 cm more. Two tracks farther apart than that over
    // the time they share are two people, whatever their overlap in time.
    static constexpr double samePersonMillimetres = 800.0;
    // The mean distance per path cell (pixels) at which the space score reaches 0.
    static constexpr double zeroScorePixels = 800.0;
    // The cost matrix of the report has at least this many rows and columns.
    static constexpr int reportedIdentifiers = 20;

    using Key = std::pair<int, int>;

    int fusionCount = 0;
    std::map<Key, TrajectoryFusion> fusions;
    // (camera-1 identifier, camera-2 identifier) -> cost of the pair; a pair
    // without an entry costs 0.
    std::map<Key, double> costMatrix;
    // Millimetres one reference-image pixel spans where each reference-
    // camera trajectory stands (its mean depth over the focal length), by
    // camera-2 identifier. A pair whose camera-2 trajectory has an entry
    // is entered only when its mean distance is within
    // samePersonMillimetres; without an entry it is not bounded.
    std::map<int, double> millimetresPerPixel;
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
    // 100 minus the mean distance per path cell, scaled so that zeroScorePixels gives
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
    // The pair's mean distance along its warping paths, in reference-image
    // pixels (the space score turned back into a distance).
    static double meanPixels(const TrajectoryFusion& fusion);
    // False when the pair's two trajectories stay farther apart than one
    // person can be (see samePersonMillimetres).
    bool onePersonApart(const TrajectoryFusion& fusion) const;
    // Fills millimetresPerPixel from the reference camera's actors
    // (positions in camera millimetres) and its focal length in pixels.
    void setReferenceScale(const std::map<unsigned int, SpTPOList>& referenceActors, double focalLength);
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
