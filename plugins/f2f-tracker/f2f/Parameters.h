#pragma once

#include <string>
#include <vector>

// The tracker's parameter set, read from its label/value parameter file and
// copied by value into every stage of the tracker.
//
// The file holds 26 pairs in a fixed order, each a label (the member's name
// followed by a colon) and its value:
//
//     Weight3DDist: 1.0
//     WeightCOIA: 1.0
//     ...
//     displayDebug: 0
//
// The reader is strict: a wrong, missing or misplaced label, or a value out of
// its range, is refused with a message on standard output; the set then keeps
// the values it had.
class Parameters
{
public:
    // Number of features of the tracker, the length of the weight vector.
    static constexpr std::size_t nbFeatures = 12;
    // The longest time window, in frames (about half a minute at 30 frames
    // a second).
    static constexpr double maxTimeWd = 1000.0;

    double Weight3DDist = 0.0;
    double WeightCOIA = 0.0;
    double Weight3DArea = 0.0;
    double WeightColorHist = 0.0;
    double WeightHOG = 0.0;
    double WeightColCov = 0.0;
    double WeightDominantCol = 0.0;
    double Weight2DDist = 0.0;
    double Weight2DShapeRatio = 0.0;
    double Weight2DArea = 0.0;
    double Weight2DDirect = 0.0;
    double dist3DThrld = 0.0;
    int nbHistBins = 0;
    double f2fThrld = 0.0;
    double timeWd = 0.0;
    bool useMask = false;
    double min3DWidth = 0.0;
    double max3DWidth = 0.0;
    double min3DHeight = 0.0;
    double max3DHeight = 0.0;
    double min3DDepth = 0.0;
    double max3DDepth = 0.0;
    double min2DArea = 0.0;
    double colCovThrld = 0.0;
    int pyramidLevel = 0;
    bool displayDebug = false;
    // What the feature computations use: empty until a file is read, then
    // one weight per feature.
    std::vector<double> vtFtWeights;

    // Reads the 26 pairs of the file at `path` and rebuilds the weight vector.
    // On any format error prints its message and returns false, leaving
    // every member as it was.
    bool setVals(const std::string& path);

    // The weight vector as read: the eleven weights in member order, then 0.
    std::vector<double> setFtWeights() const;

    // Switches off the features the tracker does not compute (entries 4 and
    // 10) and gives the 2-D area a small weight when it has none.
    void forceSomeSpecificFeatureWeights();

    void displayFeatureWeights() const;

    // The same forcing on any weight vector of nbFeatures entries.
    static void forceWeights(std::vector<double>& weights);
    // Prints a title line and the values as " index: = value" entries.
    static void displayValues(const char* title, const std::vector<double>& values);

private:
    // setVals without the file-name line, filling this set as it reads.
    bool readFile(const std::string& path);
};
