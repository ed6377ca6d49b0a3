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

bool isBasePoint(const Geometry::Pos3D& q, const Geometry::Pos3D& centroid, const Geometry::Pos3D& head);
bool isBaseChange(const Geometry::Pos3D& a, const Geometry::Pos3D& b);
bool isBaseChange(const Pos& a, const Pos& b);

bool isCollidingPos(const CalibrationParameter& cal, const Geometry::Pos3D& p, const Background& bg);
bool isCollidingPosition(const CalibrationParameter& cal, const Background& bg, const Geometry::Pos3D& p,
                         const DepthObj& obj);
void checkCollision(const CalibrationParameter& cal, const Background& bg, const DepthObj& prev, DepthObj& cur);
bool checkCollidingMotion(const DepthObj& prev, const DepthObj& cur);
bool isSmallMotion(const Geometry::Pos3D& v, float threshold);

} // namespace ObjMotion
