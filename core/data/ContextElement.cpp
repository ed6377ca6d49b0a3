/*
 * Prints a scene element to standard output for inspection. The general properties come first,
 * then the shape string selects which geometry fields are printed, as only those are expected to
 * be filled. Polygons and cubes share one vertex printer.
 */
#include "ContextElement.h"

#include <iostream>

namespace {

// The closed flag is printed as its stored integer, and the vertices in list order.
void printVertices(int closed, const std::list<cv::Point3d>& vertices)
{
    std::cout << "isClosed: " << closed << std::endl;
    std::cout << "No. of Vertices: " << vertices.size() << std::endl;
    std::cout << "Vertices Coordinates:" << std::endl;
    for (const cv::Point3d& v : vertices)
        std::cout << "x: " << v.x << " y: " << v.y << " z: " << v.z << std::endl;
}

} // namespace

void ContextElement::displayObject() const
{
    std::cout << "Semantic: " << semantic << std::endl;
    std::cout << "Name: " << name << std::endl;
    std::cout << "Shape: " << shape << std::endl;
    std::cout << "Height: " << height << std::endl;
    // The comparison is exact and case-sensitive; other text, including an empty shape, ends in
    // the invalid-shape message.
    if (shape == "circle") {
        std::cout << "Radius: " << radius << std::endl;
        std::cout << "Center: "
                  << "x: " << center.x << " y: " << center.y << " z: " << center.z << std::endl;
    } else if (shape == "polygon") {
        printVertices(isClosed, points);
    } else if (shape == "cube") {
        printVertices(cubeIsClosed, cubePoints);
    } else {
        std::cout << "Invalid shape!" << std::endl;
        std::cout << std::endl;
    }
}
