#include "f2f/Parameters.h"

#include "ReadLabel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// Prints " Error: <message> " on standard output and ends the program.
[[noreturn]] void formatError(const std::string& message)
{
    std::cout << " Error: " << message << " " << std::endl;
    std::exit(1);
}

template <typename T>
void readPair(std::ifstream& in, const char* label, T& value)
{
    ReadLabel(in, label);
    in >> value;
}

} // namespace

void Parameters::setVals(const std::string& path)
{
    std::cout << " file name: " << path << std::endl;
    std::ifstream in(path.c_str());

    readPair(in, "Weight3DDist:", Weight3DDist);
    readPair(in, "WeightCOIA:", WeightCOIA);
    readPair(in, "Weight3DArea:", Weight3DArea);
    readPair(in, "WeightColorHist:", WeightColorHist);
    readPair(in, "WeightHOG:", WeightHOG);
    readPair(in, "WeightColCov:", WeightColCov);
    readPair(in, "WeightDominantCol:", WeightDominantCol);
    readPair(in, "Weight2DDist:", Weight2DDist);
    readPair(in, "Weight2DShapeRatio:", Weight2DShapeRatio);
    readPair(in, "Weight2DArea:", Weight2DArea);
    readPair(in, "Weight2DDirect:", Weight2DDirect);
    readPair(in, "dist3DThrld:", dist3DThrld);
    readPair(in, "nbHistBins:", nbHistBins);
    // The colour histograms quantise bytes: more than 256 bins leaves bins
    // of width 0, and a negative count has no meaning.
    if (nbHistBins < 0 || nbHistBins > 256)
        formatError("nbHistBins must be in interval [0, 256]");
    readPair(in, "f2fThrld:", f2fThrld);
    if (f2fThrld <= 0 || f2fThrld > 1)
        formatError("f2fThrld must be in interval [0, 1]");
    readPair(in, "timeWd:", timeWd);
    if (timeWd < 0)
        formatError("timeWd must not be negative");
    readPair(in, "useMask:", useMask);
    readPair(in, "min3DWidth:", min3DWidth);
    readPair(in, "max3DWidth:", max3DWidth);
    readPair(in, "min3DHeight:", min3DHeight);
    readPair(in, "max3DHeight:", max3DHeight);
    readPair(in, "min3DDepth:", min3DDepth);
    readPair(in, "max3DDepth:", max3DDepth);
    readPair(in, "min2DArea:", min2DArea);
    readPair(in, "colCovThrld:", colCovThrld);
    readPair(in, "pyramidLevel:", pyramidLevel);
    readPair(in, "displayDebug:", displayDebug);
    // The last value has no label behind it to catch a bad value.
    if (in.fail())
        formatError("displayDebug must be 0 or 1");

    vtFtWeights = setFtWeights();
}

std::vector<double> Parameters::setFtWeights() const
{
    return {Weight3DDist, WeightCOIA,         Weight3DArea, WeightColorHist, WeightHOG,      WeightColCov,
            WeightDominantCol, Weight2DDist, Weight2DShapeRatio, Weight2DArea, Weight2DDirect, 0.0};
}

void Parameters::forceWeights(std::vector<double>& weights)
{
    if (weights.size() < nbFeatures)
        return; // not read yet
    weights[10] = 0.0;
    if (weights[9] == 0.0)
        weights[9] = 0.01;
    weights[4] = 0.0;
}

void Parameters::forceSomeSpecificFeatureWeights()
{
    forceWeights(vtFtWeights);
}

void Parameters::displayValues(const char* title, const std::vector<double>& values)
{
    std::printf(" %s  \n ", title);
    for (std::size_t i = 0; i < values.size(); ++i)
        std::printf(" %d: = %.2f \t", static_cast<int>(i), values[i]);
    std::printf("\n");
    std::fflush(stdout);
}

void Parameters::displayFeatureWeights() const
{
    displayValues("feature weight value", vtFtWeights);
}
