#pragma once

#include <opencv2/core/types.hpp>

// One body point seen in the image and in 3-D. An image position of
// (-1, -1) means that the point was not found.
struct Position2d3d
{
    cv::Point pos2d = cv::Point(-1, -1);
    cv::Point3f pos3d = cv::Point3f(0.0f, 0.0f, 0.0f);
};
