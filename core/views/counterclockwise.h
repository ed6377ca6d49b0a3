#pragma once

#include <opencv2/core/types.hpp>

// Orders the points of the convex envelope around a pivot: a comes before b
// when its polar angle about the pivot is larger. Points on one ray from the
// pivot come farthest first. The pivot is the topmost point (smallest y), so
// every other point lies at an angle in [0, pi]; angles are compared exactly,
// with integer cross products, so that points on one ray always tie.
struct counterclockwise
{
    explicit counterclockwise(const cv::Point& pivot) : pivot(pivot) {}

    bool operator()(const cv::Point& a, const cv::Point& b) const;

    cv::Point pivot;
};

// True when the first point's y is smaller than the second's.
bool point2i_is_lower(const cv::Point& a, const cv::Point& b);
