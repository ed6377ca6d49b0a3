#pragma once

// Contour-based head detection: arcs of an object's silhouette contour that
// bend like a head (81 to 119 degrees over 150 mm either side) give circles,
// which are refined, merged, filtered (full head, solid body below) and
// scored by how completely the silhouette follows them. Works on the label
// map only. r is the object's millimetres per pixel.

#include "DepthObj.h"
#include "Geometry.h"
#include "TOMatrix.h"

#include <list>
#include <string>
#include <vector>

namespace contourHead {

void computeImageLength2(int mm, float q, int& half, int& length);
bool isGoodDistance(int h60, int l60, int h130, int l130, const Pos& p, const Pos& a, const Pos& b);
// Angle at p between pa and pb in whole degrees; -1 when a or b is p.
int computePointAngle(const Pos& p, const Pos& a, const Pos& b);
// Never holds: the bending is measured whichever side of the contour it
// opens to.
bool isOuterAngle(const Pos& p, const Pos& a, const Pos& b);
void computeMiddlePoint(const Pos& a, const Pos& b, Pos& out);
// Midpoint of the contour points d before and d after index j (closed contour).
void getPointCenter(int d, const std::vector<Pos>& border, int j, Pos& out);
// Circle of the arc [s, e): mean of the arc's point centres, radius the mean
// distance of the points from their centres in millimetres.
void getCenter(float r, float d, int s, int e, const std::vector<Pos>& border, HeadCenter& c);
// False when the contour is shorter than 2d points (or d is not positive).
bool computePointAngles(int d, const std::vector<Pos>& border, std::vector<int>& angles);
void computeHeadCenters(float r, float d, const std::vector<Pos>& border, const std::vector<int>& angles,
                        std::list<HeadCenter>& candidates);
// Re-centres on the contour points 40 to 195 mm away; unchanged when there are none.
void recomputeHeadCenter(float r, const std::vector<Pos>& border, HeadCenter& c);
// Radius: mean distance of the points from c.pos, in millimetres.
void recomputeRadius(float r, const std::vector<Pos>& points, HeadCenter& c);
bool isCloseHeadCenter(float r, const HeadCenter& a, const HeadCenter& b);
// Weighted by point count: position, point count and radius; the rest reset.
void mergeHeadCenters(const HeadCenter& x, const HeadCenter& y, HeadCenter& out);
void mergeHeadCenters(float r, std::list<HeadCenter>& candidates);
void computePos(const Pos& centre, int dist, int k, Pos& out);
bool isInsidePoint(const TOMatrix<int>& labelMap, int label, const Pos& p);
bool isFullHead(float r, const TOMatrix<int>& labelMap, int label, const HeadCenter& c);
void removeOuterHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates);
bool isHeadCenterWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label, const HeadCenter& c);
void removeHeadCentersWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label,
                                       std::list<HeadCenter>& candidates);
// The border point of the label on the segment from i to o nearest to e,
// with its squared distance; false when the segment crosses no border.
bool findClosestPoint(const TOMatrix<int>& labelMap, int label, const Pos& e, const Pos& i, const Pos& o, int& dist2,
                      Pos& p);
// Whether the segment from i to o crosses the label's border, dist2 the
// squared distance from e of the crossing nearest to it.
bool hasClosestBorderpoints(const TOMatrix<int>& labelMap, int label, const Pos& e, const Pos& i, const Pos& o,
                            int& dist2);
// Direction k of the circle of b pixels around pos: true when the silhouette
// crosses the ring between inner and outer, dist2 the squared distance of
// that crossing from the circle point.
bool isGoodDirection(int k, const TOMatrix<int>& labelMap, int label, const Pos& pos, float b, float inner,
                     float outer, int& dist2);
void constructHeadCenter(float r, const TOMatrix<int>& labelMap, int label, HeadCenter& c);
bool isValidHeadCenter(const HeadCenter& c);
float computeCircleScore(int coverCount);
void constructHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates);

// The candidate with the highest coverCount, of equal coverCounts the one of
// smaller variance, the earlier on full ties. The list must not be empty.
void selectSingleHeadCenter(const std::list<HeadCenter>& candidates, HeadCenter& out);
// The highest coverCount, respectively the smallest variance, the earliest
// on ties. The list must not be empty.
void selectHighestCoverCount(const std::list<HeadCenter>& candidates, HeadCenter& out);
void selectSmallestVariance(const std::list<HeadCenter>& candidates, HeadCenter& out);

// Fills `candidates` from the object's contour and sets the head centre's
// score to 0. Nothing happens to `candidates` for a contour too short for
// the bending measure or a box without width.
void detectPossibleHeadPositions(const TOMatrix<int>& labelMap, DepthObj& obj, std::list<HeadCenter>& candidates);

// ---- the incremental arc search and the depth tests of flat candidates
// (not used by the detection)

// Bending 81 to 119 degrees at index i with its neighbours prev and next,
// which pass the distance test.
bool isGoodPoint(int i, int prev, int next, int h60, int l60, int h130, int l130, const std::vector<Pos>& border,
                 const TOMatrix<int>& labelMap, int label);
bool isGoodAngle(int i, const std::vector<int>& angles);
// The next arc start from `index` on, stepping d contour points; false at
// the end of the contour (or for a contour shorter than 2d).
bool findStartingHeadPoint(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj, int& index);
// Grows the arc from `start` while the bending holds; its circle is appended
// when its radius is 60 to 130 mm. `end` is the first index past the arc.
void findHeadCenter(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj, int start,
                    std::list<HeadCenter>& candidates, int& end);
// Arcs one after the other along the contour; stops when the next start
// would not lie past the last arc.
void computeHeadCenters(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj,
                        std::list<HeadCenter>& candidates);

// A candidate whose radius reaches the body centre.
bool isTooClose(const Pos& centre, const Pos& pos, float r, float radius);
// Largest (std::greater) or smallest (std::less) depth of the labelled
// pixels of the segment a-b; -1 when there is none.
template <class Compare>
int getDepthPred(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label, const Pos& a, const Pos& b);
// p when it carries the label, else the labelled pixel of the segment s-e
// nearest to p; false when there is none.
bool findClosestPoint(const TOMatrix<int>& labelMap, int label, const Pos& p, const Pos& s, const Pos& e, Pos& out);
// The object's pixel nearest to the probe on the segment from pos to it.
bool findIntersection(const TOMatrix<int>& labelMap, int label, const Pos& pos, const Pos& probe, Pos& out);
// Across the head (perpendicular to the direction of the body centre) the
// depth must rise from the middle to both sides.
bool isSatisfiedHeadDepthHorizontalConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                              const DepthObj& obj, const HeadCenter& c);
// Beyond the head, away from the body centre, the depth must rise.
bool isSatisfiedHeadDepthVerticalConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                            const DepthObj& obj, const HeadCenter& c);
bool isSatisfiedHeadDepthConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                    const DepthObj& obj, const HeadCenter& c);
void removeFlatHeadCenters(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           const DepthObj& obj, std::list<HeadCenter>& candidates);
// Smallest depth (zeros included) in column x over rows y0 ... y1 inside the
// map; -1 when there is none.
void findMinimumDepthByY(const TOMatrix<int>& depthMap, int x, int y0, int y1, int& out);
// Smallest depth along the line over the columns strictly between p1 and p2
// (the last one before p2's side left out); -1 when there is none.
void findMinimumDepthByX(const TOMatrix<int>& depthMap, const Geometry::Line& line, const Pos& p1, const Pos& p2,
                         int& out);
// Farther from the body centre than 10 head radii or nearer than 2.
bool isHeadCenterDistanceUnsuitable(float r, int cx, int cy, const HeadCenter& c);
void removeUnsuitableDistanceHeadCenters(float r, int cx, int cy, std::list<HeadCenter>& candidates);
// Intersection of the lines through a and b perpendicular to pa and pb;
// (-1, -1) when they are parallel, after writing them to standard output
// (and the library's console pause).
void getPointCenterEdge(const Pos& p, const Pos& a, const Pos& b, Pos& out);
// The midpoint of a and b lies on the object.
bool isOuterEdge(const Pos& a, const Pos& b, const TOMatrix<int>& labelMap, int label);
// Debug files; false when the file cannot be written.
bool saveBorder(const std::vector<Pos>& border, int leftIdx, int rightIdx, int centerIdx,
                const std::string& fileName);
bool saveAngles(const std::string& fileName, const std::vector<int>& angles);

} // namespace contourHead
