/*
 * Finds a person's head in the depth map by local searches started from seed positions, along two
 * routes. The template route lets TemplateEvaluator turn the classifier's probability into a cost
 * and searches for its minimum from each seed. The other route, through getAllHeadCandidates,
 * searches the depth and label maps without the classifier; its result is used directly or scored
 * afterwards by the classifier. Both gather candidates in a DepthObj, the best one held apart in
 * headCenter, from which or from whose list a skeleton position is made.
 */
#include "TemplateHeadSearch.h"

#include "DepthSegmentation.h"
#include "HeadSearch.h"
#include "HeadShoulderDetection.h"

#include <iostream>
#include <stdexcept>

namespace headSearch {

namespace {

// Depth at p; both coordinates are checked.
int depthAt(const TOMatrix<int>& depthMap, const Pos& p)
{
    // A seed or candidate off the map ends the search with an exception instead of an unchecked
    // read.
    if (!depthMap.contains(p.x, p.y))
        throw std::out_of_range("head search: position outside the depth map");
    return depthMap.get(p.x, p.y);
}

std::list<Pos> seedsOf(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const DepthObj& obj)
{
    std::list<Pos> seeds;
    headShoulderDetection::getInitialSeeds(calibration, depthMap, labelMap, obj, seeds);
    return seeds;
}

} // namespace

// Must run before evaluate, which dereferences depthMap before it looks at the classifier. A null
// classifier is accepted and makes each cost 1.
void TemplateEvaluator::initEvaluator(const CalibrationParameter& c, const TOMatrix<int>& depth,
                                      const TOMatrix<int>& labels, const DepthObj& o,
                                      std::shared_ptr<HeadClassifier> headClassifier)
{
    depthMap = &depth;
    labelMap = &labels;
    calibration = &c;
    obj = &o;
    classifier = std::move(headClassifier);
}

float TemplateEvaluator::evaluate(const optimizationCommon::Sample& s) const
{
    // Coordinates are truncated toward zero, so 12.9 is judged at pixel 12; the caller truncates
    // the search result in the same way.
    const int col = int(s.params.at(0)), line = int(s.params.at(1));
    // Cost 1 is probability 0, so positions off the map cannot beat one where the classifier sees
    // a head.
    if (!depthMap->contains(col, line) || !classifier)
        return 1.0f;
    skeleton::Position p;
    p.col = col;
    p.line = line;
    segmentation::computeWorldCordinate(*calibration, *depthMap, col, line, p.pos3d);
    float probability = 0;
    HeadClassifier::HeadType type = HeadClassifier::LargeView;
    classifier->computeHeadProbability(*calibration, *obj, *depthMap, *labelMap, p, probability, type);
    return 1.0f - probability;
}

// Results of an earlier search in obj are dropped first. The evaluator keeps a pointer to this
// same obj, so the classifier is handed it while candidates are being added. The 3D positions of
// the candidates are not computed here, unlike in getAllHeadCandidates.
void getBestHeadCandidate(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                          const std::list<Pos>& seeds, DepthObj& obj)
{
    obj.headCenters.clear();
    obj.headCenter.score = 0;
    optimizationCommon::Sample sample;
    TemplateEvaluator evaluator;
    evaluator.initEvaluator(calibration, depthMap, labelMap, obj, std::move(classifier));
    HeadCenter h;
    // One HeadCenter is reused for all seeds: position and score change, while the shoulders stay
    // at (0, 0) and the radius at 150.
    h.pos = h.leftShoulder = h.rightShoulder = Pos(0, 0);
    h.radius = 150;
    for (const Pos& seed : seeds) {
        const int z = depthAt(depthMap, seed);
        if (z == 0)
            continue; // no scale for the search steps
        // The search step is a length of 150 in depth units projected to pixels at the seed's own
        // depth: with fy 525 and z 2000 it is 39, with z 3000 it is 26. Near heads are thus
        // searched in larger steps than far ones.
        getBestSamplePatternSearch(seed, int(150.0f * calibration.fy / float(z)), evaluator, sample);
        h.pos = Pos(int(sample.params[0]), int(sample.params[1]));
        if (!isGoodHeadPos(h.pos, obj.bbox))
            continue;
        h.score = 1 - sample.value;
        obj.headCenters.push_back(h);
        // The test for 0 lets the first accepted candidate replace the headCenter that came with
        // obj even if it scores 0 itself. Scores 0, 0.4, 0.3 leave the second as best.
        if (h.score > obj.headCenter.score || obj.headCenter.score == 0)
            obj.headCenter = h;
    }
    // Merging comes after the choice, so headCenter remains the best single search result,
    // whatever the merge does to the list.
    mergeCloseHeadCenters(obj.headCenters);
}

void getAllHeadCandidates(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& in,
                          DepthObj& out)
{
    out = in;
    // The fraction is dropped before the test, so a depth of 0.7 counts as none and the divisions
    // below never see a value under 1.
    const float z = float(int(in.pos3D.z));
    if (z <= 0) {
        // No probe ring without a depth: as a search that found nothing.
        out.headCenters.clear();
        out.headCenter.score = 0;
        return;
    }
    // Both pixel sizes come from the object's depth, one scale for all seeds: with fy 525 and z
    // 2000 they are 39 and 15.
    getHeadCenterPatternSearch(seeds, int(150.0f * calibration.fy / z), int(60.0f * calibration.fy / z), depthMap,
                               in.curObjId, labelMap, 0.35f, out);
    update3dPos(calibration, depthMap, out.headCenters);
    // headCenter is a separate copy, so updating the list does not reach it.
    updateSingle3dPos(calibration, depthMap, out.headCenter);
}

// Works on a copy, leaving the caller's object as it was. If no candidate was accepted, the head
// is still constructed, from a headCenter with score 0 and the position obj came with.
void getBestHeadTemplateMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                               std::shared_ptr<HeadClassifier> classifier, skeleton::Position& head)
{
    DepthObj copy = obj;
    getBestHeadCandidate(calibration, depthMap, labelMap, std::move(classifier), seeds, copy);
    headShoulderDetection::constructHeadPosition(calibration, depthMap, copy.headCenter, head);
}

void detectBestHeadCandidateTemplateBased(const CalibrationParameter& calibration, const DepthObj& obj,
                                          const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                          std::shared_ptr<HeadClassifier> classifier, skeleton::Position& head)
{
    const std::list<Pos> seeds = seedsOf(calibration, depthMap, labelMap, obj);
    getBestHeadTemplateMethod(calibration, depthMap, labelMap, seeds, obj, std::move(classifier), head);
}

// Unlike detectBestHeadCandidateTemplateBased, this writes the candidates and the best one into
// the caller's obj.
void detectAllHeadCandidateTemplateBased(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                                         const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                                         DepthObj& obj)
{
    const std::list<Pos> seeds = seedsOf(calibration, depthMap, labelMap, obj);
    getBestHeadCandidate(calibration, depthMap, labelMap, std::move(classifier), seeds, obj);
}

void getBestHeadOldMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                          skeleton::Position& head)
{
    DepthObj found;
    getAllHeadCandidates(calibration, depthMap, labelMap, seeds, obj, found);
    // Without candidates head keeps the caller's values, so the caller must set it beforehand to
    // recognise a search that found nothing.
    if (!found.headCenters.empty())
        headShoulderDetection::constructHeadPosition(calibration, depthMap, found.headCenter, head);
}

void detectBestHeadCandidate(const CalibrationParameter& calibration, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, skeleton::Position& head)
{
    std::cout << "\n detectBestHeadCandidate: ";
    const std::list<Pos> seeds = seedsOf(calibration, depthMap, labelMap, obj);
    std::cout << "\n number of seeds: " << seeds.size();
    getBestHeadOldMethod(calibration, depthMap, labelMap, seeds, obj, head);
}

// Takes the candidates of the search without classifier and lets the classifier score them to
// choose the head. The model is ignored, and head is left alone when there are no candidates.
void getBestHeadNewMethod(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, const std::list<Pos>& seeds, const DepthObj& obj,
                          std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& /*model*/,
                          skeleton::Position& head)
{
    DepthObj found;
    getAllHeadCandidates(calibration, depthMap, labelMap, seeds, obj, found);
    if (found.headCenters.empty())
        return;
    HeadClassifier::HeadType type = HeadClassifier::LargeView;
    headShoulderDetection::recomputeCandidateScores(calibration, depthMap, labelMap, std::move(classifier), found,
                                                    head, type);
}

void detectBestHeadCandidateNew(const CalibrationParameter& calibration, const DepthObj& obj,
                                const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                                skeleton::Position& head)
{
    std::cout << "\n detectBestHeadCandidateNew: ";
    const std::list<Pos> seeds = seedsOf(calibration, depthMap, labelMap, obj);
    std::cout << "\n number of seeds: " << seeds.size();
    getBestHeadNewMethod(calibration, depthMap, labelMap, seeds, obj, std::move(classifier), model, head);
}

void updateSingle3dPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap, HeadCenter& h)
{
    // Called only for its bounds check, which throws before the world coordinate is computed; the
    // depth itself is not used.
    depthAt(depthMap, h.pos);
    segmentation::computeWorldCordinate(calibration, depthMap, h.pos.x, h.pos.y, h.pos3D);
}

void update3dPos(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                 std::list<HeadCenter>& candidates)
{
    for (HeadCenter& h : candidates)
        updateSingle3dPos(calibration, depthMap, h);
}

// Compares squared pixel distances. Without candidates closest is unchanged, and on a tie the
// earlier one stays: from (10, 10), both (13, 14) and (10, 15) give 25, so the first in the list
// wins.
void findClosestCandidate(Pos p, const DepthObj& obj, Pos& closest)
{
    std::cout << "\n gtPos: " << "\n col, line: " << p.x << " " << p.y;
    // Negative means no candidate yet, since a squared distance can be 0 but not below.
    long long best = -1;
    for (const HeadCenter& c : obj.headCenters) {
        std::cout << "\n cand.pos: " << "\n col, line: " << c.pos.x << " " << c.pos.y;
        const long long dx = c.pos.x - p.x, dy = c.pos.y - p.y;
        const long long d = dx * dx + dy * dy;
        if (best < 0 || d < best) {
            best = d;
            closest = c.pos;
        }
    }
}

} // namespace headSearch
