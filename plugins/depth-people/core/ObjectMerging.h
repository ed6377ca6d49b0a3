#pragma once

// Joins the fragments segmentation cuts a body into (an arm in front of the
// torso, a head over a table edge): objects close in depth and in the image
// merge while their union stays within 2100 x 1800 mm. Objects taller than
// 1400 mm never merge.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TDepthBgSub.h"
#include "TOMatrix.h"

#include <list>

namespace merging {

bool isNormalSizeObj(const DepthObj& obj);
bool isTooBigTotalSize(const DepthObj& a, const DepthObj& b);
// Mean depths within 500 mm (objects without pixels are never close).
bool areMeanDepthsClose(const DepthObj& a, const DepthObj& b);
bool isCloseObj(const CalibrationParameter& cal, const DepthObj& a, const DepthObj& b);
bool isHorizontallyTooFar(int reach, const DepthObj& a, const DepthObj& b);
bool hasSmallIntersection(const Rect& a, const Rect& b);
bool isVerticallyClose(int reach, const DepthObj& a, const DepthObj& b);
bool isBigObj(const CalibrationParameter& cal, const DepthObj& obj);
// The merging's test of a pair: b may join a when b is not full size, their
// union stays within one person's size and `close` holds for the two.
template <class Close>
bool isJoinable(const DepthObj& a, const DepthObj& b, Close close)
{
    return !isNormalSizeObj(b) && !isTooBigTotalSize(a, b) && close(a, b);
}

void mergeRect(const Rect& a, const Rect& b, Rect& out);
void mergeBorder(const CalibrationParameter& cal, const DepthObj& from, DepthObj& to);
// b's pixels, their sums and boxes added to a (a's identifier, border and
// person flag unchanged).
void addPixelsOf(const CalibrationParameter& cal, const DepthObj& b, DepthObj& a);
// Merges b into a; b's pixels take a's identifier in the label map.
void mergeObjs(const CalibrationParameter& cal, DepthObj& a, DepthObj& b, TOMatrix<int>& labelMap);

// Merges into `a` every object from `from` on that is close to it (a grows
// as it goes); merged objects leave the list.
void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>::iterator a,
                    std::list<DepthObj>::iterator from, std::list<DepthObj>& objs);
void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>& objs);

// ---- pieces of one body parted by what hides or was stripped from it

using DepthBackground = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

// Pieces of one body can lie farther apart in the image than merging
// reaches: a lying body cut at the waist by a chair leg in front of it, a
// seated person's lower legs once the thighs resting on the seat were taken
// out as too near the learnt seat. What lies between such pieces is in front
// of them (the thing that hides the body) or in front of the learnt room (the
// stripped part of the body); between two people the room is seen behind
// them. A line (row or column) bridges a and b when, walking along it, a
// pixel of one is followed by a pixel of the other after a gap of at most
// 300 mm in pixels, the two facing pixels lie less than 300 mm apart in depth
// and every pixel of the gap belongs to no other object of `objs` and, when
// it has a depth, is nearer than both facing pixels or is foreground
// (`foreground`: 1) nearer than the learnt background.
int countBridgedLines(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                      const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs,
                      const DepthObj& a, const DepthObj& b);
// a and b are pieces of one body: neither is full size, their union stays
// within one person's size, their mean depths lie within 500 mm and lines
// of at least 20 mm in pixels (3 lines at least) bridge them: a knee's
// contact is enough.
bool isBridgedPiece(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                    const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs,
                    const DepthObj& a, const DepthObj& b);
// Lines that bridge a and b across pixels without a reading or in front of
// both facing pixels only (what the depth map alone tells; no learnt room).
int countTouchingLines(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const std::list<DepthObj>& objs, const DepthObj& a, const DepthObj& b);
// The piece touches the body in 3-D: the piece is not full size, their union
// stays within one person's size and lines of at least 20 mm in pixels (3
// lines at least) bridge them (countTouchingLines). Their depths are
// compared where they meet (each line's facing pixels less than 300 mm
// apart), not by their means: a leg parted from the hip by its depth step
// has its mean depth far from the body's.
bool isTouchingPiece(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                     const std::list<DepthObj>& objs, const DepthObj& body, const DepthObj& piece);
// Merges the pieces of one body that close-object merging left apart, with
// the same walk over the list (each object absorbs the later ones bridged to
// it).
void mergeBridgedObjs(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                      const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, std::list<DepthObj>& objs);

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
