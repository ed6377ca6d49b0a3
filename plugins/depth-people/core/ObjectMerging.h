#pragma once

// Joins the fragments segmentation cuts a body into (an arm in front of the
// torso, a head over a table edge): objects close in depth and in the image
// merge while their union stays within 2100 x 1800 mm. Objects taller than
// 1400 mm never merge.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TOMatrix.h"

#include <list>

namespace merging {

bool isNormalSizeObj(const DepthObj& obj);
bool isTooBigTotalSize(const DepthObj& a, const DepthObj& b);
bool isCloseObj(const CalibrationParameter& cal, const DepthObj& a, const DepthObj& b);
bool isHorizontallyTooFar(int reach, const DepthObj& a, const DepthObj& b);
bool hasSmallIntersection(const Rect& a, const Rect& b);
bool isVerticallyClose(int reach, const DepthObj& a, const DepthObj& b);
bool isBigObj(const CalibrationParameter& cal, const DepthObj& obj);

void mergeRect(const Rect& a, const Rect& b, Rect& out);
void mergeBorder(const CalibrationParameter& cal, const DepthObj& from, DepthObj& to);
// Merges b into a; b's pixels take a's identifier in the label map.
void mergeObjs(const CalibrationParameter& cal, DepthObj& a, DepthObj& b, TOMatrix<int>& labelMap);

// Merges into `a` every object from `from` on that is close to it (a grows
// as it goes); merged objects leave the list.
void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>::iterator a,
                    std::list<DepthObj>::iterator from, std::list<DepthObj>& objs);
void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>& objs);

} // namespace merging
