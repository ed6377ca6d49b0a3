#pragma once

// Corrections of detected people with the room's ground plane {a, b, c, d}
// (a x + b y + c z + d = 0, camera millimetres).

#include "PhysicalObjs.h"
#include "SharedList.h"

#include <opencv2/core/types.hpp>

#include <list>
#include <vector>

class vyrAbstractDataCalibrationWithDepth;
class vyrDataPhysicalObject;

// Height of a point above the plane (millimetres, positive on the camera's
// side); 0 for a plane without four coefficients.
double heightAbovePlane(const std::vector<double>& plane, const cv::Point3f& p);

// A body's measures on the floor from its 3-D points: its highest point and
// that point's height above the plane, its horizontal extents across the
// view (width) and along it (depth). Single stray points at the outline are
// left out. False without points or plane. The points are read where an
// object stores them (vyrDataPhysicalObject::sharedVoxels).
struct BodyMeasure
{
    cv::Point3f highest;
    double height = 0, width = 0, depth = 0;
};
bool measureOnPlane(const std::vector<double>& plane, const PointList<cv::Point3f>& points, BodyMeasure& out);

// Position (object and 3-D information): the centroid dropped onto the
// plane. With the object's 3-D points: its highest point, height, width and
// depth as measureOnPlane gives them, and its 3-D box the box on the floor
// from the position to the position + (width, depth, height), as the
// mobile-object files hold people. Without points: the height is the
// distance of the object's highest point from the plane.
void adjustSingleHeight(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                        vyrDataPhysicalObject& object);
void adjustHeightFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                      PhysicalObjs& objects);
// Position only.
void adjustBoundingBox3dFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                             vyrDataPhysicalObject& object);
