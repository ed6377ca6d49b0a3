/*
 * Carries identity, person evidence and noise history from one frame's objects to the next, and
 * scores head candidates against a predicted head. A matrix of pair scores, previous objects as
 * columns and current ones as rows, is used up greedily to give index pairs; people left over get
 * a second chance through shared pixels. The pairs are then applied to the current objects, and
 * only afterwards do the unmatched ones get new identifiers. Pairs hold positions in the two
 * lists, so neither list may be reordered or resized in between. The head functions near the end
 * take no part in the matching.
 */
#include "Correspondence.h"

#include "HeadSearch.h"
#include "bvRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Correspondence {

// Current objects must arrive with isMatched false: the last stage tells new objects from
// continued ones by that flag alone, and a stale true would leave an object without a fresh
// identifier.
void updateCorrespondence(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const AppearanceUpdate& appearance, const std::list<DepthObj>& prevObjs, bool strategy,
                          std::list<DepthObj>& curObjs)
{
    TOMatrix<float> scores;
    createDistanceMatrix(calibration, depthMap, prevObjs, curObjs, scores);
    std::list<Correspondance> matches;
    findCorrespondances(scores, matches);
    // Has to follow the scored matches, because it considers only objects that those left free.
    findPersonContinuations(prevObjs, curObjs, matches);
    updateCorrespondenceWithDistanceMatrix(calibration, appearance, matches, prevObjs, strategy, curObjs);
}

void createDistanceMatrix(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                          const std::list<DepthObj>& prevObjs, const std::list<DepthObj>& curObjs,
                          TOMatrix<float>& scores)
{
    // Width counts previous objects and height current ones; findCorrespondances relies on this
    // orientation when it turns a column into prevIndex and a row into curIndex.
    scores.init(int(prevObjs.size()), int(curObjs.size()), 0.0f);
    int j = 0;
    for (const DepthObj& cur : curObjs) {
        int i = 0;
        for (const DepthObj& prev : prevObjs) {
            float s = 0;
            computeCorrespondenceScore(calibration, depthMap, prev, cur, s);
            scores.set(i++, j, s);
        }
        ++j;
    }
}

// The pixel count of an object falls with the square of its depth, so countA is rescaled to depthB
// before the comparison. For example, 1000 pixels at 2000 mm become 250 at 4000 mm; against 200
// counted there the difference is 50 / 200 = 0.25.
void computeNormalisedAreaDiff(float depthA, float countA, float depthB, float countB, float& diff)
{
    const float ratio = depthA / depthB;
    diff = std::fabs(ratio * ratio * countA - countB) / countB;
}

// The difference is relative to the second object's count, so it changes with the direction of
// comparison. The example above gives 0.25 one way and |800 - 1000| / 1000 = 0.2 the other; the
// smaller value is kept.
void computeNormalisedAreaDiffMin(float depthA, float countA, float depthB, float countB, float& diff)
{
    float ab = 0, ba = 0;
    computeNormalisedAreaDiff(depthA, countA, depthB, countB, ab);
    computeNormalisedAreaDiff(depthB, countB, depthA, countA, ba);
    diff = std::min(ab, ba);
}

// The two partial scores are multiplied, so a pair that fails on size or on distance alone gets 0
// and cannot be matched by score.
void computeCorrespondenceScore(const CalibrationParameter&, const TOMatrix<int>&, const DepthObj& prev,
                                const DepthObj& cur, float& score)
{
    float a = 0;
    computeNormalisedAreaDiffMin(prev.pos3D.z, float(prev.count), cur.pos3D.z, float(cur.count), a);
    // A NaN difference (an object without pixels or depth) is no match.
    const float areaScore = !(a <= 0.5f) ? 0.0f : computeExponentialScore(0, 0.25f, a);

    const float dist = Geometry::distance(prev.pos3D, cur.pos3D);
    const std::uint64_t dt = cur.timestamp - prev.timestamp;
    // Allowed movement is 2500 mm per second of elapsed time, but at least 200 mm, so that short
    // frame intervals do not reject ordinary measurement scatter. The floor applies below 80 ms;
    // at 100 ms the bound is 250 mm.
    const float bound = std::max(float(dt) * 2500.0f / 1000.0f, 200.0f);
    float distanceScore = 0;
    if (dist <= bound) {
        // Falls linearly with distance: 125 mm of an allowed 250 mm gives 0.5. The small floor
        // keeps a pair exactly at the bound above zero.
        const double v = 1.0 - double(dist) / double(bound);
        distanceScore = v > 0.0001 ? float(v) : 0.0001f;
    }
    score = areaScore * distanceScore;
}

void findMaximum(const TOMatrix<float>& scores, int& col, int& row, float& max)
{
    // A col of -1 on return means that no positive score is left. Ties go to the lowest column,
    // then the lowest row, because only a strictly larger value replaces the current best.
    max = 0;
    col = -1;
    row = -1;
    for (int i = 0; i < scores.width; ++i)
        for (int j = 0; j < scores.height; ++j) {
            const float v = scores.at(i, j);
            if (v > 0 && v > max) {
                max = v;
                col = i;
                row = j;
            }
        }
}

// Zeroing the whole column and row takes both objects out of the search, since findMaximum accepts
// positive values only.
void clearMatrix(int col, int row, TOMatrix<float>& scores)
{
    for (int j = 0; j < scores.height; ++j)
        scores.set(col, j, 0.0f);
    for (int i = 0; i < scores.width; ++i)
        scores.set(i, row, 0.0f);
}

// Uses up the matrix: the rows and columns of matched objects are zero afterwards.
void findCorrespondances(TOMatrix<float>& scores, std::list<Correspondance>& out)
{
    // Each match takes one column, so as many rounds as there are columns are enough. Once a round
    // finds nothing, the matrix stays unchanged and the remaining rounds find nothing either.
    for (int k = 0; k < scores.width; ++k) {
        int col = -1, row = -1;
        float max = 0;
        findMaximum(scores, col, row, max);
        if (std::fabs(max) < 0.01f || col < 0)
            continue;
        clearMatrix(col, row, scores);
        Correspondance c;
        c.prevIndex = col;
        c.curIndex = row;
        c.score = max;
        out.push_back(c);
    }
}

// People choose in list order, and a current object taken by an earlier person is no longer
// available to a later one.
void findPersonContinuations(const std::list<DepthObj>& prevObjs, const std::list<DepthObj>& curObjs,
                             std::list<Correspondance>& matches)
{
    std::vector<bool> prevTaken(prevObjs.size(), false), curTaken(curObjs.size(), false);
    for (const Correspondance& m : matches) {
        prevTaken.at(std::size_t(m.prevIndex)) = true;
        curTaken.at(std::size_t(m.curIndex)) = true;
    }
    int i = 0;
    for (const DepthObj& prev : prevObjs) {
        const int prevIndex = i++;
        if (!prev.isPerson || prevTaken[std::size_t(prevIndex)] || prev.pixels.empty())
            continue;
        // The previous person's pixels, over its image box.
        const Rect& b = prev.bbox;
        // Box edges are inclusive, hence the + 1: xTop 10 and xBottom 12 span 3 columns. The mask
        // is indexed relative to the box corner, so pixels outside the box must be filtered before
        // each lookup.
        const int w = b.xBottom - b.xTop + 1, h = b.yBottom - b.yTop + 1;
        if (w <= 0 || h <= 0)
            continue;
        std::vector<bool> mask(std::size_t(w) * std::size_t(h), false);
        for (const DepthPix& p : prev.pixels)
            if (p.x >= b.xTop && p.x <= b.xBottom && p.y >= b.yTop && p.y <= b.yBottom)
                mask[std::size_t(p.x - b.xTop) + std::size_t(p.y - b.yTop) * std::size_t(w)] = true;
        int best = -1;
        long bestShared = 0;
        int j = 0;
        for (const DepthObj& cur : curObjs) {
            const int curIndex = j++;
            // The negated comparison also skips an object whose depth is NaN.
            if (curTaken[std::size_t(curIndex)] || !(std::fabs(cur.pos3D.z - prev.pos3D.z) < 500))
                continue;
            long shared = 0;
            for (const DepthPix& p : cur.pixels)
                shared += p.x >= b.xTop && p.x <= b.xBottom && p.y >= b.yTop && p.y <= b.yBottom &&
                          mask[std::size_t(p.x - b.xTop) + std::size_t(p.y - b.yTop) * std::size_t(w)];
            const long smaller = long(std::min(prev.pixels.size(), cur.pixels.size()));
            // With 400 and 300 pixels, at least 150 must be shared. An object without pixels
            // passes the first test with 0 >= 0, but the second rejects it because bestShared
            // starts at 0.
            if (2 * shared >= smaller && shared > bestShared) {
                bestShared = shared;
                best = curIndex;
            }
        }
        if (best < 0)
            continue;
        curTaken[std::size_t(best)] = true;
        Correspondance c;
        c.prevIndex = prevIndex;
        c.curIndex = best;
        // These pairs have no size-and-distance score; applying a match uses only the two indices.
        c.score = 0;
        matches.push_back(c);
    }
}

void updateCorrespondenceWithDistanceMatrix(const CalibrationParameter& calibration,
                                            const AppearanceUpdate& appearance,
                                            const std::list<Correspondance>& matches,
                                            const std::list<DepthObj>& prevObjs, bool strategy,
                                            std::list<DepthObj>& curObjs)
{
    // Lists have no random access, so pointers are collected to resolve the indices. They stay
    // valid because no element is added or removed here.
    std::vector<const DepthObj*> prev;
    for (const DepthObj& p : prevObjs)
        prev.push_back(&p);
    std::vector<DepthObj*> cur;
    for (DepthObj& c : curObjs)
        cur.push_back(&c);
    for (const Correspondance& m : matches)
        updateSingleCorrespondence(calibration, appearance, *prev.at(std::size_t(m.prevIndex)), strategy,
                                   *cur.at(std::size_t(m.curIndex)));
    int nextId = 1;
    // Must come after all matches are applied, as only then are the kept identifiers known. If 3
    // and 7 were kept, new objects get 8, 9 and so on.
    findNextObjId(curObjs, nextId);
    for (DepthObj& c : curObjs)
        if (!c.isMatched)
            finalizeObject(appearance, strategy, nextId, c);
}

void updateAppearanceWithPrevious(const AppearanceUpdate& appearance, const DepthObj& prev, bool strategy,
                                  DepthObj& cur)
{
    // Set before the appearance analysis runs, so that the callback already sees the inherited
    // flag. A previous non-person does not clear the current flag.
    if (prev.isPerson)
        cur.isPerson = true;
    // An empty std::function would throw when called, so having no analysis is a valid setting.
    if (appearance)
        appearance(strategy, cur);
}

void updateSingleCorrespondence(const CalibrationParameter& calibration, const AppearanceUpdate& appearance,
                                const DepthObj& prev, bool strategy, DepthObj& cur)
{
    updateAppearanceWithPrevious(appearance, prev, strategy, cur);
    cur.distinctCount = prev.distinctCount;
    const int depth = int(cur.pos3D.z);
    // Projects 300 mm at the object's depth into pixels: with fy 500 and depth 3000 this gives 50.
    // Without a positive depth the reach is 0, and only overlapping boxes count as close.
    const int reach = depth > 0 ? int(300.0f * calibration.fy / float(depth)) : 0;
    if (isCloseBBox(reach, prev.bbox, cur.bbox)) {
        cur.wasDistinct = prev.wasDistinct;
        cur.isStableBox = true;
    }
    // Taken after the analysis, so the result is never below the previous frame's probability.
    cur.personProb = std::max(prev.personProb, cur.personProb);
    cur.isMatched = true;
    cur.objId = prev.objId;
}

void finalizeObject(const AppearanceUpdate& appearance, bool strategy, int& nextId, DepthObj& cur)
{
    if (appearance)
        appearance(strategy, cur);
    // Overwrites whatever the analysis stored: a new object starts undecided. isMatched stays
    // false, which marks it as having no predecessor.
    cur.personProb = 0.5f;
    cur.objId = nextId++;
}

void findNextObjId(const std::list<DepthObj>& objs, int& id)
{
    int largest = 0;
    for (const DepthObj& o : objs)
        if (o.isMatched)
            largest = std::max(largest, o.objId);
    id = largest + 1;
}

bool isOverlapBBox(const Rect& a, const Rect& b)
{
    auto inside = [&b](int x, int y) { return x >= b.xTop && x <= b.xBottom && y >= b.yTop && y <= b.yBottom; };
    return inside(a.xTop, a.yTop) || inside(a.xBottom, a.yTop) || inside(a.xTop, a.yBottom) ||
           inside(a.xBottom, a.yBottom);
}

bool isCloseBBox(int reach, Rect a, Rect b)
{
    if (isOverlapBBox(a, b))
        return true;
    // One pair of opposite corners is enough, so a box that grows or shrinks at one end still
    // counts as close while its other corner stays in place.
    if (std::abs(a.xTop - b.xTop) < reach && std::abs(a.yTop - b.yTop) < reach)
        return true;
    return std::abs(a.xBottom - b.xBottom) < reach && std::abs(a.yBottom - b.yBottom) < reach;
}

void printObjBbox(const std::list<DepthObj>& objs, std::ostream& out)
{
    for (const DepthObj& o : objs)
        out << "\n xTop, yTop, xBottom, yBottom: " << o.bbox.xTop << ' ' << o.bbox.yTop << ' ' << o.bbox.xBottom
            << ' ' << o.bbox.yBottom;
}

void computePredictedHeadPosition(const DepthObj& obj, std::uint64_t time, Geometry::Pos3D& out)
{
    // Signed, so that a time before the object's gives a prediction backwards.
    const float dt = float(std::int64_t(time - obj.timestamp));
    const Geometry::Pos3D& p = obj.headCenter.pos3D;
    const Geometry::Pos3D& v = obj.headMotion.speed;
    // Speed is per second and dt in milliseconds, hence the division: 500 mm/s over 200 ms moves
    // the head 100 mm.
    out = Geometry::Pos3D(p.x + v.x * dt / 1000, p.y + v.y * dt / 1000, p.z + v.z * dt / 1000);
}

void computeSizeScore(const HeadCenter& a, const HeadCenter& b, float& score)
{
    score = 0.00004f;
    // Guards the division below; the negated form also catches a NaN radius.
    if (!(a.radius > 0))
        return;
    const float r = std::fabs(a.radius - b.radius) / a.radius;
    if (r > 0.1f)
        return;
    // Radii 100 and 95 give r = 0.05, v = 0.5 and a score of 0.2.
    const double v = 1.0 - double(r) / 0.1;
    if (v > 0.0001)
        score = float(0.4 * v);
}

void computePositionScore(const CalibrationParameter&, const TOMatrix<int>&, const DepthObj&,
                          const Geometry::Pos3D& predicted, const HeadCenter& h, float& score)
{
    auto coordinate = [](float e) { return e > 1000 ? 0.0001f : std::max(1 - e / 1000, 0.0001f); };
    const float sum = coordinate(std::fabs(predicted.x - h.pos3D.x)) + coordinate(std::fabs(predicted.y - h.pos3D.y)) +
                      coordinate(std::fabs(predicted.z - h.pos3D.z));
    // Errors of 100, 200 and 300 mm score 0.9, 0.8 and 0.7; their mean 0.8 is halved to 0.4. One
    // coordinate far off lowers the mean but does not veto the candidate.
    score = sum / 3 * 0.5f;
}

void updateSingleHeadScoreWithPrevious(const CalibrationParameter& calibration, int radius,
                                       const HeadFeatureModels& good, const HeadFeatureModels& noise,
                                       const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj&,
                                       const Geometry::Pos3D& predicted, int label, HeadCenter& h)
{
    headSearch::evaluateHeadCenter(calibration, good, noise, label, labelMap, depthMap, radius, h.pos, predicted,
                                   h.score);
}

void updateHeadScoreWithPrevious(const CalibrationParameter& calibration, int radius, const HeadFeatureModels& good,
                                 const HeadFeatureModels& noise, const TOMatrix<int>& depthMap,
                                 const TOMatrix<int>& labelMap, const DepthObj& obj, int label, std::uint64_t time,
                                 std::list<HeadCenter>& candidates)
{
    // Predicted once, since the object and time are the same for all candidates.
    Geometry::Pos3D predicted;
    computePredictedHeadPosition(obj, time, predicted);
    for (HeadCenter& h : candidates)
        updateSingleHeadScoreWithPrevious(calibration, radius, good, noise, depthMap, labelMap, obj, predicted, label,
                                          h);
}

} // namespace Correspondence
