#pragma once

// Alternative head searches for one object, each giving the head as a
// skeleton position: a pattern search from every seed whose cost is one minus
// the head classifier's probability (the template search); the depth-sample
// search on a copy of the object (the "old" method); and that search followed
// by the classifier's re-scoring (the "new" method). The running detection
// uses the head-shoulder strategy instead; these serve comparisons.
//
// Seeds and candidates must lie inside the depth map: a depth read outside it
// throws std::out_of_range.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "HeadCenter.h"
#include "HeadClassifier.h"
#include "Skeleton.h"
#include "SkeletonModel.h"
#include "TOMatrix.h"
#include "TemplateEvaluator.h"
#include "bvCommon.h"

#include <list>
#include <memory>

namespace headSearch {

// Template search on the object itself: its candidates and head centre are
// replaced by the searches' results strictly inside its box (score one minus
// the cost), close candidates merged. A seed without depth is skipped.
void getBestHeadCandidate(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                          const std::list<Pos>& seeds, DepthObj& obj);
// The template search on a copy of the object; head = the copy's head centre.
void getBestHeadTemplateMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                               std::shared_ptr<HeadClassifier> classifier, skeleton::Position& head);
// The same from the object's own seeds.
void detectBestHeadCandidateTemplateBased(const CalibrationParameter& calibration, const DepthObj& obj,
                                          const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                          std::shared_ptr<HeadClassifier> classifier, skeleton::Position& head);
void detectAllHeadCandidateTemplateBased(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                                         const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                                         DepthObj& obj);

// out = a copy of in with the depth-sample search's candidates (150 and 60 mm
// probe rings at the object's depth), each with its 3-D point.
void getAllHeadCandidates(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& in,
                          DepthObj& out);
// Head = the best depth-sample candidate; unchanged without candidates.
void getBestHeadOldMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                          skeleton::Position& head);
void detectBestHeadCandidate(const CalibrationParameter& calibration, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, skeleton::Position& head);
// Head = the depth-sample candidate the classifier re-scores best; unchanged
// without candidates. The skeleton model is not used.
void getBestHeadNewMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                          std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                          skeleton::Position& head);
void detectBestHeadCandidateNew(const CalibrationParameter& calibration, const DepthObj& obj,
                                const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                                skeleton::Position& head);

// The candidate's 3-D point from the depth at its position.
void updateSingle3dPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap, HeadCenter& h);
void update3dPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                 std::list<HeadCenter>& candidates);
// The candidate nearest to p in the image (the first of equal ones), with its
// working on standard output; closest unchanged without candidates.
void findClosestCandidate(Pos p, const DepthObj& obj, Pos& closest);

} // namespace headSearch
