/*
 * Finds the heads of a segmented object by probing two rings of 32 directions around a pixel: on
 * the outer ring the depth should fall away to the background, on the inner ring it should stay on
 * the object. getHeadSeeds lays a grid of start pixels from the object's top downwards and turns
 * the head's size into ring radii in pixels; getHeadCenterPatternSearch takes those seeds and
 * radii, runs one search per seed on the cost of evaluateSample, and writes the accepted positions
 * and the best one into the object. Both steps need the same label and maps, unchanged while the
 * searches run, because costs already computed are reused from per-thread buffers. Other functions
 * measure the same coverages at a given pixel, turn them into a likelihood near a previous
 * position, group pixels, and move a position towards the middle of its outline.
 */
#include "HeadSearch.h"

#include "ComplexBetterSampleSelector.h"
#include "Geometry.h"
#include "ObjectContours.h"
#include "PatternSearch.h"
#include "bvRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace headSearch {

namespace {

// sin and cos of k x 11 degrees with pi taken as 3.14.
struct Directions
{
    float sinValues[32];
    float cosValues[32];
    Directions()
    {
        // The last direction stands at 31 x 11 = 341 degrees, so the gap back to direction 0 is 19
        // degrees, though the circular run counts the two as neighbours like any other pair.
        for (int k = 0; k < 32; ++k) {
            const float a = float(k * 11) * 3.14f / 180.0f;
            sinValues[k] = std::sin(a);
            cosValues[k] = std::cos(a);
        }
    }
};

const Directions& directions()
{
    // Built once on first use, which C++ guarantees also when several threads arrive together, and
    // only read afterwards.
    static const Directions d;
    return d;
}

// The probe tests of the rings, inlined into the cost's loops (they run for
// every probe of every evaluation); the public operations below call them.

inline bool probeAt(const TOMatrix<int>& map, const Pos& pos, int d, int k, Pos& out)
{
    // The tables have 32 entries and k is not checked, so k must lie in 0 to 31.
    const Directions& t = directions();
    out.x = int(float(pos.x) + t.cosValues[k] * float(d));
    // Image rows grow downwards, so the sine is subtracted: k = 8 (88 degrees) probes almost
    // straight above the centre. The position is written even when it falls outside the map; only
    // the return value tells whether it may be read.
    out.y = int(float(pos.y) - t.sinValues[k] * float(d));
    return map.contains(out.x, out.y);
}

// A pixel without a reading (0) counts as background. Otherwise it must lie more than 150 behind
// the centre: for c = 2000, 2150 fails and 2151 passes.
inline bool isGoodOuterDepth(int p, int c) { return p == 0 || p - 150 > c; }

inline bool outerAt(const TOMatrix<int>& depthMap, const Pos& pos, int c, int d, int k)
{
    // The bounds test comes first in the condition, so a probe outside the map is never read and
    // counts as no background.
    Pos probe;
    return probeAt(depthMap, pos, d, k, probe) && isGoodOuterDepth(depthMap.get(probe.x, probe.y), c);
}

// Tolerances of the inner ring around the centre's depth c.
inline void innerBand(int c, int& nearer, int& farther)
{
    // Both limits are exclusive in innerAt: a centre at 2000 accepts 1901 to 2199, a centre at
    // 5000 accepts 4701 to 5299.
    nearer = c < 4001 ? 100 : 300;
    farther = c < 4001 ? 200 : 300;
}

// A probe is good when it carries the object's label and its depth stays in the band around the
// centre. The label is tested first, so a pixel without a reading counts only where the
// segmentation gave it to the object.
inline bool innerAt(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos, int c,
                    int nearer, int farther, int innerRadius, int k)
{
    Pos probe;
    if (!probeAt(depthMap, pos, innerRadius, k, probe) || !labelMap.contains(probe.x, probe.y) ||
        labelMap.get(probe.x, probe.y) != label)
        return false;
    const int p = depthMap.get(probe.x, probe.y);
    return p == 0 || (c - nearer < p && p < c + farther);
}

} // namespace

float directionSin(int k) { return directions().sinValues[k]; }
float directionCos(int k) { return directions().cosValues[k]; }

bool computePixCoOrdinate(const TOMatrix<int>& map, const Pos& pos, int d, int k, Pos& out)
{
    return probeAt(map, pos, d, k, out);
}

// When the probe leaves the map, `depth` keeps the caller's value, so it may be used only after a
// true return.
bool computeDepthDirection(const TOMatrix<int>& depthMap, const Pos& pos, int d, int k, int& depth, Pos& probe)
{
    if (!computePixCoOrdinate(depthMap, pos, d, k, probe))
        return false;
    depth = depthMap.get(probe.x, probe.y);
    return true;
}

// The start pairs the object's mean column with the top row of its box, so it need not be a pixel
// of the object; getGridFgPixels tests the label of each grid point.
void getStartingPoint(const DepthObj& obj, Pos& start)
{
    start.x = int(obj.meanX);
    start.y = obj.bbox.yTop;
}

// The ranges are half open and count grid steps from `start`, not pixels. Seeds are appended
// column by column, left to right and top down within a column, and this order later decides which
// of two close head positions stays in the list.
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

// Tells whether a pixel lies near an outline: of the eight directions 44 degrees apart, at least
// three must show no reading or a depth more than 200 behind the pixel. Directions that leave the
// map count for neither side, so near the image's border three must still be found among the rest.
// The pixel itself must lie inside the map.
bool isConvexPoint(const Pos& pos, int d, const TOMatrix<int>& depthMap)
{
    const int c = depthMap.get(pos.x, pos.y);
    // Without a depth of its own the pixel cannot be compared with its surroundings, so it is kept
    // as a seed rather than dropped.
    if (c == 0)
        return true;
    int count = 0;
    for (int k = 0; k < 32; k += 4) {
        Pos probe;
        int p = 0;
        if (!computeDepthDirection(depthMap, pos, d, k, p, probe))
            continue;
        if (p - 200 > c || p == 0)
            if (++count > 2)
                return true;
    }
    return false;
}

bool isGoodPoint(int d, const TOMatrix<int>& depthMap, const Pos& seed) { return isConvexPoint(seed, d, depthMap); }

void removeBadPoints(int radius, const TOMatrix<int>& depthMap, std::list<Pos>& seeds)
{
    // Probes at the farthest reach of the outer ring, 1.2 radii in whole pixels: radius 27 gives
    // 324 / 10 = 32. A seed deep inside the body finds the body on all sides at that distance and
    // is dropped before the costly search.
    const int d = radius * 12 / 10;
    seeds.remove_if([&](const Pos& s) { return !depthMap.contains(s.x, s.y) || !isGoodPoint(d, depthMap, s); });
}

bool isGoodOuterPoint(int p, int c) { return isGoodOuterDepth(p, c); }

bool isGoodOuterPoint(const TOMatrix<int>& depthMap, const Pos& pos, int c, int d, int k)
{
    return outerAt(depthMap, pos, c, d, k);
}

bool isGoodInnerPoint(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos, int c,
                      int innerRadius, int k)
{
    int nearer = 0, farther = 0;
    innerBand(c, nearer, farther);
    return innerAt(label, depthMap, labelMap, pos, c, nearer, farther, innerRadius, k);
}

// Marks each direction with 1 when at least one of its three reaches finds background, so a head
// somewhat larger or smaller than expected is not lost. `pos` must lie inside the depth map, as
// its depth is read without a test.
void computeOuterCoverageVector(const TOMatrix<int>& depthMap, const Pos& pos, int radius, std::vector<int>& values)
{
    const int c = depthMap.get(pos.x, pos.y);
    // For radius 27 the reaches are 32, 29 and 27 pixels. The farthest is tried first, and the
    // first hit ends the direction.
    const int reach[3] = {radius * 12 / 10, radius * 11 / 10, radius};
    values.assign(32, 0);
    for (int k = 0; k < 32; ++k)
        for (int d : reach)
            if (outerAt(depthMap, pos, c, d, k)) {
                values[std::size_t(k)] = 1;
                break;
            }
}

void computeOuterCoverage(const TOMatrix<int>& depthMap, const Pos& pos, int radius, int& nOuter)
{
    // The length of the longest circular run (findLongestRange's list size),
    // counted on the thread's buffers: the search evaluates thousands of
    // positions a frame.
    thread_local std::vector<int> values, doubled;
    computeOuterCoverageVector(depthMap, pos, radius, values);
    nOuter = longestRunLength(values, doubled);
}

// Writing the circle twice turns a run across its end into a plain one: good directions 20 to 31
// and 0 to 9 appear as 20 to 41, a length of 22. With all 32 good the run is 64 long and is cut to
// 32. `doubled` is only working space, resized here, so callers can keep it between calls.
int longestRunLength(const std::vector<int>& values, std::vector<int>& doubled)
{
    const int n = int(values.size());
    doubled.resize(2 * values.size());
    duplicate(values, doubled);
    int start = -1, end = -1;
    findLongestRangeNoLoop(doubled, 1, 1, start, end);
    // A run through the sequence's end is folded onto it: at most n indices.
    return start < 0 && end < 0 ? 0 : std::min(end - start + 1, n);
}

// Counts good directions wherever they lie, unlike the outer coverage, which needs them in one
// unbroken run: a single bad inner probe costs one direction, while a single bad outer probe can
// halve the result. `pos` must lie inside the depth map.
void computeInnerCoverage(int label, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const Pos& pos,
                          int innerRadius, int& nInner)
{
    const int c = depthMap.get(pos.x, pos.y);
    int nearer = 0, farther = 0;
    innerBand(c, nearer, farther);
    nInner = 0;
    for (int k = 0; k < 32; ++k)
        if (innerAt(label, depthMap, labelMap, pos, c, nearer, farther, innerRadius, k))
            ++nInner;
}

void evaluatePixelDepth(int label, const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                        int innerRadius, const Pos& pos, int& nOuter, int& nInner)
{
    nOuter = nInner = 0;
    // The coverage functions read the depth at `pos` without a test, so this check has to come
    // before them. A position off the object keeps both counts at 0, which evaluateSample turns
    // into its highest cost.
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
    // The cost is 0 at an outer run of 28 and a full inner ring of 32. An outer run of 32 costs 8
    // / 160 = 0.05, so an object open on all sides ranks slightly behind one that closes off four
    // directions. With both counts 0 the cost is (56 + 96) / 160 = 0.95, the highest there is.
    return float(2 * std::abs(nOuter - 28) + 3 * std::abs(nInner - 32)) / 160.0f;
}

float Evaluator::evaluate(const optimizationCommon::Sample& s) const
{
    // The search moves in fractions of a pixel; cutting them off makes nearby samples share one
    // pixel and one cost. `at` throws if a sample has fewer than two parameters.
    const Pos p(int(s.params.at(0)), int(s.params.at(1)));
    return evaluateSample(label, *labelMap, *depthMap, radius, innerRadius, p);
}

// Only the addresses of the maps are kept, so both must outlive the evaluator.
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
    // The start's own cost is computed before the search is built, so the search begins from a
    // sample that already has its value.
    s.value = evaluator.evaluate(s);
    patternSearch::ComplexBetterSampleSelector selector(2);
    // The search is given the selector's address, so the selector must stay alive until execute
    // returns.
    patternSearch::PatternSearch search(s, 50, float(radius / 2), 0.99f, &selector);
    search.execute(evaluator, best);
}

bool isGoodHeadPos(const Pos& p, const Rect& box)
{
    // Positions on the box's edge are refused as well. Seeds of the first grid row lie on the top
    // edge, so a search that ends there without moving down gives no head.
    return box.xTop < p.x && p.x < box.xBottom && box.yTop < p.y && p.y < box.yBottom;
}

bool isClosePos(const Pos& a, const Pos& b) { return std::abs(a.x - b.x) <= 2 && std::abs(a.y - b.y) <= 2; }

// The first of several close positions stays, whatever their scores, and only kept ones are
// compared: of columns 10, 12 and 14 in one row, 12 is dropped for 10, while 14 stays because it
// is 4 pixels from 10.
void add(const HeadCenter& c, std::list<HeadCenter>& kept)
{
    for (const HeadCenter& k : kept)
        if (isClosePos(c.pos, k.pos))
            return;
    kept.push_back(c);
}

void mergeCloseHeadCenters(std::list<HeadCenter>& candidates)
{
    std::list<HeadCenter> kept;
    for (const HeadCenter& c : candidates)
        add(c, kept);
    candidates.swap(kept);
}

namespace {

// The head cost of one object's searches, each image position's cost
// computed once: the searches from neighbouring seeds run into the same
// positions and a compass search comes back to where it was. The costs are
// kept in the thread's buffers the size of the label map, stamped with the
// searches they belong to, so a new object's searches start without
// clearing them.
class RememberedCosts : public patternSearch::GenericEvaluator
{
public:
    explicit RememberedCosts(const Evaluator& e) : m_e(e)
    {
        const std::size_t n = std::size_t(e.labelMap->width) * std::size_t(e.labelMap->height);
        // Only the number of pixels is compared. A map of another shape but equal size can reuse
        // the buffers, because old entries carry an older stamp and are never read as current.
        if (buffers().cost.size() != n) {
            buffers().cost.assign(n, 0.0f);
            buffers().stamp.assign(n, 0u);
        }
        // Stamp 0 means never computed, so the running number must not be 0 when it is used.
        if (++buffers().searches == 0) { // the stamps wrapped round: none of them is current
            std::fill(buffers().stamp.begin(), buffers().stamp.end(), 0u);
            buffers().searches = 1;
        }
        m_searches = buffers().searches;
    }

    float evaluate(const optimizationCommon::Sample& s) const override
    {
        const Pos p(int(s.params.at(0)), int(s.params.at(1)));
        // A position outside the label map has no slot in the buffers. evaluateSample handles it
        // without reading either map and returns 0.95, which leads the search back to the object.
        if (!m_e.labelMap->contains(p.x, p.y))
            return evaluateSample(m_e.label, *m_e.labelMap, *m_e.depthMap, m_e.radius, m_e.innerRadius, p);
        Buffers& b = buffers();
        // Row by row index into buffers of width x height; the contains test above keeps it in
        // range.
        const std::size_t i = std::size_t(p.x) + std::size_t(p.y) * std::size_t(m_e.labelMap->width);
        if (b.stamp[i] != m_searches) {
            b.cost[i] = evaluateSample(m_e.label, *m_e.labelMap, *m_e.depthMap, m_e.radius, m_e.innerRadius, p);
            b.stamp[i] = m_searches;
        }
        return b.cost[i];
    }

private:
    struct Buffers
    {
        std::vector<float> cost;
        std::vector<unsigned> stamp;
        unsigned searches = 0;
    };
    static Buffers& buffers()
    {
        thread_local Buffers b;
        return b;
    }

    // Held by reference, so the evaluator passed to the constructor must live as long as this
    // object.
    const Evaluator& m_e;
    unsigned m_searches = 0;
};

} // namespace

// Replaces the object's candidates with one result per successful seed and keeps the best scored
// in headCenter. When no seed succeeds, the list is empty and headCenter has score 0 but its old
// position, so callers must look at the score first.
void getHeadCenterPatternSearch(const std::list<Pos>& seeds, int radius, int innerRadius,
                                const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                                float weight, DepthObj& obj)
{
    obj.headCenters.clear();
    obj.headCenter.score = 0;
    Evaluator costs;
    initEvaluator(label, labelMap, radius, innerRadius, depthMap, costs);
    const RememberedCosts evaluator(costs);
    HeadCenter h;
    h.pos = h.leftShoulder = h.rightShoulder = Pos(0, 0);
    h.radius = 100.0f;
    for (const Pos& seed : seeds) {
        optimizationCommon::Sample best;
        getBestSamplePatternSearch(seed, radius, evaluator, best);
        const float cost = best.value;
        // 0.282 x 160 is just above 45, so the weighted misses may add up to 45. An outer run of
        // 20 and an inner count of 23 give 16 + 27 = 43 and pass; an inner count of 22 gives 46
        // and is refused.
        if (cost == 1.0f || double(cost) > 0.282)
            continue;
        h.pos = Pos(int(best.params[0]), int(best.params[1]));
        if (!isGoodHeadPos(h.pos, obj.bbox))
            continue;
        h.score = (1 - cost) * weight;
        obj.headCenters.push_back(h);
        // A score of 0 marks that no head is stored yet, so the first candidate is taken even if
        // `weight` makes its score 0 or less. On equal positive scores the earlier seed's head
        // stays.
        if (h.score > obj.headCenter.score || obj.headCenter.score == 0)
            obj.headCenter = h;
    }
    // Merging comes after the best head is chosen, since it keeps the first of close positions and
    // not the best. The list may therefore hold a close neighbour of headCenter instead of
    // headCenter itself.
    mergeCloseHeadCenters(obj.headCenters);
}

void getHeadSeeds(const DepthObj& obj, float fy, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                  std::list<Pos>& seeds, int& radius, int& innerRadius)
{
    const int z = int(obj.pos3D.z);
    seeds.clear();
    radius = innerRadius = 0;
    // Without a positive depth nothing can be scaled and the divisions below would fail; the
    // caller gets no seeds and both radii 0.
    if (z <= 0)
        return;
    // Millimetres become pixels by fy / z. With fy = 360 and z = 2000, 150 mm gives an outer
    // radius of 27, 60 mm an inner radius of 10 (10.8 cut off) and 100 mm a grid step of 18.
    radius = int(150.0f * fy / float(z));
    innerRadius = int(60.0f * fy / float(z));
    const int step = int(100.0f * fy / float(z));
    Pos start;
    getStartingPoint(obj, start);
    // Twenty columns and fifteen rows at 100 mm reach about 1 m to the left of the mean column,
    // 0.9 m to the right and 1.4 m below the top, so heads beside or below the highest point get
    // seeds too.
    getGridFgPixels(start, -10, 10, 0, 15, step, obj.curObjId, labelMap, seeds);
    removeBadPoints(radius, depthMap, seeds);
}

void computeLogLikelihood(const HeadFeatureModels& good, const HeadFeatureModels&, int nOuter, int nInner,
                          float distance, float colorDistance, float& likelihood)
{
    const float l = good.computeLogLikelihood(nOuter, nInner, distance, colorDistance);
    // Log likelihoods of -10 or less become exactly 0; exp(-10) is about 0.000045.
    likelihood = l > -10 ? std::exp(l) : 0.0f;
}

// Measures both coverages at `pos`, places the pixel in camera space and lets the model judge them
// together with the distance to `previous`, which must be in the same camera coordinates, with y
// growing downwards. The likelihood stays 0 when the pixel is outside a map or has no depth.
void evaluateHeadCenter(const CalibrationParameter& calib, const HeadFeatureModels& good,
                        const HeadFeatureModels& noise, int label, const TOMatrix<int>& labelMap,
                        const TOMatrix<int>& depthMap, int radius, const Pos& pos, const Geometry::Pos3D& previous,
                        float& likelihood)
{
    likelihood = 0;
    if (!depthMap.contains(pos.x, pos.y) || !labelMap.contains(pos.x, pos.y))
        return;
    const int z = depthMap.get(pos.x, pos.y);
    const int ifx = int(calib.fx), ify = int(calib.fy);
    // The focal lengths are tested after being cut to whole numbers, because those are the
    // divisors below; an fx of 0.5 would also divide by zero.
    if (z == 0 || ifx == 0 || ify == 0)
        return;
    int nOuter = 0, nInner = 0;
    computeOuterCoverage(depthMap, pos, radius, nOuter);
    // The inner radius follows the pixel's own depth, while the outer radius comes from the
    // caller.
    computeInnerCoverage(label, depthMap, labelMap, pos, int(60.0f * calib.fy / float(z)), nInner);
    // Whole-number arithmetic: with cx = 256, column 300, z = 2000 and ifx = 365, x is 88000 / 365
    // = 241.
    const float x = float(((pos.x - int(calib.cx)) * z) / ifx);
    const float y = float(((pos.y - int(calib.cy)) * z) / ify);
    const float distance = Geometry::distance(Geometry::Pos3D(x, y, float(z)), previous);
    computeLogLikelihood(good, noise, nOuter, nInner, distance, 0.0f, likelihood);
}

// Forms groups of one or two points: each free point takes the first later free one in its row or
// column that is near enough, then its group is closed. The result therefore depends on the order
// of `points`.
void groupFgPixels(const std::vector<Pos>& points, int distance, std::list<std::list<Pos>>& groups)
{
    std::vector<bool> taken(points.size(), false);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (taken[i])
            continue;
        taken[i] = true;
        const Pos& a = points[i];
        std::list<Pos> group{a};
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const Pos& b = points[j];
            // With one coordinate equal, the difference of the sums is the distance along the
            // other. For a distance of 18, (100, 50) pairs with (119, 50) but not with (120, 50).
            if (taken[j] || (a.x != b.x && a.y != b.y) || std::abs((a.x + a.y) - (b.x + b.y)) > distance + 1)
                continue;
            taken[j] = true;
            group.push_back(b);
            break;
        }
        groups.push_back(group);
    }
}

Pos add(const Pos& a, const Pos& b) { return Pos(a.x + b.x, a.y + b.y); }

Pos findMean(const std::list<Pos>& points)
{
    // An empty list gives (-1, -1), a position outside any map, and avoids dividing by zero.
    if (points.empty())
        return Pos(-1, -1);
    Pos sum(0, 0);
    for (const Pos& p : points)
        sum = add(sum, p);
    const int n = int(points.size());
    return Pos(sum.x / n, sum.y / n);
}

// Tries the eight directions 44 degrees apart in rising order and returns the first found in
// neither list, or -1 when all are used.
int createNewDirection(const std::list<int>& used1, const std::list<int>& used2)
{
    for (int k = 0; k < 32; k += 4)
        if (std::find(used1.begin(), used1.end(), k) == used1.end() &&
            std::find(used2.begin(), used2.end(), k) == used2.end())
            return k;
    return -1;
}

bool createNewPoint(const Pos& centre, int size, const TOMatrix<int>&, int label, const TOMatrix<int>& labelMap,
                    const std::list<int>& used, Pos& out, int)
{
    // The direction only depends on the lists, so choosing it again cannot
    // give another probe.
    const int k = createNewDirection(std::list<int>(), used);
    Pos probe;
    // The map test has to precede the label read. On failure `out` keeps its value.
    if (k < 0 || !computePixCoOrdinate(labelMap, centre, size / 2, k, probe) || labelMap.get(probe.x, probe.y) != label)
        return false;
    out = probe;
    return true;
}

bool addSampleToGroups(int size, const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                       std::list<Pos>& group)
{
    if (group.empty())
        return false;
    Pos centre = group.front();
    if (group.size() > 1) {
        centre = findMean(group);
        group.push_back(centre);
    }
    std::list<int> used;
    const int attempts = 4 - int(group.size());
    for (int i = 0; i < attempts; ++i) {
        Pos p;
        if (createNewPoint(centre, size, depthMap, label, labelMap, used, p, 0)) {
            group.push_back(p);
            used.push_back(0);
        }
    }
    // A group still holding a single point has found no companion on the object; the list version
    // below removes it on this false.
    return group.size() > 1;
}

void addSampleToGroups(int size, const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap,
                       std::list<std::list<Pos>>& groups)
{
    groups.remove_if([&](std::list<Pos>& g) { return !addSampleToGroups(size, depthMap, label, labelMap, g); });
}

void getBestSample(const std::list<Pos>&, const Evaluator&, optimizationCommon::Sample&) {}

void getHeadCenter(const std::list<std::list<Pos>>& groups, int radius, int innerRadius,
                   const TOMatrix<int>& depthMap, int label, const TOMatrix<int>& labelMap, const CIntImg&,
                   DepthObj& obj)
{
    Evaluator evaluator;
    initEvaluator(label, labelMap, radius, innerRadius, depthMap, evaluator);
    optimizationCommon::Sample kept;
    kept.value = 1;
    bool found = false;
    for (const std::list<Pos>& g : groups) {
        optimizationCommon::Sample s;
        getBestSample(g, evaluator, s);
        if (s.params.size() < 2)
            continue;
        if (s.value < kept.value || kept.value == 1) {
            kept = s;
            found = true;
        }
    }
    if (!found)
        return;
    obj.headCenter.pos = Pos(int(kept.params[0]), int(kept.params[1]));
    obj.headCenter.score = 1 - kept.value;
}

// With no points `out` stays as it was, instead of taking findMean's (-1, -1).
void computeNewCenter(const std::list<Pos>& points, Pos& out)
{
    if (!points.empty())
        out = findMean(points);
}

// Walks outwards from `pos` one pixel at a time until it meets the frame's border or the object's
// outline. At the frame's border `inner` is not set, so the caller must give it a value
// beforehand. False when neither is met in fewer than `steps` pixels.
bool findEdgePos(int label, const TOMatrix<int>& labelMap, int k, int steps, int inset, const TOMatrix<int>& frame,
                 Pos pos, Pos& edge, Pos& inner)
{
    // Starting at 1 also keeps the division by d below valid.
    for (int d = 1; d < steps; ++d) {
        Pos probe;
        const bool inside = computePixCoOrdinate(frame, pos, d, k, probe);
        if (!inside || probe.x == 0 || probe.y == 0 || probe.x == frame.width - 1 || probe.y == frame.height - 1) {
            edge = probe;
            return true;
        }
        if (contours::isBorderPoint(labelMap, label, probe.x, probe.y)) {
            edge = probe;
            // Goes back from the edge along the ray by `inset` pixels, past `pos` when the inset
            // is longer than d.
            inner = Pos(edge.x - inset * (edge.x - pos.x) / d, edge.y - inset * (edge.y - pos.y) / d);
            return true;
        }
    }
    return false;
}

// Recentres `pos` between the outlines around it, each ray voting with the point `steps` pixels
// back from its edge. For radius 27, steps is 40: with an edge 10 pixels to the right and one 30
// to the left, the votes lie 30 to the left and 10 to the right, and their mean is 10 to the left,
// midway between the edges.
void adjustHeadCenterPos(int label, const TOMatrix<int>& labelMap, int radius, const TOMatrix<int>& frame, Pos& pos)
{
    const int steps = radius * 15 / 10;
    std::list<Pos> inner;
    for (int k = 0; k < 32; ++k) {
        // Starting from `pos` makes a ray that ends at the frame's border vote for staying in
        // place; a ray that meets nothing has no vote.
        Pos edge, in = pos;
        if (findEdgePos(label, labelMap, k, steps, steps, frame, pos, edge, in))
            inner.push_back(in);
    }
    if (inner.empty())
        return;
    const Pos m = findMean(inner);
    // The mean can fall into a gap or beside the object; then the position is left alone.
    if (labelMap.contains(m.x, m.y) && labelMap.get(m.x, m.y) == label)
        pos = m;
}

bool isBorderDepthPoint(int x, int y, const TOMatrix<int>& depthMap)
{
    if (!depthMap.contains(x, y))
        return false;
    // A pixel on the map's edge counts as a border at once, which also keeps the 3 x 3
    // neighbourhood below inside the map.
    if (x == 0 || y == 0 || x == depthMap.width - 1 || y == depthMap.height - 1)
        return true;
    const int c = depthMap.get(x, y);
    for (int r = y - 1; r <= y + 1; ++r)
        for (int col = x - 1; col <= x + 1; ++col) {
            const int d = depthMap.get(col, r);
            // Only steps to something farther count, so a depth step is noticed from its nearer
            // side. The centre is among the nine pixels, so one without a reading is a border too.
            if (d == 0 || d - c > 100)
                return true;
        }
    return false;
}

// True as soon as one of the points Geometry::getPoints gives for the two ends is a depth border,
// meaning that the surface between them is broken by a step or a missing reading.
bool havingBorder(Pos a, Pos b, const TOMatrix<int>& depthMap, const TOMatrix<int>&)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D(b.x, b.y), Geometry::CoOrdinate2D(a.x, a.y), points);
    for (const Geometry::CoOrdinate2D& p : points)
        if (isBorderDepthPoint(p.x, p.y, depthMap))
            return true;
    return false;
}

// Takes ring sizes in millimetres and scales them by the depth at `p` itself. Both counts are 0
// outside the depth map or without a reading. The counts come back inner first, the reverse of
// evaluatePixelDepth, and as both are int references the compiler does not notice a swap.
void computeInnerOuterCoverage(Pos p, int label, const CalibrationParameter& calib, const TOMatrix<int>& depthMap,
                               const TOMatrix<int>& labelMap, int outerMm, int innerMm, int& nInner, int& nOuter)
{
    nInner = nOuter = 0;
    if (!depthMap.contains(p.x, p.y))
        return;
    const int z = depthMap.get(p.x, p.y);
    if (z == 0)
        return;
    const int outer = int(float(outerMm) * calib.fy / float(z));
    const int inner = int(float(innerMm) * calib.fy / float(z));
    computeOuterCoverage(depthMap, p, outer, nOuter);
    computeInnerCoverage(label, depthMap, labelMap, p, inner, nInner);
}

// Appends to `samples` without clearing it. Seeds off the object are not skipped but enter with
// the highest cost, 0.95.
void createSamples(const std::list<Pos>& seeds, int radius, int innerRadius, const TOMatrix<int>& depthMap, int label,
                   const TOMatrix<int>& labelMap, std::vector<optimizationCommon::Sample>& samples)
{
    for (const Pos& seed : seeds) {
        optimizationCommon::Sample s;
        s.params = {float(seed.x), float(seed.y)};
        s.value = evaluateSample(label, labelMap, depthMap, radius, innerRadius, seed);
        samples.push_back(s);
    }
}

void printPatternSearchHeadCenters(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int radius,
                                   int innerRadius, const DepthObj& obj, std::ostream& out)
{
    for (const HeadCenter& c : obj.headCenters) {
        int nOuter = 0, nInner = 0;
        // Candidates keep only their score, so the coverages are measured again; they match those
        // of the search only with the same radii and maps.
        evaluatePixelDepth(obj.curObjId, labelMap, depthMap, radius, innerRadius, c.pos, nOuter, nInner);
        out << "\n candidateHeadCenters: " << c.pos.x << ' ' << c.pos.y << "\n nInnerCoverage, nOuterCoverage: "
            << nInner << ' ' << nOuter;
    }
    out << '\n';
}

} // namespace headSearch
