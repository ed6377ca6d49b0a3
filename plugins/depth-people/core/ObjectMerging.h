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

// ---- tests of the module that the per-frame merging does not use

// Pair test: the two positions lie in x's and y's regions (either way round)
// at depths less than 200 mm apart.
bool isCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& x,
                        const DepthObj& y, Pos p1, Pos p2);
// The pair 3 pixels left and right of p (none within 3 pixels of the left or
// right edge of a map `width` wide), and the pair above and below it.
bool isHorizontalCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int width,
                                  const DepthObj& x, const DepthObj& y, Pos p);
bool isVerticalCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int height,
                                const DepthObj& x, const DepthObj& y, Pos p);
// Position test: the horizontal pair, else the vertical one.
bool isCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int width, int height,
                        const DepthObj& x, const DepthObj& y, Pos p);
// Contour points of `scanned` that pass the position test with `other`.
void computeCloseBorderPixelCount(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap,
                                  const DepthObj& scanned, const DepthObj& other, int& count);
// More than 200 mm of shared border, counted on the object with the shorter
// contour (a when both are as long) and converted with a's millimetres per
// pixel; false when a's image box has no width.
bool isCloseBorder(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& a,
                   const DepthObj& b);
// The standard areas of both objects add up to more than 15000.
bool isTooBigTotalArea(const DepthObj& a, const DepthObj& b);
bool isTotalTooBig(const DepthObj& a, const DepthObj& b);

} // namespace merging
