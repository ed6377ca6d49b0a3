#pragma once

// Contour-based head detection: arcs of an object's silhouette contour that
// bend like a head (81 to 119 degrees over 150 mm either side) give circles,
// which are refined, merged, filtered (full head, solid body below) and
// scored by how completely the silhouette follows them. Works on the label
// map only. r is the object's millimetres per pixel.

#include "DepthObj.h"
#include "TOMatrix.h"

#include <list>
#include <vector>

namespace contourHead {

void computeImageLength2(int mm, float q, int& half, int& length);
bool isGoodDistance(int h60, int l60, int h130, int l130, const Pos& p, const Pos& a, const Pos& b);
// Angle at p between pa and pb in whole degrees; -1 when a or b is p.
int computePointAngle(const Pos& p, const Pos& a, const Pos& b);
// False when the contour is shorter than 2d points (or d is not positive).
bool computePointAngles(int d, const std::vector<Pos>& border, std::vector<int>& angles);
void computeHeadCenters(float r, float d, const std::vector<Pos>& border, const std::vector<int>& angles,
                        std::list<HeadCenter>& candidates);
// Re-centres on the contour points 40 to 195 mm away; unchanged when there are none.
void recomputeHeadCenter(float r, const std::vector<Pos>& border, HeadCenter& c);
bool isCloseHeadCenter(float r, const HeadCenter& a, const HeadCenter& b);
void mergeHeadCenters(float r, std::list<HeadCenter>& candidates);
void computePos(const Pos& centre, int dist, int k, Pos& out);
bool isFullHead(float r, const TOMatrix<int>& labelMap, int label, const HeadCenter& c);
void removeOuterHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates);
bool isHeadCenterWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label, const HeadCenter& c);
void removeHeadCentersWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label,
                                       std::list<HeadCenter>& candidates);
void constructHeadCenter(float r, const TOMatrix<int>& labelMap, int label, HeadCenter& c);
bool isValidHeadCenter(const HeadCenter& c);
float computeCircleScore(int coverCount);
void constructHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates);

// The candidate with the highest coverCount, of equal coverCounts the one of
// smaller variance, the earlier on full ties. The list must not be empty.
void selectSingleHeadCenter(const std::list<HeadCenter>& candidates, HeadCenter& out);

// Fills `candidates` from the object's contour and sets the head centre's
// score to 0. Nothing happens to `candidates` for a contour too short for
// the bending measure or a box without width.
void detectPossibleHeadPositions(const TOMatrix<int>& labelMap, DepthObj& obj, std::list<HeadCenter>& candidates);

} // namespace contourHead
