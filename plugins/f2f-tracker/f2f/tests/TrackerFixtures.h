/*
 * Builds small inputs for tracker tests: a parameter set, detections, plain images and graph
 * nodes. The defaults fit together, as a default person's 500 x 1700 x 300 lies inside the size
 * limits that trackerParameters sets.
 */
#pragma once

#include "f2f/Parameters.h"
#include "f2f/RGBImageInterface.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

namespace f2fTest {

// A parameter set that keeps people-sized objects and links on the 2-D
// distance alone unless weights are given.
inline Parameters trackerParameters(std::vector<double> weights = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
                                    double threshold = 0.5, double timeWd = 3)
{
    // Fills the object directly instead of reading a file, so no range check or weight forcing
    // takes place. A test gets exactly the weights it passes.
    Parameters p;
    p.dist3DThrld = 1000;
    p.nbHistBins = 8;
    p.f2fThrld = threshold;
    p.timeWd = timeWd;
    p.min3DWidth = 100;
    p.max3DWidth = 1500;
    p.min3DHeight = 200;
    p.max3DHeight = 2500;
    p.min3DDepth = 50;
    p.max3DDepth = 1200;
    p.min2DArea = 100;
    p.pyramidLevel = 2;
    // Only the vector is set, not the named weight members. In the default, entry 7 is the 2-D
    // distance.
    p.vtFtWeights = weights;
    return p;
}

// A person-sized detection with the given image box and 3-D centroid.
inline std::shared_ptr<vyrDataPhysicalObject> person(const cv::Rect& box, cv::Point3f centroid = {0, 0, 3000},
                                                     float width = 500, float height = 1700, float depth = 300)
{
    // The 3-D data is filled in a local object first and then set as a whole.
    auto object = std::make_shared<vyrDataPhysicalObject>();
    object->setBoundingBox2D(box);
    Information3D info;
    info.setWidth(width);
    info.setHeight(height);
    info.setDepth(depth);
    info.setCentroidPosition(centroid);
    object->setInformation3D(info);
    object->setType("PERSON");
    return object;
}

inline std::shared_ptr<vyr::RGBImageInterface> colourImage(int cols = 640, int rows = 480,
                                                           cv::Scalar colour = cv::Scalar(40, 80, 120))
{
    // Every pixel has the same colour, so appearance cannot tell two boxes in one image apart.
    return std::make_shared<vyr::RGBImageInterface>(cv::Mat(rows, cols, CV_8UC3, colour));
}

// How often `line` occurs in `text`.
inline int occurrences(const std::string& text, const std::string& line)
{
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches count: "aa" occurs
    // twice in "aaa".
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

inline QSharedPointer<vyrDataLinkedPhysicalObject> node(int id, const std::shared_ptr<vyrDataPhysicalObject>& object)
{
    // The caller chooses the id and must keep ids distinct where a test tells nodes apart by them.
    QSharedPointer<vyrDataLinkedPhysicalObject> n(new vyrDataLinkedPhysicalObject);
    n->id = id;
    n->physicalObject = object;
    return n;
}

} // namespace f2fTest
