#pragma once

// Contour tracers and point tests over an object's label and depth maps:
// the border-point test of the head searches, an outer-contour tracer, a
// tracer of depth-contrast contours inside an object, extreme points
// (protrusions such as a head or a hand), a median smoothing of an object's
// depths, and the 3-D position of an image point estimated from a line
// fitted through the object. Every map read is checked against the map's
// size: positions outside a map count as off the object.
//
// A mark map has the label map's size: 0 no mark, 1 candidate point, 2
// already traced. The tracers size it (all 0) when it is not.

#include "CalibrationParameter.h"
#include "CgalForward.h"
#include "DepthObj.h"
#include "TOMatrix.h"

#include <list>
#include <vector>

namespace contours {

// True when (col, row) carries `label` and lies on the map's outer frame or
// has a 4-neighbour carrying another value.
bool isBorderPoint(const TOMatrix<int>& map, int label, int col, int row);

// Neighbour of p in direction k: 0 right, then clockwise on the screen (1
// lower right, 2 down, ... 7 upper right); any other k leaves `out` as it is.
void getPosFromDirection(Pos p, int k, Pos& out);

// ---- outer contour

// The object's outer contour into `border`, clockwise on the screen from its
// first outer point in raster order within its image box; every boundary
// pixel once, the start not repeated at the end. Empty when the box holds no
// outer point.
void getOuterContour(const TOMatrix<int>& labelMap, TOMatrix<int>& marks, DepthObj& obj);
bool findStartingOuterContourPoint(const TOMatrix<int>& labelMap, Rect box, int label, const TOMatrix<int>& marks,
                                   Pos& start);
// Carries the label and has between 1 and 6 of its 8 neighbours off it.
bool isOuterContourPoint(const TOMatrix<int>& labelMap, Pos p, int label);
// n lies outside the map or carries another label.
bool isOuterNeighbor(const TOMatrix<int>& labelMap, Pos n, Pos p, int label);
// Follows the label's boundary from `start` until a step repeats; `contour`
// ends with the start once more.
void traceContour(const TOMatrix<int>& labelMap, Pos start, int label, TOMatrix<int>& marks,
                  std::vector<Pos>& contour);
bool findNextOuterContourPoint(const TOMatrix<int>& labelMap, const std::vector<Pos>& contour, Pos cur, int label,
                               const TOMatrix<int>& marks, int dir, Pos& next, int& nextDir);
// The first neighbour carrying the label, trying dir + 1 ... dir + 7 and dir.
bool getNextObjNeighbor(const TOMatrix<int>& labelMap, int label, Pos cur, int dir, Pos& next, int& nextDir);
// next is already traced and the step cur -> next is already in the contour.
bool isStoppingCondition(const TOMatrix<int>& marks, const std::vector<Pos>& contour, Pos cur, Pos next);

// ---- depth-contrast contours

// Appends to the object's `contours` the chains of contrast points (pixels
// with some, not all, neighbours off the object or more than 50 mm deeper),
// each point less than 50 mm from the one before.
void getContours(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, TOMatrix<int>& marks, DepthObj& obj);
// Candidates (marked 1) in pixel order; the object's other pixels are marked 0.
void getContrastPoints(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const DepthPixList& pixels, int label, TOMatrix<int>& marks, std::list<Pos>& points);
bool isContrastPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos p, int label);
// n lies outside the maps, carries another label or is more than 50 mm
// deeper than `depth` (p's).
bool isContrastNeighbor(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos n, Pos p, int depth,
                        int label);
// Takes candidates off the front of the list up to the first still marked 1.
bool findStartingPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, TOMatrix<int>& marks,
                       std::list<Pos>& points, Pos& start);
void traceContour(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos start, int label,
                  TOMatrix<int>& marks, DepthPixList& contour);
bool findNextContourPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          const DepthPixList& contour, const DepthPix& cur, int label,
                          const TOMatrix<int>& marks, int dir, DepthPix& next, int& nextDir);
bool getNextContrastNeighbor(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                             const TOMatrix<int>& marks, const DepthPix& cur, int dir, DepthPix& next, int& nextDir);
// On the object, a candidate (mark 1) and less than 50 mm from cur's depth.
bool isGoodContourPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                        const TOMatrix<int>& marks, const DepthPix& cur, Pos n);
bool isStoppingCondition(const TOMatrix<int>& marks, const DepthPixList& contour, const DepthPix& cur,
                         const DepthPix& next);
// Clears the marks of the point (or every point) and its 8 neighbours.
void clearMarkMatrix(Pos p, TOMatrix<int>& marks);
void clearMarkMatrix(const DepthPixList& contour, TOMatrix<int>& marks);
// Leaves the contours as they are.
void mergeCloseContours(std::list<std::vector<DepthPix>>& contours);
// Removes the contours of fewer than minLength points.
void removeShortContours(float minLength, std::list<std::vector<DepthPix>>& contours);
// The object's contrast points in pixel order (`points` emptied first).
void findBorderPoints(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj& obj,
                      std::list<Pos>& points);

// ---- extreme points

// The points open in six consecutive of eight directions at 50 mm (in pixels
// at the depth of the first point); none when that point has no depth.
void findExtremePoints(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const std::list<Pos>& points, int label, std::list<Pos>& extremes);
bool isExtremePoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos p, int reach, int label);
// Six consecutive open flags of eight, around the circle.
bool isExtremePoint(const std::vector<bool>& open);
// flags[start ... start + 5] are all set.
bool isLongGoodSequence(int start, const std::vector<bool>& flags);
// The point `reach` away in direction dir is off the object or more than
// 100 mm deeper than p.
bool checkExtremeDirection(Pos p, int reach, int dir, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           int label);
// The point `reach` away in direction dir (0 down, then clockwise on the
// screen from below: 2 left, 4 up, 6 right; diagonals at reach / 1.414),
// clipped to the map; any other dir gives p.
void getDistantPos(const TOMatrix<int>& map, Pos p, int reach, int dir, Pos& out);

// ---- median smoothing

// Every pixel of the object in turn takes the median depth of its 3 x 3
// neighbours on the object, in the pixel list and in the depth map.
void smoothObj(const TOMatrix<int>& labelMap, TOMatrix<int>& depthMap, DepthObj& obj);
void getDepthValues(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int label, const Pos& p,
                    std::vector<int>& values);
// The element at index n / 2 in sorted order; 0 for no values.
int median(std::vector<int>& values);

// ---- 3-D position of an image point

// Points from the object's mean position toward pos with depth, outliers of
// a line fitted through their camera-space points dropped; pos takes the
// depth of the end point whose image position lies nearer to it. (0, 0, 0)
// when no end point has depth.
void getApproximatedPos3d(const CalibrationParameter& cal, const DepthObj& obj, Pos pos, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, Geometry::Pos3D& out);
// The mean position, then the points i / n of the way toward target (i < n)
// that have depth and differ from the step before.
void getNPointOnSegment(const DepthObj& obj, Pos target, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                        int n, std::list<Pos>& points);
void convert3D(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const std::list<Pos>& points,
               std::list<Point_3>& out);
// Least-squares line; points more than 100 mm from it are dropped and the
// line fitted again, unless fewer than two would remain. Fewer than two
// points leave both as they are.
void computeRegressionLine(std::list<Point_3>& points, Line_3& line);
void computePos3d(const CalibrationParameter& cal, const std::list<Point_3>& points, Pos pos,
                  Geometry::Pos3D& out);
void convertImgPosVectWorldPos3DVect(const CalibrationParameter& cal, const std::vector<Pos>& positions,
                                     const TOMatrix<int>& depthMap, std::vector<Geometry::Pos3D>& out);

} // namespace contours
