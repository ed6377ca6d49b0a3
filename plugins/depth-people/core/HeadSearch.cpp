#include "HeadSearch.h"

#include "ComplexBetterSampleSelector.h"
#include "PatternSearch.h"
#include "bvRange.h"

#include <cmath>
#include <cstdlib>

namespace headSearch {

namespace {

// sin and cos of k x 11 degrees with pi taken as 3.14.
struct Directions
{
    float sinValues[32];
    float cosValues[32];
    Directions()
    {
        for (int k = 0; k < 32; ++k) {
            const float a = float(k * 11) * 3.14f / 180.0f;
            sinValues[k] = std::sin(a);
            cosValues[k] = std::cos(a);
        }
    }
};

const Directions& directions()
{
    static const Directions d;
    return d;
}

} // namespace

float directionSin(int k) { return directions().sinValues[k]; }
float directionCos(int k) { return directions().cosValues[k]; }

bool computePixCoOrdinate(const TOMatrix<int>& map, const Pos& pos, int d, int k, Pos& out)
{
    const Directions& t = directions();
    out.x = int(float(pos.x) + t.cosValues[k] * float(d));
    out.y = int(float(pos.y) - t.sinValues[k] * float(d));
    return map.contains(out.x, out.y);
}

void getStartingPoint(const DepthObj& obj, Pos& start)
{
    start.x = int(obj.meanX);
    start.y = obj.bbox.yTop;
}

void getGridFgPixels(const Pos& start, int colFrom, int colTo, int rowFrom, int rowTo, int step, int label,
                     const TOMatrix<int>& labelMap, std::list<Pos>& seeds)
{
    for (int i = colFrom; i < colTo; ++i)
        for (int j = rowFrom; j < rowTo; ++j) {
            const Pos p(start.x + i * step, start.y + j * step);
            if (labelMap.contains(p.x, p.y) && labelMap.get(p.x, p.y) == label)
                seeds.push_back(p);
        }
}

bool isConvexPoint(const Pos& pos, int d, const TOMatrix<int>& depthMap)
{
    const int c = depthMap.get(pos.x, pos.y);
    if (c == 0)
        return true;
    int count = 0;
    for (int k = 0; k < 32; k += 4) {
        Pos probe;
        if (!computePixCoOrdinate(depthMap, pos, d, k, probe))
            continue;
        const int p = depthMap.get(probe.x, probe.y);
        if (p - 200 > c || p == 0)
            if (++count > 2)
                return true;
    }
    return false;
}

void removeBadPoints(int radius, const TOMatrix<int>& depthMap, std::list<Pos>& seeds)
{
    const int d = radius * 12 / 10;
    seeds.remove_if([&](const Pos& s) { return !depthMap.contains(s.x, s.y) || !isConvexPoint(s, d, depthMap); });
}

void computeOuterCoverageVector(const TOMatrix<int>& depthMap, const Pos& pos, int radius, std::vector<int>& values)
{
    const int c = depthMap.get(pos.x, pos.y);
    const int reach[3] = {radius * 12 / 10, radius * 11 / 10, radius};
    values.assign(32, 0);
    for (int k = 0; k < 32; ++k)
        for (int d : reach) {
            Pos probe;
            if (!computePixCoOrdinate(depthMap, pos, d, k, probe))
                continue;
            const int p = depthMap.get(probe.x, probe.y);
            if (p == 0 || p - 150 > c) {
                values[std::size_t(k)] = 1;
                break;
            }
        }
}

void computeOuterCoverage(const TOMatrix<int>& depthMap, const Pos& pos, int radius, int& nOuter)
{
    std::vector<int> values;
    computeOuterCoverageVector(depthMap, pos, radius, values);
    std::list<int> run;
    findLongestRange(values, 1, 1, run);
    nOuter = int(run.size());
}

void computeInnerCoverage(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos,
                          int innerRadius, int& nInner)
{
    const int c = depthMap.get(pos.x, pos.y);
    const int nearer = c < 4001 ? 100 : 300, farther = c < 4001 ? 200 : 300;
    nInner = 0;
    for (int k = 0; k < 32; ++k) {
        Pos probe;
        if (!computePixCoOrdinate(depthMap, pos, innerRadius, k, probe) || !labelMap.contains(probe.x, probe.y) ||
            labelMap.get(probe.x, probe.y) != label)
            continue;
        const int p = depthMap.get(probe.x, probe.y);
        if (p == 0 || (c - nearer < p && p < c + farther))
            ++nInner;
    }
}

void evaluatePixelDepth(int label, const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                        int innerRadius, const Pos& pos, int& nOuter, int& nInner)
{
    nOuter = nInner = 0;
    if (!labelMap.contains(pos.x, pos.y) || labelMap.get(pos.x, pos.y) != label || !depthMap.contains(pos.x, pos.y))
        return;
    computeOuterCoverage(depthMap, pos, radius, nOuter);
    computeInnerCoverage(label, depthMap, labelMap, pos, innerRadius, nInner);
}

float evaluateSample(int label, const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                     int innerRadius, const Pos& pos)
{
    int nOuter = 0, nInner = 0;
    evaluatePixelDepth(label, labelMap, depthMap, radius, innerRadius, pos, nOuter, nInner);
    return float(2 * std::abs(nOuter - 28) + 3 * std::abs(nInner - 32)) / 160.0f;
}

float Evaluator::evaluate(const optimizationCommon::Sample& s) const
{
    const Pos p(int(s.params.at(0)), int(s.params.at(1)));
    return evaluateSample(label, *labelMap, *depthMap, radius, innerRadius, p);
}

void initEvaluator(int label, const TOMatrix<int>& labelMap, int radius, int innerRadius,
                   const TOMatrix<int>& depthMap, Evaluator& e)
{
    e.depthMap = &depthMap;
    e.labelMap = &labelMap;
    e.label = label;
    e.radius = radius;
    e.innerRadius = innerRadius;
}

void getBestSamplePatternSearch(const Pos& start, int radius, const patternSearch::GenericEvaluator& evaluator,
                                optimizationCommon::Sample& best)
{
    optimizationCommon::Sample s;
    s.params = {float(start.x), float(start.y)};
    s.value = evaluator.evaluate(s);
    patternSearch::ComplexBetterSampleSelector selector(2);
    patternSearch::PatternSearch search(s, 50, float(radius / 2), 0.99f, &selector);
    search.execute(evaluator, best);
}

bool isGoodHeadPos(const Pos& p, const Rect& box)
{
    return box.xTop < p.x && p.x < box.xBottom && box.yTop < p.y && p.y < box.yBottom;
}

bool isClosePos(const Pos& a, const Pos& b) { return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2; }

void mergeCloseHeadCenters(std::list<HeadCenter>& candidates)
{
    std::list<HeadCenter> kept;
    for (const HeadCenter& c : candidates) {
        bool close = false;
        for (const HeadCenter& k : kept)
            close = close || isClosePos(c.pos, k.pos);
        if (!close)
            kept.push_back(c);
    }
    candidates.swap(kept);
}

void getHeadCenterPatternSearch(const std::list<Pos>& seeds, int radius, int innerRadius,
                                const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                                float weight, DepthObj& obj)
{
    obj.headCenters.clear();
    obj.headCenter.score = 0;
    Evaluator evaluator;
    initEvaluator(label, labelMap, radius, innerRadius, depthMap, evaluator);
    HeadCenter h;
    h.pos = h.leftShoulder = h.rightShoulder = Pos(0, 0);
    h.radius = 100.0f;
    for (const Pos& seed : seeds) {
        optimizationCommon::Sample best;
        getBestSamplePatternSearch(seed, radius, evaluator, best);
        const float cost = best.value;
        if (cost == 1.0f || double(cost) > 0.282)
            continue;
        h.pos = Pos(int(best.params[0]), int(best.params[1]));
        if (!isGoodHeadPos(h.pos, obj.bbox))
            continue;
        h.score = (1 - cost) * weight;
        obj.headCenters.push_back(h);
        if (h.score > obj.headCenter.score || obj.headCenter.score == 0)
            obj.headCenter = h;
    }
    mergeCloseHeadCenters(obj.headCenters);
}

void getHeadSeeds(const DepthObj& obj, float fy, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                  std::list<Pos>& seeds, int& radius, int& innerRadius)
{
    const int z = int(obj.pos3D.z);
    seeds.clear();
    radius = innerRadius = 0;
    if (z <= 0)
        return;
    radius = int(150.0f * fy / float(z));
    innerRadius = int(60.0f * fy / float(z));
    const int step = int(100.0f * fy / float(z));
    Pos start;
    getStartingPoint(obj, start);
    getGridFgPixels(start, -10, 10, 0, 15, step, obj.curObjId, labelMap, seeds);
    removeBadPoints(radius, depthMap, seeds);
}

} // namespace headSearch
