/*
 * Reads the label/value file into a fresh parameter set and turns its eleven weights into the
 * vector the features use. setVals hands the path to readFile, which takes the pairs in one fixed
 * order through readPair and stops at the first failure, so only a complete read replaces the
 * caller's set. The vector comes out exactly as read: forceSomeSpecificFeatureWeights has to
 * follow each successful setVals whose weights are to be forced.
 */
#include "f2f/Parameters.h"

#include "ReadLabel.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Prints " Error: <message> " on standard output; returns false.
bool formatError(const std::string& message)
{
    std::cout << " Error: " << message << " " << std::endl;
    return false;
}

// True means only that the label matched. A value that does not parse leaves the stream failed,
// which the next label check then catches, or the final test in readFile for the last pair.
template <typename T>
bool readPair(std::ifstream& in, const char* label, T& value)
{
    if (!vyr::checkLabel(in, label))
        return false;
    in >> value;
    return true;
}

} // namespace

bool Parameters::setVals(const std::string& path)
{
    std::cout << " file name: " << path << std::endl;
    // Reading into a temporary keeps this set whole when a late pair fails, since readFile fills
    // members as it goes.
    Parameters read;
    if (!read.readFile(path))
        return false;
    *this = read;
    return true;
}

bool Parameters::readFile(const std::string& path)
{
    std::ifstream in(path.c_str());

    if (!readPair(in, "Weight3DDist:", Weight3DDist))
        return false;
    if (!readPair(in, "WeightCOIA:", WeightCOIA))
        return false;
    if (!readPair(in, "Weight3DArea:", Weight3DArea))
        return false;
    if (!readPair(in, "WeightColorHist:", WeightColorHist))
        return false;
    if (!readPair(in, "WeightHOG:", WeightHOG))
        return false;
    if (!readPair(in, "WeightColCov:", WeightColCov))
        return false;
    if (!readPair(in, "WeightDominantCol:", WeightDominantCol))
        return false;
    if (!readPair(in, "Weight2DDist:", Weight2DDist))
        return false;
    if (!readPair(in, "Weight2DShapeRatio:", Weight2DShapeRatio))
        return false;
    if (!readPair(in, "Weight2DArea:", Weight2DArea))
        return false;
    if (!readPair(in, "Weight2DDirect:", Weight2DDirect))
        return false;
    if (!readPair(in, "dist3DThrld:", dist3DThrld))
        return false;
    if (!readPair(in, "nbHistBins:", nbHistBins))
        return false;
    // The colour histograms quantise bytes: more than 256 bins leaves bins
    // of width 0, and a negative count has no meaning.
    if (nbHistBins < 0 || nbHistBins > 256)
        return formatError("nbHistBins must be in interval [0, 256]");
    if (!readPair(in, "f2fThrld:", f2fThrld))
        return false;
    if (f2fThrld <= 0 || f2fThrld > 1)
        return formatError("f2fThrld must be in interval [0, 1]");
    // The test below is a negated acceptance so that a NaN, for which both comparisons are false,
    // would be refused too.
    if (!readPair(in, "timeWd:", timeWd))
        return false;
    // The history window keeps that many frames, images included, and its
    // length is taken as an int: a longer window cannot work.
    if (!(timeWd >= 0 && timeWd <= maxTimeWd)) {
        std::ostringstream value;
        value << timeWd;
        return formatError("timeWd must be in interval [0, " + std::to_string(int(maxTimeWd)) + "], not " +
                           value.str());
    }
    // Without boolalpha a bool is read as a number: 0 and 1 are accepted, while 2 or "true" fails
    // the stream and the next label check refuses the file.
    if (!readPair(in, "useMask:", useMask))
        return false;
    if (!readPair(in, "min3DWidth:", min3DWidth))
        return false;
    if (!readPair(in, "max3DWidth:", max3DWidth))
        return false;
    if (!readPair(in, "min3DHeight:", min3DHeight))
        return false;
    if (!readPair(in, "max3DHeight:", max3DHeight))
        return false;
    if (!readPair(in, "min3DDepth:", min3DDepth))
        return false;
    if (!readPair(in, "max3DDepth:", max3DDepth))
        return false;
    if (!readPair(in, "min2DArea:", min2DArea))
        return false;
    if (!readPair(in, "colCovThrld:", colCovThrld))
        return false;
    if (!readPair(in, "pyramidLevel:", pyramidLevel))
        return false;
    // A file ending right after this digit is still accepted: reaching the end of the file does
    // not by itself set fail().
    if (!readPair(in, "displayDebug:", displayDebug))
        return false;
    // The last value has no label behind it to catch a bad value.
    if (in.fail())
        return formatError("displayDebug must be 0 or 1");

    vtFtWeights = setFtWeights();
    return true;
}

// The position is the feature's number: forceWeights relies on WeightHOG at 4, Weight2DArea at 9
// and Weight2DDirect at 10.
std::vector<double> Parameters::setFtWeights() const
{
    return {Weight3DDist, WeightCOIA,         Weight3DArea, WeightColorHist, WeightHOG,      WeightColCov,
            WeightDominantCol, Weight2DDist, Weight2DShapeRatio, Weight2DArea, Weight2DDirect, 0.0};
}

// Only an area weight of exactly 0 becomes 0.01; 0.005 stays as it is. The vector alone is
// changed, so the Weight members keep the file's values and setFtWeights would return them
// unforced.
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
