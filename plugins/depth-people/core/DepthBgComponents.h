/*
 * Models the depth seen at a pixel as a short array of components, each a depth with counters for
 * its samples, visits and age. For each frame getPixelType labels the depth and remembers which
 * component it hit; update then trains that component, so it must follow getPixelType. The array
 * is kept in descending order of score, which makes slot 0 the dominant depth and the last slot
 * the one to give up. Two tracked indices, matchIdx and prevMatchIdx, have to follow every move or
 * removal.
 */
#pragma once

// Component functions of the per-pixel depth model and the per-frame steps
// of one pixel, defined here so that the passes over whole frames inline them.

#include "CDepthPix.h"

#include <cmath>

namespace DepthBgSub {


inline bool checkComponent(const DepthBgComp& c, int depth, int tolerance)
{
    return std::fabs(c.mu - static_cast<float>(depth)) < static_cast<float>(tolerance);
}

inline bool isNewStaticObject(const DepthBgComp& c, int T, int frameNo)
{
    // At exactly T samples the component must also have been hit in over 80% of the frames since
    // it began: with T 100, an age of 120 passes (1000 > 960) and 130 does not (1000 > 1040).
    return c.nSamples > T || (c.nSamples >= T && 10 * c.nSamples > 8 * (frameNo - c.startingFrame));
}

// nConsecutiveAccessingTimes grows when the pixel leaves a component, so it counts finished
// visits. The first test asks for short visits on average: with consecutiveFrames 15 and 4 visits,
// fewer than 60 samples.
inline bool isTreeLeaves(const DepthBgComp& c, const ClassifyingParams& params, int frameNo)
{
    return params.consecutiveFrames * c.nConsecutiveAccessingTimes > c.nSamples && c.lastAccessedTime(frameNo) >= -199 &&
           c.nConsecutiveAccessingTimes >= 4 && frameNo - c.startingFrame < 100 * c.nConsecutiveAccessingTimes;
}

inline bool isBackground(int i, const DepthBgComp* comps, int /*nComps*/, const ClassifyingParams& params, int frameNo,
                  BgType& type)
{
    if (i == 0) {
        type = BgFirst;
        return true;
    }
    if (params.staticMode && isNewStaticObject(comps[i], params.T, frameNo)) {
        type = BgStaticObject;
        return true;
    }
    // A first component at depth 0 gives no distance to compare with, so the 400 limit is waived.
    if ((comps[0].mu < 0.001f || std::fabs(comps[0].mu - comps[i].mu) < 400.0f) &&
        isTreeLeaves(comps[i], params, frameNo)) {
        type = BgFlickering;
        return true;
    }
    return false;
}

inline int classify(int depth, const DepthBgComp* comps, int nComps, const DepthModelParams& params, int frameNo, int& idx)
{
    idx = -1;
    const int tolerance = static_cast<int>(params.structure.sigma);
    for (int i = 0; i < nComps; ++i) {
        if (!checkComponent(comps[i], depth, tolerance))
            continue;
        BgType type;
        if (isBackground(i, comps, nComps, params.classifying, frameNo, type)) {
            idx = i;
            return LabelBackground;
        }
        // Keeps the first, highest-ranked match even for foreground, so that update trains it
        // instead of inserting a duplicate. The search goes on because a later match may still be
        // background.
        if (idx == -1)
            idx = i;
    }
    return LabelForeground;
}

inline int insertComponent(int depth, int maxComps, float /*sigma*/, int frameNo, int& nComps, DepthBgComp* comps)
{
    if (maxComps > kMaxComps)
        maxComps = kMaxComps;
    // When the array is full the count stays, and the last slot, the lowest-ranked one, is
    // overwritten.
    if (nComps < maxComps)
        ++nComps;
    DepthBgComp& c = comps[nComps - 1];
    c.lastAccessedFrame = frameNo;
    c.nSamples = 1;
    c.nConsecutiveAccessingTimes = 0;
    c.startingFrame = frameNo;
    c.mu = static_cast<float>(depth);
    return nComps - 1;
}

inline void updateParam(DepthBgComp& c) { c.nSamples += 1; }

inline void updateLastAccessTime(int matchIdx, int /*nComps*/, DepthBgComp* comps, int frameNo)
{
    // Every other component ages by one through the pixel's update count.
    comps[matchIdx].lastAccessedFrame = frameNo;
}

namespace detail {
// lastAccessedTime + nSamples + nConsecutiveAccessingTimes, less the pixel's
// update count, which is the same for all its components.
inline int score(const DepthBgComp& c)
{
    return c.lastAccessedFrame + c.nSamples + c.nConsecutiveAccessingTimes;
}
} // namespace detail

inline int foundNewPosition(int idx, const DepthBgComp* comps)
{
    const int s = detail::score(comps[idx]);
    int p = idx;
    // Relies on the components in front being in order already. The strict comparison leaves equal
    // scores where they are.
    while (p > 0 && detail::score(comps[p - 1]) < s)
        --p;
    return p;
}

inline void insertAtNewPosition(int newPos, int idx, DepthBgComp* comps)
{
    const DepthBgComp moved = comps[idx];
    for (int k = idx; k > newPos; --k)
        comps[k] = comps[k - 1];
    comps[newPos] = moved;
}

inline int sort(int idx, DepthBgComp* comps, int& other)
{
    if (idx <= 0)
        return idx;
    const int p = foundNewPosition(idx, comps);
    if (p == idx)
        return idx;
    insertAtNewPosition(p, idx, comps);
    // Moving slot 3 to slot 1 pushes slots 1 and 2 back by one, so an index of 2 becomes 3. An
    // index of -1 is left alone.
    if (other == idx)
        other = p;
    else if (other >= p && other < idx)
        other += 1;
    return p;
}

inline void sortUpdatedComp(int& matchIdx, int& prevMatchIdx, DepthBgComp* comps)
{
    // The index nearer the front goes first, so the second one is compared with a part of the
    // array that is already in order.
    if (matchIdx < prevMatchIdx) {
        matchIdx = sort(matchIdx, comps, prevMatchIdx);
        prevMatchIdx = sort(prevMatchIdx, comps, matchIdx);
    } else {
        if (prevMatchIdx != -1)
            prevMatchIdx = sort(prevMatchIdx, comps, matchIdx);
        matchIdx = sort(matchIdx, comps, prevMatchIdx);
    }
}

inline void removeOldComponent(int forgetThreshold, int& nComps, DepthBgComp* comps, int& matchIdx, int& prevMatchIdx,
                               int frameNo)
{
    // Runs from the back, so closing a gap shifts only components already checked. More samples
    // earn a longer stay: with a threshold of 500 and 300 samples, a lastAccessedTime of -800
    // stays and -801 goes.
    for (int k = nComps - 1; k >= 0; --k) {
        if (comps[k].lastAccessedTime(frameNo) + comps[k].nSamples >= -forgetThreshold)
            continue;
        for (int j = k; j < nComps - 1; ++j)
            comps[j] = comps[j + 1];
        --nComps;
        for (int* tracked : {&matchIdx, &prevMatchIdx}) {
            if (*tracked == k)
                *tracked = -1;
            else if (*tracked > k)
                *tracked -= 1;
        }
    }
}

inline int CDepthPix::getPixelType(int depth, const DepthModelParams& p)
{
    int idx = -1;
    const int type = classify(depth, comps.data(), nComps, p, frameNo, idx);
    lastDepth = depth;
    // Set only when the match changes, and before matchIdx is overwritten. It tells update which
    // component's visit has just ended.
    prevMatchIdx = idx == matchIdx ? -1 : matchIdx;
    matchIdx = idx;
    return type;
}

inline void CDepthPix::update(const DepthModelParams& p)
{
    frameNo += 1;
    if (prevMatchIdx >= nComps)
        prevMatchIdx = -1;
    // Done before the insertion, which may reuse this very slot and must start its counters
    // afresh.
    if (prevMatchIdx != -1)
        comps[prevMatchIdx].nConsecutiveAccessingTimes += 1;
    if (matchIdx == -1 || matchIdx >= nComps)
        matchIdx = insertComponent(lastDepth, kMaxComps, p.structure.sigma, frameNo, nComps, comps.data());
    else
        updateParam(comps[matchIdx]);
    updateLastAccessTime(matchIdx, nComps, comps.data(), frameNo);
    sortUpdatedComp(matchIdx, prevMatchIdx, comps.data());
    // Pruning comes after sorting, when both indices are final, and only on every 100th update to
    // keep the per-pixel cost low.
    if (frameNo % 100 == 0)
        removeOldComponent(p.structure.forgetThreshold, nComps, comps.data(), matchIdx, prevMatchIdx, frameNo);
}

} // namespace DepthBgSub
