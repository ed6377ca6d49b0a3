#pragma once

// Head search on depth samples: seeds on a grid over the top of an object,
// seeds that do not stand out in depth dropped, a pattern search from every
// other seed towards the position whose probe rings fit a head best; the
// fitting positions become the object's head candidates. Probes are taken
// only inside the maps.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "Evaluator.h"
#include "HeadFeatureModels.h"
#include "Sample.h"

#include <iostream>
#include <list>
#include <vector>

class CIntImg;

namespace headSearch {

// Sine and cosine of direction k (k x 11 degrees, pi taken as 3.14), k = 0 ... 31.
float directionSin(int k);
float directionCos(int k);

// Probe at distance d in direction k (k x 11 degrees, rows growing down);
// true when it lies inside `map`. `out` is written in every case.
bool computePixCoOrdinate(const TOMatrix<int>& map, const Pos& pos, int d, int k, Pos& out);
// The probe as above and, when it lies inside the depth map, its depth.
bool computeDepthDirection(const TOMatrix<int>& depthMap, const Pos& pos, int d, int k, int& depth, Pos& probe);

void getStartingPoint(const DepthObj& obj, Pos& start);
void getGridFgPixels(const Pos& start, int colFrom, int colTo, int rowFrom, int rowTo, int step, int label,
                     const TOMatrix<int>& labelMap, std::list<Pos>& seeds);
// A seed stands out when three of eight directions at distance d see no
// depth or a surface more than 200 mm behind it (a seed without depth does).
bool isConvexPoint(const Pos& pos, int d, const TOMatrix<int>& depthMap);
// The seed test of removeBadPoints: isConvexPoint at distance d.
bool isGoodPoint(int d, const TOMatrix<int>& depthMap, const Pos& seed);
void removeBadPoints(int radius, const TOMatrix<int>& depthMap, std::list<Pos>& seeds);

// Outer ring: a probe without depth or more than 150 mm behind the centre.
bool isGoodOuterPoint(int probeDepth, int centreDepth);
bool isGoodOuterPoint(const TOMatrix<int>& depthMap, const Pos& pos, int centreDepth, int d, int k);
// Inner ring: a probe on the object without depth or within the tolerance
// band around the centre's depth (-100 / +200 mm below 4001 mm, else 300 mm
// either way).
bool isGoodInnerPoint(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos,
                      int centreDepth, int innerRadius, int k);
void computeOuterCoverageVector(const TOMatrix<int>& depthMap, const Pos& pos, int radius, std::vector<int>& values);
// The length of the longest circular run of 1 in the outer ring's values
// (gaps of one other value allowed).
void computeOuterCoverage(const TOMatrix<int>& depthMap, const Pos& pos, int radius, int& nOuter);
// That length for any values, as findLongestRange(values, 1, 1, run) gives
// it in run.size(), without building the list; `doubled` is a buffer.
int longestRunLength(const std::vector<int>& values, std::vector<int>& doubled);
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
// Appends a copy of c unless a kept candidate lies within 2 pixels of it.
void add(const HeadCenter& c, std::list<HeadCenter>& kept);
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

// ---- head-model likelihood

// e^l of the good model's log-likelihood l of the four features, 0 when l is
// -10 or lower. The noise model does not enter.
void computeLogLikelihood(const HeadFeatureModels& good, const HeadFeatureModels& noise, int nOuter, int nInner,
                          float distance, float colorDistance, float& likelihood);
// The likelihood of a head at pos: the two coverages there (inner ring at
// 60 mm), and the distance of the pixel's camera-space point from
// `previous`. 0 at a position outside the maps or without depth.
void evaluateHeadCenter(const CalibrationParameter& calib, const HeadFeatureModels& good,
                        const HeadFeatureModels& noise, int label, const TOMatrix<int>& labelMap,
                        const TOMatrix<int>& depthMap, int radius, const Pos& pos, const Geometry::Pos3D& previous,
                        float& likelihood);

// ---- seed grouping and re-centring helpers (no caller in the detection)

// Pairs every point with the first later free point on its column or row
// whose coordinate sum differs by at most distance + 1; groups of one or two.
void groupFgPixels(const std::vector<Pos>& points, int distance, std::list<std::list<Pos>>& groups);
Pos add(const Pos& a, const Pos& b);
// Integer mean; (-1, -1) for an empty list.
Pos findMean(const std::list<Pos>& points);
// The first of the directions 0, 4, ... 28 in neither list; -1 when all are used.
int createNewDirection(const std::list<int>& used1, const std::list<int>& used2);
// The probe at size / 2 in the first free direction, when it lies inside the
// label map and carries the label.
bool createNewPoint(const Pos& centre, int size, const TOMatrix<int>& depthMap, int label,
                    const TOMatrix<int>& labelMap, const std::list<int>& used, Pos& out, int);
// Completes a group to up to four points around its centre (the single point,
// or the mean appended to a larger group); true when it ends with more than one.
bool addSampleToGroups(int size, const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                       std::list<Pos>& group);
// Keeps the groups that end with more than one point.
void addSampleToGroups(int size, const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                       std::list<std::list<Pos>>& groups);
// Leaves `best` as it is.
void getBestSample(const std::list<Pos>& group, const Evaluator& evaluator, optimizationCommon::Sample& best);
// The cheapest sample of the groups becomes the head centre with score
// 1 - cost; samples without two coordinates do not count, so the head centre
// stays as it is when none is filled.
void getHeadCenter(const std::list<std::list<Pos>>& groups, int radius, int innerRadius,
                   const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap, const CIntImg& colourImage,
                   DepthObj& obj);
// Integer mean; `out` unchanged for an empty list.
void computeNewCenter(const std::list<Pos>& points, Pos& out);
// Walks direction k from pos (1 ... steps - 1 pixels): true at the first
// probe on (or beyond) the outer frame of `frame`, with `inner` unchanged,
// or at the first border point of the label, with `inner` moved `inset`
// pixels back toward pos. `edge` is that probe.
bool findEdgePos(int label, const TOMatrix<int>& labelMap, int k, int steps, int inset, const TOMatrix<int>& frame,
                 Pos pos, Pos& edge, Pos& inner);
// Mean of the inner points of the 32 directions (steps and inset 1.5 radius);
// replaces pos when it carries the label.
void adjustHeadCenterPos(int label, const TOMatrix<int>& labelMap, int radius, const TOMatrix<int>& frame, Pos& pos);
// On the map's outer frame, or next to a pixel without depth or more than
// 100 mm behind it; false outside the map.
bool isBorderDepthPoint(int x, int y, const TOMatrix<int>& depthMap);
// Some pixel of the segment from b to a is a border depth point.
bool havingBorder(Pos a, Pos b, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap);
// Both coverages at p with ring distances given in millimetres (converted
// with fy at p's depth); both 0 at a position without depth.
void computeInnerOuterCoverage(Pos p, int label, const CalibrationParameter& calib, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, int outerMm, int innerMm, int& nInner, int& nOuter);
// One evaluated two-coordinate sample per seed, appended.
void createSamples(const std::list<Pos>& seeds, int radius, int innerRadius, const TOMatrix<int>& depthMap, int label,
                   const TOMatrix<int>& labelMap, std::vector<optimizationCommon::Sample>& samples);
void printPatternSearchHeadCenters(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                                   int innerRadius, const DepthObj& obj, std::ostream& out = std::cout);

} // namespace headSearch
