#pragma once

#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <string>
#include <vector>

class vyrDataLinkedPhysicalObject;

namespace ltt {

// Static helpers of the long-term stage.
class CommonLTT
{
public:
    // Capacity of a tracked person's history of dominant-colour vectors.
    static constexpr int nbFramesDC = 350;
    static constexpr int nbFramesCovMats = 350;
    static constexpr double pi = 3.141592653589;

    // Similarity in [0, 1] of two colour histograms made of three channel
    // histograms that each sum to 1: the sum of the bin-wise minima over 3,
    // at most 1. 0 when either is empty.
    static float simiBwTwoHst(std::vector<double> h1, std::vector<double> h2);

    static double calculateCos(float x1, float y1, float x2, float y2);
    static double calculateSin(float x1, float y1, float x2, float y2);
    static double calculateCos(const cv::Point& p1, const cv::Point& p2);
    static double calculateSin(const cv::Point& p1, const cv::Point& p2);
    // Direction from p1 to p2 in radians.
    static double computeAngle(const cv::Point& p1, const cv::Point& p2);
    static float compute2DDistance(float x1, float y1, float x2, float y2);
    // x1 <= x <= x2 and y1 <= y <= y2.
    static bool isInRect(unsigned int x, unsigned int y, unsigned int x1, unsigned int y1, unsigned int x2,
                         unsigned int y2);
    // Mean of the values with the last one weighted w; 0 for no value.
    static double computeWeightedMean(std::vector<double> values, double w);
    // The first node of the list with the given id.
    static bool findLPOSon(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& objects, unsigned int id,
                           QSharedPointer<vyrDataLinkedPhysicalObject>& found);

    // As f2f::Common::getCurrentTime.
    static bool getCurrentTime();
    // As f2f::Common::readValuesInFile, from the named file, into `values`.
    // A file that cannot be opened is reported with its name on standard
    // output and gives false, `values` left unchanged.
    static bool readValuesInFile(const std::string& fileName, unsigned int n, std::vector<double>& values);
    // The lines of the file, each once, without their line breaks; none when
    // the file cannot be opened.
    static std::vector<std::string> initVtIdxFile(const std::string& fileName);
};

} // namespace ltt
