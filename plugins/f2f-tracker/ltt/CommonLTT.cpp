/*
 * Stateless helpers for the long-term stage: histogram similarity, plane geometry, a weighted
 * mean, node lookup and file reading. The direction functions measure from the first point to the
 * second, so swapping the points flips the signs of sine and cosine.
 */
#include "ltt/CommonLTT.h"

#include "f2f/Common.h"

#include "HistogramIntersection.h"

#include "vyrDataLinkedPhysicalObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace ltt {

float CommonLTT::simiBwTwoHst(std::vector<double> h1, std::vector<double> h2)
{
    return histogram::threeChannelSimilarity<float>(h1, h2);
}

double CommonLTT::calculateCos(float x1, float y1, float x2, float y2)
{
    // The points must differ, since their distance is the divisor; from (0, 0) to (3, 4) the
    // cosine is 3 / 5 = 0.6.
    return (x2 - x1) / std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double CommonLTT::calculateSin(float x1, float y1, float x2, float y2)
{
    return (y2 - y1) / std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

double CommonLTT::calculateCos(const cv::Point& p1, const cv::Point& p2)
{
    return calculateCos(float(p1.x), float(p1.y), float(p2.x), float(p2.y));
}

double CommonLTT::calculateSin(const cv::Point& p1, const cv::Point& p2)
{
    return calculateSin(float(p1.x), float(p1.y), float(p2.x), float(p2.y));
}

double CommonLTT::computeAngle(const cv::Point& p1, const cv::Point& p2)
{
    // Uses the signs of both differences, so the angle covers the full circle from -pi to pi.
    return std::atan2(double(p2.y - p1.y), double(p2.x - p1.x));
}

float CommonLTT::compute2DDistance(float x1, float y1, float x2, float y2)
{
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

bool CommonLTT::isInRect(unsigned int x, unsigned int y, unsigned int x1, unsigned int y1, unsigned int x2,
                         unsigned int y2)
{
    // Borders count as inside, and the first corner must hold the smaller coordinates or nothing
    // matches.
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

double CommonLTT::computeWeightedMean(std::vector<double> values, double w)
{
    if (values.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
        sum += values[i];
    sum += w * values.back();
    // Only the last value carries weight w: for 1, 2, 6 and w = 2 the result is (1 + 2 + 12) / 4 =
    // 3.75.
    return sum / (w + static_cast<double>(values.size()) - 1.0);
}

bool CommonLTT::findLPOSon(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& objects, unsigned int id,
                           QSharedPointer<vyrDataLinkedPhysicalObject>& found)
{
    for (const auto& node : objects)
        if (node && node->id == static_cast<int>(id)) {
            found = node;
            return true;
        }
    // Without a match the output handle keeps its former value.
    return false;
}

bool CommonLTT::getCurrentTime()
{
    return f2f::Common::getCurrentTime();
}

bool CommonLTT::readValuesInFile(const std::string& fileName, unsigned int n, std::vector<double>& values)
{
    std::ifstream in(fileName.c_str());
    if (!in.is_open()) {
        std::printf("Unable to open file %s \n", fileName.c_str());
        std::fflush(stdout);
        return false;
    }
    // Reached only once the file is open, so a failed open leaves the caller's values untouched.
    values = f2f::Common::readValuesInFile(in, n);
    return true;
}

std::vector<std::string> CommonLTT::initVtIdxFile(const std::string& fileName)
{
    std::vector<std::string> lines;
    std::ifstream in(fileName.c_str());
    std::string line;
    // A file that cannot be opened yields an empty list, just as an empty file does.
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace ltt
