#pragma once

// Head search on depth samples: seeds on a grid over the top of an object,
// seeds that do not stand out in depth dropped, a pattern search from every
// other seed towards the position whose probe rings fit a head best; the
// fitting positions become the object's head candidates. Probes are taken
// only inside the maps.

#include "DepthObj.h"
#include "Evaluator.h"
#include "Sample.h"

#include <list>
#include <vector>

namespace headSearch {

// Sine and cosine of direction k (k x 11 degrees, pi taken as 3.14), k = 0 ... 31.
float directionSin(int k);
float directionCos(int k);

// Probe at distance d in direction k (k x 11 degrees, rows growing down);
// true when it lies inside `map`. `out` is written in every case.
bool computePixCoOrdinate(const TOMatrix<int>& map, const Pos& pos, int d, int k, Pos& out);

void getStartingPoint(const DepthObj& obj, Pos& start);
void getGridFgPixels(const Pos& start, int colFrom, int colTo, int rowFrom, int rowTo, int step, int label,
                     const TOMatrix<int>& labelMap, std::list<Pos>& seeds);
// A seed stands out when three of eight directions at distance d see no
// depth or a surface more than 200 mm behind it (a seed without depth does).
bool isConvexPoint(const Pos& pos, int d, const TOMatrix<int>& depthMap);
void removeBadPoints(int radius, const TOMatrix<int>& depthMap, std::list<Pos>& seeds);

void computeOuterCoverageVector(const TOMatrix<int>& depthMap, const Pos& pos, int radius, std::vector<int>& values);
void computeOuterCoverage(const TOMatrix<int>& depthMap, const Pos& pos, int radius, int& nOuter);
void computeInnerCoverage(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos,
                          int innerRadius, int& nInner);
void evaluatePixelDepth(int label, const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                        int innerRadius, const Pos& pos, int& nOuter, int& nInner);
float evaluateSample(int label, const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                     int innerRadius, const Pos& pos);

void initEvaluator(int label, const TOMatrix<int>& labelMap, int radius, int innerRadius,
                   const TOMatrix<int>& depthMap, Evaluator& evaluator);
// One compass search from `start` (steps from radius / 2 down to a pixel, at
// most 50 rounds).
void getBestSamplePatternSearch(const Pos& start, int radius, const patternSearch::GenericEvaluator& evaluator,
                                optimizationCommon::Sample& best);

// Strictly inside the box.
bool isGoodHeadPos(const Pos& p, const Rect& box);
bool isClosePos(const Pos& a, const Pos& b);
void mergeCloseHeadCenters(std::list<HeadCenter>& candidates);

// Searches from every seed; candidates of cost up to 0.282 strictly inside
// the box are kept with score (1 - cost) x weight; the best becomes the
// object's head centre.
void getHeadCenterPatternSearch(const std::list<Pos>& seeds, int radius, int innerRadius,
                                const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                                float weight, DepthObj& obj);

// The seeds of an object as the person classification lays them: 100 mm grid
// over 20 columns and 15 rows from the top of the box, filtered; radius and
// innerRadius are 150 mm and 60 mm in pixels at the object's depth.
void getHeadSeeds(const DepthObj& obj, float fy, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                  std::list<Pos>& seeds, int& radius, int& innerRadius);

} // namespace headSearch
