#pragma once

// Frame-to-frame motion of tracked objects (centroid, head, top of the box),
// a fall classification from head and centroid speeds with the background
// just below them, and a test whether the head is about to touch the learnt
// background. Times are the objects' timestamps in milliseconds, positions
// millimetres (y down), speeds millimetres per second. A step over no time
// (equal or decreasing timestamps) changes nothing and returns false.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "Geometry.h"
#include "TDepthBgSub.h"
#include "TOMatrix.h"

#include <list>

namespace ObjMotion {

using Background = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

// motionState: more than 1 % of the object's pixels are not background in
// `mask`.
void updateMotionProperty(const TOMatrix<int>& mask, DepthObj& obj);
void updateMotionProperty(const TOMatrix<int>& mask, std::list<DepthObj>& objs);

bool computeMotion(const Motion& previous, std::uint64_t t0, std::uint64_t t1, const Geometry::Pos3D& p0,
                   const Geometry::Pos3D& p1, Motion& out);
bool computeYtopMotion(const DepthObj& prev, DepthObj& cur);
bool computeCentroidMotion(const DepthObj& prev, DepthObj& cur);
bool computeHeadMotion(const DepthObj& prev, DepthObj& cur);
bool isAbnormalChangeVerticalCentroidPosition(const DepthObj& prev, const DepthObj& cur, float& dy);
bool isAbnormalChangeVerticalHeadPosition(const DepthObj& prev, const DepthObj& cur);

// Newest first; a downward spike in the middle of the three newest entries
// is smoothed away.
void insertTimePos3D(const Geometry::Pos3D& p, std::uint64_t time, std::list<TimePos3D>& history);
void removeOldHeadPos(std::list<TimePos3D>& history);
bool computeSpeed(std::uint64_t t0, std::uint64_t t1, const Geometry::Pos3D& p0, const Geometry::Pos3D& p1,
                  Geometry::Pos3D& speed);
bool computeSpeed(const std::list<TimePos3D>& history, Geometry::Pos3D& speed);
// Speed since the newest entry more than 300 mm above p; true when it is
// not moving down faster than 10 mm/s.
bool computeHeadSpeed(const Geometry::Pos3D& p, std::uint64_t time, const std::list<TimePos3D>& history,
                      Geometry::Pos3D& speed);

void checkFalling(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                  const TOMatrix<int>& depthMap, const DepthObj& prev, DepthObj& cur);
void classify(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
              const TOMatrix<int>& depthMap, DepthObj& obj);
bool isUndefinedCentroidState(DepthObj& obj);
bool isFallingCentroid(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                       const TOMatrix<int>& depthMap, const DepthObj& obj);
bool isFallingHead(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                   const TOMatrix<int>& depthMap, const DepthObj& obj);
bool isCentroidCloseToBg(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                         const TOMatrix<int>& depthMap, const DepthObj& obj);
bool isHeadCloseToBg(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                     const TOMatrix<int>& depthMap, const DepthObj& obj);
void findClosePointsBelowCentroid(const CalibrationParameter& cal, Pos from, const Geometry::Pos3D& centroid,
                                  int lastRow, std::list<Geometry::CoOrdinate2D>& points);
void findClosePointsBelowHead(const CalibrationParameter& cal, const HeadCenter& head, int lastRow,
                              std::list<Geometry::CoOrdinate2D>& points);
bool hasPointWithSimilarDepth(const std::list<Geometry::CoOrdinate2D>& points, const Background& bg,
                              const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int label, int depth);

// The start of a potential fall: the current angle, the head and the
// farthest lower contour point become the object's falling description.
// False, with the object unchanged, when no such point is found.
bool setupStartingFallingState(const CalibrationParameter& cal, const TOMatrix<int>& labelMap,
                               const TOMatrix<int>& depthMap, DepthObj& obj);
// Among the contour points not above the mean row, the one farthest from the
// mean position (the first on ties) with its camera-space point and its
// distance from the head centre. False, with `desc` unchanged, when the
// contour holds no such point at a positive distance inside the depth map.
bool findStartingFarthestPoint(const CalibrationParameter& cal, const TOMatrix<int>& labelMap,
                               const TOMatrix<int>& depthMap, const DepthObj& obj, FallingDescription& desc);
// Mean camera-space point of the contour points on the far side of the
// centroid from the head. False, with `out` unchanged, without head
// candidates or such points.
bool computeBaseCentroid(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const DepthObj& obj,
                         Geometry::Pos3D& out);
bool isBasePoint(const Geometry::Pos3D& q, const Geometry::Pos3D& centroid, const Geometry::Pos3D& head);
bool isBaseChange(const Geometry::Pos3D& a, const Geometry::Pos3D& b);
bool isBaseChange(const Pos& a, const Pos& b);

bool isCollidingPos(const CalibrationParameter& cal, const Geometry::Pos3D& p, const Background& bg);
bool isCollidingPosition(const CalibrationParameter& cal, const Background& bg, const Geometry::Pos3D& p,
                         const DepthObj& obj);
// Probes at 1.2 head radii (the radius in millimetres taken as pixels) in
// eight directions around the head centre's pixel: true when one sees a
// background less than 300 mm behind the head. p is not read.
bool isCollidingPositionNew(const CalibrationParameter& cal, const Background& bg, const Geometry::Pos3D& p,
                            const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& obj);
// From the midpoint of `from` and `to` back to `from`: true at a pixel of
// another region whose background lies more than 30 mm behind `depth`.
bool isCollidingPoint(const CalibrationParameter& cal, const Pos& from, const Pos& to, const Background& bg,
                      const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int depth, const DepthObj& obj);
void checkCollision(const CalibrationParameter& cal, const Background& bg, const DepthObj& prev, DepthObj& cur);
// At the head position predicted dt milliseconds after the object's time;
// nothing without head candidates.
void checkCollision(const CalibrationParameter& cal, const Background& bg, std::uint64_t dt, DepthObj& obj);
void checkCollisionNew(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                       const TOMatrix<int>& depthMap, DepthObj& obj);
bool checkCollidingMotion(const DepthObj& prev, const DepthObj& cur);
bool isSmallMotion(const Geometry::Pos3D& v, float threshold);

} // namespace ObjMotion
