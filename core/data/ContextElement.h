#pragma once

#include <opencv2/core/types.hpp>

#include <list>
#include <string>

// One element of the scene context: a zone of the floor, an object or a wall,
// in the room's world coordinates. Only the fields that the element's
// semantic and shape call for are filled; the others keep their initial
// values.
struct ContextElement
{
    std::string semantic;  // "zone", "object" or "wall"
    std::string name;
    double height = 0.0;
    std::string shape;     // "polygon", "circle" or "cube"
    double radius = 0.0;
    cv::Point3d center = cv::Point3d(0.0, 0.0, 0.0);
    std::list<cv::Point3d> points;     // polygon vertices, in file order
    int isClosed = 0;
    std::list<cv::Point3d> cubePoints; // cube vertices, in file order
    int cubeIsClosed = 0;

    // Writes the element to standard output, one property per line.
    void displayObject() const;
};
