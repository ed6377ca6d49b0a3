#pragma once

// Matching of a frame's objects with those of the previous frame, so that an
// object keeps its identifier, person evidence and noise history. The score
// of a pair combines consistency of size (pixel count rescaled by depth) with
// 3-D nearness; best scores are assigned greedily. Objects without a
// predecessor get new identifiers after the largest one that was kept, so an
// identifier whose object disappeared may be given again at once.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "HeadFeatureModels.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <cstdint>
#include <functional>
#include <iostream>
#include <list>

struct Correspondance
{
    int prevIndex = -1;
    int curIndex = -1;
    float score = 0;
};

namespace Correspondence {

// The appearance analysis (head, shoulders, skeleton) run on every current
// object, given the strategy flag; the detector binds it to its models.
using AppearanceUpdate = std::function<void(bool strategy, DepthObj& obj)>;

void updateCorrespondence(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const AppearanceUpdate& appearance, const std::list<DepthObj>& prevObjs, bool strategy,
                          std::list<DepthObj>& curObjs);

// Element (column i, row j): score of previous object i with current object j.
void createDistanceMatrix(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const std::list<DepthObj>& prevObjs, const std::list<DepthObj>& curObjs,
                          TOMatrix<float>& scores);
void computeCorrespondenceScore(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                                const DepthObj& prev, const DepthObj& cur, float& score);
void computeNormalisedAreaDiff(float depthA, float countA, float depthB, float countB, float& diff);
void computeNormalisedAreaDiffMin(float depthA, float countA, float depthB, float countB, float& diff);

// Greedy: best remaining score first, each object in one match at most;
// scores under 0.01 are not matches.
void findCorrespondances(TOMatrix<float>& scores, std::list<Correspondance>& out);
void findMaximum(const TOMatrix<float>& scores, int& col, int& row, float& max);
// People of the previous frame that the size-and-nearness match left without
// a successor: each is continued by the current object without predecessor
// that shares the most image positions with it, at least half of the smaller
// of the two, at a mean depth within 500 mm. A person whose outline
// changes much from one frame to the next (sitting down, lying down, parts
// near the furniture taken away) so keeps identity and person evidence.
// The pairs are appended to `matches`.
void findPersonContinuations(const std::list<DepthObj>& prevObjs, const std::list<DepthObj>& curObjs,
                             std::list<Correspondance>& matches);
void clearMatrix(int col, int row, TOMatrix<float>& scores);

void updateCorrespondenceWithDistanceMatrix(const CalibrationParameter& calibration,
                                            const AppearanceUpdate& appearance,
                                            const std::list<Correspondance>& matches,
                                            const std::list<DepthObj>& prevObjs, bool strategy,
                                            std::list<DepthObj>& curObjs);
void updateSingleCorrespondence(const CalibrationParameter& calibration, const AppearanceUpdate& appearance,
                                const DepthObj& prev, bool strategy, DepthObj& cur);
void updateAppearanceWithPrevious(const AppearanceUpdate& appearance, const DepthObj& prev, bool strategy,
                                  DepthObj& cur);
void finalizeObject(const AppearanceUpdate& appearance, bool strategy, int& nextId, DepthObj& cur);
// 1 + the largest identifier among matched objects (1 when none is matched).
void findNextObjId(const std::list<DepthObj>& objs, int& id);

bool isCloseBBox(int reach, Rect a, Rect b);
// One of a's corners inside b, edges included.
bool isOverlapBBox(const Rect& a, const Rect& b);

// ---- head tracking helpers the matching does not use

// Per object "\n xTop, yTop, xBottom, yBottom: " and its image box.
void printObjBbox(const std::list<DepthObj>& objs, std::ostream& out = std::cout);
// The head centre moved on at the head's speed to `time` (milliseconds).
void computePredictedHeadPosition(const DepthObj& obj, std::uint64_t time, Geometry::Pos3D& out);
// 0.4 for equal radii, falling linearly to a floor of 0.00004 at a tenth of
// a's radius apart (and for a without radius).
void computeSizeScore(const HeadCenter& a, const HeadCenter& b, float& score);
// Half the mean of the three per-coordinate scores 1 - e / 1000 (at least
// 0.0001) of the distance e of the candidate from the predicted position.
void computePositionScore(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap, const DepthObj& obj,
                          const Geometry::Pos3D& predicted, const HeadCenter& h, float& score);
// The candidate's score becomes the head-model likelihood at its position,
// measured against the predicted position.
void updateSingleHeadScoreWithPrevious(const CalibrationParameter& calibration, int radius,
                                       const HeadFeatureModels& good, const HeadFeatureModels& noise,
                                       const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                       const DepthObj& obj, const Geometry::Pos3D& predicted, int label,
                                       HeadCenter& h);
// Every candidate's score against the object's head predicted at `time`.
void updateHeadScoreWithPrevious(const CalibrationParameter& calibration, int radius, const HeadFeatureModels& good,
                                 const HeadFeatureModels& noise, const TOMatrix<int>& depthMap,
                                 const TOMatrix<int>& labelMap, const DepthObj& obj, int label, std::uint64_t time,
                                 std::list<HeadCenter>& candidates);

} // namespace Correspondence
