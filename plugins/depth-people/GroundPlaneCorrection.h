#pragma once

// Corrections of detected people with the room's ground plane {a, b, c, d}
// (a x + b y + c z + d = 0, camera millimetres).

#include "PhysicalObjs.h"
#include "SharedList.h"

#include <opencv2/core/types.hpp>

#include <cmath>
#include <list>
#include <vector>

class vyrAbstractDataCalibrationWithDepth;
class vyrDataPhysicalObject;

// Height of a point above the plane (millimetres, positive on the camera's
// side); 0 for a plane without four coefficients.
double heightAbovePlane(const std::vector<double>& plane, const cv::Point3f& p);

// A body's measures on the floor from its 3-D points: its highest point and
// that point's height above the plane, and its horizontal extent along the
// view (depth). Single stray points at the outline are left out: the
// highest point is the highest with two of the body's points within 50 mm
// (the highest of all when none has), the extent leaves out 2 % of the
// points at either end. False
// without points or plane. The points are read where an object stores them
// (vyrDataPhysicalObject::sharedVoxels).
struct BodyMeasure
{
    cv::Point3f highest;
    double height = 0, depth = 0;
};
bool measureOnPlane(const std::vector<double>& plane, const PointList<cv::Point3f>& points, BodyMeasure& out);

// A depth camera sees only the front of a body, so the centroid of the
// points it sees lies nearer the camera than the body's vertical axis. The
// body model: a horizontal elliptic cross-section whose half-depth along the
// view is kBodyHalfDepth. Its visible half, sampled uniformly across the view
// (as the pixels sample it), lies on average pi/4 of the half-depth in front
// of the axis: the mean of b sqrt(1 - u^2) over u in [-1, 1]. The half-depth
// is that of the adult trunk, which carries most of the visible points: the
// chest, waist and buttock depths of published adult body surveys lie
// between about 210 and 260 mm, men and women alike, so about 240 mm deep.
// Head, neck and legs are slimmer, arms and clothes add surface in front;
// the trunk's figure stands for the whole body. Millimetres.
constexpr double kBodyHalfDepth = 120.0;
constexpr double kVisibleSurfaceOffset = M_PI / 4 * kBodyHalfDepth;

// The body's position on the floor: the centroid of its visible points
// dropped onto the plane, then moved away from the camera along the
// horizontal viewing direction by kVisibleSurfaceOffset. Without a plane of
// four coefficients, the centroid itself; right under the camera, the
// dropped centroid.
cv::Point3d bodyPositionOnPlane(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                                const cv::Point3d& centroid);

// Position (object and 3-D information): the body's position on the
// plane (bodyPositionOnPlane); the 3-D information's centroid stays the
// centroid of the visible points. With the object's 3-D points: its highest
// point, height and depth as measureOnPlane gives them; the width stays the
// one the object came with, its image box's width at its mean depth, which
// does not shrink to a body's thickness when the person is seen in profile.
// Its 3-D box is the box on the floor from the position to the position +
// (width, depth, height), as the mobile-object files hold people. Without
// points: the height is the distance of the object's highest point from the
// plane.
void adjustSingleHeight(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                        vyrDataPhysicalObject& object);
void adjustHeightFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                      PhysicalObjs& objects);
// Position only (bodyPositionOnPlane).
void adjustBoundingBox3dFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                             vyrDataPhysicalObject& object);
