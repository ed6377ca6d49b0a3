#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Robust fit of the floor plane to a depth map seen by a pinhole camera.
//
// The depth map is back-projected on a regular grid of pixels into camera
// millimetres (x right, y down, z forward). Random samples of three points
// propose planes; a plane is only a floor candidate when its normal lies
// within maxTilt degrees of the camera's up direction (-y) and the camera is
// above it. The candidate with the most supporting points wins (a point
// supports a plane within inlierDistance + depthNoise * z^2, z in metres,
// since the depth error of such cameras grows with the square of the
// distance); it is then refined by least squares over its supporting points,
// each weighted by the inverse of its depth variance and by a bisquare of its
// distance to the plane, so that the edges of walls and objects standing on
// the floor pull little.
struct GroundPlaneSettings
{
    double fx = 525.0, fy = 525.0, cx = 319.5, cy = 239.5;
    int sampleStep = 4;          // pixels between grid points, both ways
    double minDepth = 400.0;     // mm
    double maxDepth = 8000.0;    // mm
    int iterations = 400;
    double inlierDistance = 15.0; // mm
    double depthNoise = 4.0;      // mm per m^2
    double maxTilt = 75.0;        // degrees between the floor normal and -y
    int minInliers = 500;
    int refinements = 5;
    int seed = 12345;
};

struct GroundPlaneResult
{
    bool found = false;
    // a x + b y + c z + d = 0 with (a, b, c) a unit normal pointing to the
    // camera's side, so d > 0 is the camera's height above the floor (mm).
    std::vector<double> plane;
    std::vector<cv::Point3f> inliers;
};

// depth: 16-bit millimetres or 32-bit float metres; 0 means no measurement.
GroundPlaneResult fitGroundPlane(const cv::Mat& depth, const GroundPlaneSettings& settings);
