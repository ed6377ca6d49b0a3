#pragma once

// Upper-body skeleton of an object whose head is known: a body plane fitted
// to depth samples on the torso (least squares, a deterministic random-subset
// search and an inlier refit), then two hypotheses built from the head and
// the plane, a large view (both shoulders on the plane either side of a neck
// point) and a side view (the one shoulder on the side the head is turned
// to); the better one is kept and every shoulder gets its visibility state.
//
// Image positions are pixels, 3-D points camera millimetres (x right, y down,
// z away). Pixel to camera and back use the integer parts of the intrinsics
// in integer arithmetic. Search windows are clipped to a 640 x 480 frame.

#include "CalibrationParameter.h"
#include "CgalForward.h"
#include "DepthObj.h"
#include "HeadClassifier.h"
#include "Skeleton.h"
#include "SkeletonModel.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <list>
#include <vector>

namespace shoulders {

// The skeleton record keeps the plane as four numbers.
Plane_3 toPlane(const skeleton::BodyPlane& p);
skeleton::BodyPlane toBodyPlane(const Plane_3& p);

// Camera point of pixel (col, line) at depth z; (0, 0, z) with a zero focal
// length.
void backProject(const CalibrationParameter& calibration, int col, int line, int z, Geometry::Pos3D& out);
// Pixel of a camera point (coordinates truncated first); false, and (-1, -1),
// when the depth truncates to 0.
bool project(const CalibrationParameter& calibration, double x, double y, double z, int& col, int& line);

// Entry point. The skeleton's head becomes `head`. Without a body plane (fewer
// than three torso samples) nothing else of the skeleton changes and `type` is
// not written; otherwise the better of the large and side views is kept
// (`type` LargeView or SideView) and the shoulders' joint states are set.
void constructShoulders(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                        const TOMatrix<int>& labelMap, DepthObj& obj, const Line_2& axis,
                        const skeleton::SkeletonModel& model, const skeleton::Position& head,
                        HeadClassifier::HeadType& type, skeleton::Skeleton& skel);

// Body plane ----------------------------------------------------------------

// False, and `plane` unchanged, with fewer than three torso samples. The axis
// is not used.
bool findBodyPlane(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                   const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& axis,
                   const std::list<Pos>& bodyTemplate, const skeleton::Position& head, Plane_3& plane);
// The torso template (millimetres, +y toward the body) placed below the head:
// turned toward the object's mean position, scaled to the head's depth and
// the body's inclination; repeated consecutive positions appear once.
void computeBodySamplingPos(const CalibrationParameter& calibration, const DepthObj& obj,
                            const skeleton::Position& head, const std::list<Pos>& bodyTemplate,
                            std::list<Pos>& positions);
// Pixels per millimetre at the head's depth, reduced by the body's inclination
// in depth. A head without depth gives 0; a head on the body's point gives the
// plain pixel scale.
void computeScale(const CalibrationParameter& calibration, const Geometry::Pos3D& objectPos,
                  const Geometry::Pos3D& headPos, float& scale);
// Camera points of the positions that lie on the object (label), in order.
void getSamples(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap, int label,
                const TOMatrix<int>& labelMap, const std::list<Pos>& positions, std::vector<Point_3>& points);
// Least-squares plane of all points, replaced by the best of three random
// subsets' planes when one has more points within 10 mm, then refitted to
// its inliers. At least three points. The drawing restarts on every call.
void getBodyPlane(const std::vector<Point_3>& points, Plane_3& plane);
// Share of the points within 10 mm (truncated squared distance below 100).
void computePlaneQuality(const std::vector<Point_3>& points, const Plane_3& plane, float& quality);
// Least-squares plane of the points within 10 mm (truncated squared distance
// up to 99); fewer than three such points leave the plane as it is.
void adjustPlane(const std::vector<Point_3>& points, Plane_3& plane);
// Least-squares plane fit of the kernel, with its own symmetric eigen solver.
void fitPlane(const std::vector<Point_3>& points, Plane_3& plane);
// Index in 0 ... n - 1 from the minimal-standard generator state `x`
// (advanced in place), as a uniform integer distribution draws it.
int drawIndex(long long& x, int n);

// Large view ------------------------------------------------------------------

// findShoulderPos, then refineShoulderPos, whose result it returns.
bool constructLargeViewSkeleton(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                                const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& axis,
                                const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel);
// Facing from the head's side of the plane, the neck point on the plane below
// the head, and both shoulders half a shoulder width either side of it.
void findShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                     const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::SkeletonModel& model,
                     skeleton::Skeleton& skel);
// Front facing when the projected head lies behind the head.
void setDirection(const Point_3& projectedHead, skeleton::Skeleton& skel);
void constructShoulderPos(const CalibrationParameter& calibration, const Point_3& neck, const Vector_3& v,
                          skeleton::Position& first, skeleton::Position& second);
// out = neck + v, with its pixel.
void constructLeftShoulder(const CalibrationParameter& calibration, const Point_3& neck, const Vector_3& v,
                           skeleton::Position& out);
// Both shoulders searched near their constructed positions (both always run);
// score is the mean of the two, the result true when both found one.
bool refineShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::SkeletonModel& model,
                       float& score, skeleton::Skeleton& skel);
bool refineSingleShoulderPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                             const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::SkeletonModel& model,
                             const skeleton::Position& head, const Plane_3& plane, float& score,
                             skeleton::Position& shoulder);

// Shoulder search -------------------------------------------------------------

// Square of `length` millimetres at `depth` around centre, clipped to the
// frame; a depth of 0 or less gives a window of side 1.
void constructRect(const CalibrationParameter& calibration, int depth, Pos centre, int length, Rect& rect);
// Best-scoring pixel of the window, its last column and row excluded; score
// stays 0 and best unchanged when no pixel scores above 0.
void findShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>& labelMap, const DepthObj& obj, const Rect& rect,
                  const skeleton::Position& head, const skeleton::SkeletonModel& model, const Plane_3& plane,
                  skeleton::Position& best, float& score);
// -1 off the object or more than 150 mm behind the plane; otherwise the mean
// of the head-distance score and the plane score.
void computeSideShoulderScore(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                              const TOMatrix<int>& labelMap, const DepthObj& obj, const Plane_3& plane,
                              const skeleton::Position& head, int col, int line, skeleton::Position& candidate,
                              const skeleton::SkeletonModel& model, float& score);
void computeHeadShoulderDistScore(Geometry::Pos3D head, Geometry::Pos3D shoulder, int expected, int tolerance,
                                  float& score);
void computeShoulderBodyPlaneScore(Geometry::Pos3D point, const Plane_3& plane, float& score);

// Side view -------------------------------------------------------------------

// Side view with the one shoulder on the side the head is turned to; the
// other shoulder keeps its value.
void constructSideViewSkeleton(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& axis,
                               const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel);
// Head turned left when it lies left of the body axis at its row (a
// horizontal axis counts as turned right).
void setLeftRight(const Line_2& axis, Pos head, skeleton::Skeleton& skel);
void constructSideShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                           const TOMatrix<int>& labelMap, const DepthObj& obj, const Line_2& axis,
                           const skeleton::SkeletonModel& model, float& score, skeleton::Skeleton& skel);
// Window around the point 250 mm from the head toward the body, taken 200 mm
// nearer the camera.
void constructSideViewSearchingRect(const CalibrationParameter& calibration, const DepthObj& obj, int length,
                                    const Geometry::Pos3D& head, Rect& rect);
void findSideShoulder(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                      const TOMatrix<int>& labelMap, const DepthObj& obj, const Rect& rect,
                      const skeleton::Position& head, const skeleton::SkeletonModel& model, const Plane_3& plane,
                      float& score, skeleton::Position& shoulder);
// The window's centre, 200 mm in front of the head.
void constructDefaultPos(const CalibrationParameter& calibration, const Rect& rect, const skeleton::Position& head,
                         skeleton::Position& out);

// Joint states ----------------------------------------------------------------

// Shoulders only: 3 unset or outside the map, 2 off the object, 1 more than
// 50 mm behind the measured depth, else 0.
void setJointState(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                   skeleton::Skeleton& skel);
void setSingleJointState(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                         skeleton::Position& joint);

// Further helpers ---------------------------------------------------------------

// Window `length` millimetres wide centred 200 mm down the body axis from the
// head.
void constructSearchingRect(const CalibrationParameter& calibration, const DepthObj& obj, const Line_2& axis,
                            int length, const skeleton::Skeleton& skel, Rect& rect);
// The head lies on or behind the plane, more than 50 and at most 300 mm from it.
bool isGoodHeadBodyPlaneRelation(const skeleton::Position& head, const Plane_3& plane);

} // namespace shoulders
