/*
 * Finds head circles on an object's silhouette. detectPossibleHeadPositions measures the bending
 * at each contour point, turns runs of head-like bending into circles, re-centres and merges them,
 * drops those that do not fit the label map, and scores the rest by how many of 32 directions meet
 * the silhouette near the circle. The select functions then choose one candidate from the list. A
 * second group of functions searches arcs without an angle table and tests candidates against the
 * depth map. Positions are in pixels and radii in millimetres, so r converts wherever the two
 * meet.
 */
#include "ContourHeadDetection.h"

#include "HeadSearch.h"
#include "ObjectContours.h"
#include "vyrConsoleWait.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>

namespace contourHead {

namespace {

// Squared pixel distance; thresholds compared with it must be squared too, which saves the root.
int dist2(const Pos& a, const Pos& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

const Pos& at(const std::vector<Pos>& border, int i)
{
    // The second modulo brings negative indices back into range: with 100 points, index -3 becomes
    // 97. The border must not be empty, since n is the divisor.
    const int n = int(border.size());
    return border[std::size_t(((i % n) + n) % n)];
}

// Point at distance d (pixels, real) in direction k of the 11-degree tables.
Pos probe(const Pos& c, float d, int k)
{
    // Image rows grow downwards, so the sine is subtracted to make the angles turn
    // counter-clockwise on screen.
    return Pos(int(float(c.x) + headSearch::directionCos(k) * d), int(float(c.y) - headSearch::directionSin(k) * d));
}

// The points of the segment from a to b (both included).
std::list<Geometry::CoOrdinate2D> segment(const Pos& a, const Pos& b)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D(a.x, a.y), Geometry::CoOrdinate2D(b.x, b.y), points);
    return points;
}

// The point of the segment from i to o that `accept` takes, nearest to e
// (the first of equal distances).
template <class Accept>
bool closestOnSegment(const Pos& e, const Pos& i, const Pos& o, Accept accept, int& dist2Out, Pos& out)
{
    // When nothing is accepted, dist2Out and out keep the caller's values, so they may be read
    // only after a true result.
    bool found = false;
    for (const Geometry::CoOrdinate2D& q : segment(i, o)) {
        const Pos p(q.x, q.y);
        if (!accept(p))
            continue;
        const int d = dist2(p, e);
        if (!found || d < dist2Out) {
            dist2Out = d;
            out = p;
            found = true;
        }
    }
    return found;
}

float pixelDistance(const Pos& a, const Pos& b) { return std::sqrt(float(dist2(a, b))); }

} // namespace

bool isInsidePoint(const TOMatrix<int>& labelMap, int label, const Pos& p)
{
    // The bounds test comes first, so a point outside the map counts as outside the object instead
    // of being read.
    return labelMap.contains(p.x, p.y) && labelMap.get(p.x, p.y) == label;
}

void computeMiddlePoint(const Pos& a, const Pos& b, Pos& out) { out = Pos((a.x + b.x) / 2, (a.y + b.y) / 2); }

void getPointCenter(int d, const std::vector<Pos>& border, int j, Pos& out)
{
    computeMiddlePoint(at(border, j - d), at(border, j + d), out);
}

bool isOuterAngle(const Pos&, const Pos&, const Pos&) { return false; }

void computeImageLength2(int mm, float q, int& half, int& length)
{
    // The length is twice mm in pixels, and half is half its square, that is twice the squared
    // pixel length of mm. For 60 mm at 3 mm per pixel the length is 40 and half is 800.
    length = int(float(mm) / q * 2);
    half = length * length / 2;
}

bool isGoodDistance(int h60, int l60, int h130, int, const Pos& p, const Pos& a, const Pos& b)
{
    const int da = dist2(p, a), db = dist2(p, b), dc = dist2(a, b);
    // The limits apply to squared distances. The cap of 25 means that 5 pixels between p and each
    // neighbour are enough, however fine the resolution. The upper limit h130 corresponds to about
    // 1.41 times 130 mm, or some 184 mm.
    const int m = std::min(h60 / 4, 25);
    return m <= da && da <= h130 && m <= db && db <= h130 && dc >= std::min(l60, 50);
}

int computePointAngle(const Pos& p, const Pos& a, const Pos& b)
{
    const float da = float(dist2(p, a)), db = float(dist2(p, b)), dc = float(dist2(a, b));
    // A side of length zero has no direction and would make the divisor below zero.
    if (da == 0 || db == 0)
        return -1;
    // Law of cosines on squared lengths. Sides of 3 and 4 with a chord of 5 give (9 + 16 - 25) /
    // 24 = 0, so 90 degrees. The clamp keeps rounding from pushing the value past 1, where acos
    // returns NaN.
    const float cosine = std::max(-1.0f, std::min(1.0f, (da + db - dc) / (2 * std::sqrt(da * db))));
    return int(std::acos(cosine) * 180.0f / 3.14159f);
}

bool computePointAngles(int d, const std::vector<Pos>& border, std::vector<int>& angles)
{
    const int n = int(border.size());
    // Below 2d points the neighbours d before and d after would overlap around the closed contour.
    // The angles are left untouched in that case.
    if (d <= 0 || n < 2 * d)
        return false;
    // Recovers whole millimetres per pixel from the step, as d spans 150 mm: d = 37 gives 4. The
    // integer division drops the fraction.
    const float q = float(150 / d);
    int l60, h60, l130, h130;
    computeImageLength2(60, q, h60, l60);
    computeImageLength2(130, q, h130, l130);
    // Points that fail the distance test keep -1, which lies outside the 81 to 119 range and so
    // ends an arc there.
    angles.assign(std::size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const Pos& p = border[std::size_t(i)];
        const Pos& a = at(border, i - d);
        const Pos& b = at(border, i + d);
        if (isGoodDistance(h60, l60, h130, l130, p, a, b) && !isOuterAngle(p, a, b))
            angles[std::size_t(i)] = computePointAngle(p, a, b);
    }
    return true;
}

// The indices s to e - 1 must lie inside the border, because the contour point is read without
// wrapping; only its neighbours wrap.
void getCenter(float r, float df, int s, int e, const std::vector<Pos>& border, HeadCenter& c)
{
    const int d = int(df);
    long long sx = 0, sy = 0, sd = 0;
    for (int j = s; j < e; ++j) {
        Pos m;
        getPointCenter(d, border, j, m);
        sx += m.x;
        sy += m.y;
        // Each distance is cut to whole pixels, and so is their mean below. Distances of 20, 21
        // and 21 give 62 / 3 = 20, which at 4 mm per pixel is a radius of 80.
        sd += int(std::sqrt(float(dist2(m, border[std::size_t(j)]))));
    }
    c.pos = c.leftShoulder = c.rightShoulder = Pos(0, 0);
    c.pointCount = e - s;
    // An empty arc returns with a zero position and its radius unchanged, before the divisions by
    // the point count.
    if (c.pointCount <= 0)
        return;
    c.pos = Pos(int(sx / c.pointCount), int(sy / c.pointCount));
    c.radius = float(sd / c.pointCount) * r;
}

void computeHeadCenters(float r, float df, const std::vector<Pos>& border, const std::vector<int>& angles,
                        std::list<HeadCenter>& candidates)
{
    const int n = int(std::min(border.size(), angles.size()));
    auto inArc = [&](int i) { return angles[std::size_t(i)] >= 81 && angles[std::size_t(i)] <= 119; };
    // Splits the angle table into maximal runs of head-like bending. The scan does not wrap, so an
    // arc that passes through index 0 yields two circles, which the later merge joins if their
    // centres are close.
    for (int s = 0; s < n;) {
        if (!inArc(s)) {
            ++s;
            continue;
        }
        int e = s;
        while (e < n && inArc(e))
            ++e;
        HeadCenter c;
        getCenter(r, df, s, e, border, c);
        // Limits in millimetres, applied to the first estimate only; re-centring may later move
        // the radius out of them.
        if (c.radius >= 60 && c.radius <= 130)
            candidates.push_back(c);
        // The run holds at least the point s, so the scan moves on with each round.
        s = e;
    }
}

void recomputeHeadCenter(float r, const std::vector<Pos>& border, HeadCenter& c)
{
    // In pixels these are 40 / r and 195 / r, cut to whole numbers: at 4 mm per pixel the ring
    // reaches from 10 to 48.
    const int lo = int(120 / (3 * r)), hi = int(390 / (2 * r));
    std::vector<Pos> ring;
    for (const Pos& p : border) {
        const float dist = std::sqrt(float(dist2(p, c.pos)));
        if (dist >= float(lo) && dist <= float(hi))
            ring.push_back(p);
    }
    if (ring.empty())
        return;
    long long sx = 0, sy = 0;
    for (const Pos& p : ring) {
        sx += p.x;
        sy += p.y;
    }
    c.pos = Pos(int(sx / long(ring.size())), int(sy / long(ring.size())));
    // The ring was chosen around the old centre, but the radius is measured from the new one, so
    // the position has to be set first.
    recomputeRadius(r, ring, c);
}

void recomputeRadius(float r, const std::vector<Pos>& points, HeadCenter& c)
{
    if (points.empty())
        return;
    float sum = 0;
    for (const Pos& p : points)
        sum += std::sqrt(float(dist2(p, c.pos)));
    c.radius = sum / float(points.size()) * r;
}

bool isCloseHeadCenter(float r, const HeadCenter& a, const HeadCenter& b)
{
    // A third of the smaller radius, in pixels. Radii of 90 and 100 at 5 mm per pixel give 6, so
    // the centres must be less than 6 pixels apart. When this cuts down to 0, even equal centres
    // do not count as close.
    const int f = int(std::min(a.radius, b.radius) / 3 / r);
    return dist2(a.pos, b.pos) < f * f;
}

void mergeHeadCenters(const HeadCenter& x, const HeadCenter& y, HeadCenter& out)
{
    const int wx = x.pointCount, wy = y.pointCount, w = wx + wy;
    // Without points there are no weights to divide by, and out stays as it was.
    if (w <= 0)
        return;
    // The reset happens before x and y are read for the last time, so out must be a different
    // object from both.
    out = HeadCenter();
    // Weights of 10 and 30 at x = 100 and x = 104 give (1000 + 3120) / 40 = 103.
    out.pos = Pos((wx * x.pos.x + wy * y.pos.x) / w, (wx * x.pos.y + wy * y.pos.y) / w);
    out.leftShoulder = out.rightShoulder = Pos(0, 0);
    out.pointCount = w;
    out.radius = float((wx * int(x.radius) + wy * int(y.radius)) / w);
}

void mergeHeadCenters(float r, std::list<HeadCenter>& candidates)
{
    // Each candidate absorbs the later ones close to it, and the next comparison uses the merged
    // circle. Candidates already passed over are not compared again after it has moved, so the
    // outcome depends on list order.
    for (auto a = candidates.begin(); a != candidates.end(); ++a)
        for (auto b = std::next(a); b != candidates.end();) {
            if (!isCloseHeadCenter(r, *a, *b)) {
                ++b;
                continue;
            }
            HeadCenter merged;
            mergeHeadCenters(*b, *a, merged);
            *a = merged;
            // Erasing returns the following element, so b must not be advanced as well; a stays
            // valid because list erasure touches no other iterator.
            b = candidates.erase(b);
        }
}

void computePos(const Pos& centre, int dist, int k, Pos& out)
{
    // The constant is 11 times pi, so direction k points at 11 * k degrees; k = 31 reaches 341.
    const double angle = k * 34.557491 / 180.0;
    out.x = centre.x + int(dist * std::cos(angle));
    out.y = centre.y + int(-dist * std::sin(angle));
}

bool isFullHead(float r, const TOMatrix<int>& labelMap, int label, const HeadCenter& c)
{
    const int h = int(0.5f * c.radius / r);
    int fails = 0;
    for (int k = 0; k < 32; ++k) {
        Pos p;
        computePos(c.pos, h, k, p);
        // One hit is enough for a direction; it counts as failed only when the second probe misses
        // the label as well.
        if (isInsidePoint(labelMap, label, p))
            continue;
        computePos(c.pos, int(c.radius), k, p);
        if (!isInsidePoint(labelMap, label, p))
            ++fails;
    }
    // Up to 5 of the 32 directions may fail, which tolerates small gaps in the silhouette.
    return fails <= 5;
}

void removeOuterHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates)
{
    candidates.remove_if([&](const HeadCenter& c) {
        // The centre is tested first, so the 32 directions are probed only for circles that sit on
        // the object.
        return !isInsidePoint(labelMap, label, c.pos) || !isFullHead(r, labelMap, label, c);
    });
}

bool isHeadCenterWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label, const HeadCenter& c)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D(c.pos.x, c.pos.y), Geometry::CoOrdinate2D(cx, cy), points);
    const int n = int(points.size());
    int m = 0;
    for (const Geometry::CoOrdinate2D& p : points)
        m += isInsidePoint(labelMap, label, Pos(p.x, p.y));
    // True when less than 30 percent of the segment from the head to the body centre carries the
    // label. Of 50 points, 14 are too few and 15 are enough.
    return n > 0 && 3 * n > 10 * m;
}

void removeHeadCentersWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label,
                                       std::list<HeadCenter>& candidates)
{
    candidates.remove_if(
        [&](const HeadCenter& c) { return isHeadCenterWithNotSolidBody(labelMap, cx, cy, label, c); });
}

bool findClosestPoint(const TOMatrix<int>& labelMap, int label, const Pos& e, const Pos& i, const Pos& o, int& d2,
                      Pos& p)
{
    // Only border pixels of the label are accepted here, whereas the overload without a distance
    // output takes any labelled pixel.
    return closestOnSegment(
        e, i, o, [&](const Pos& q) { return contours::isBorderPoint(labelMap, label, q.x, q.y); }, d2, p);
}

bool hasClosestBorderpoints(const TOMatrix<int>& labelMap, int label, const Pos& e, const Pos& i, const Pos& o,
                            int& d2)
{
    Pos p;
    return findClosestPoint(labelMap, label, e, i, o, d2, p);
}

bool isGoodDirection(int k, const TOMatrix<int>& labelMap, int label, const Pos& pos, float b, float inner,
                     float outer, int& d2)
{
    const Pos e = probe(pos, b, k);
    if (!labelMap.contains(e.x, e.y))
        return false;
    const Pos i = probe(pos, inner, k);
    Pos o = probe(pos, outer, k);
    // Near the image edge the outer end may leave the map; the search then covers only the part
    // from the inner end to the circle itself.
    if (!labelMap.contains(o.x, o.y))
        o = e;
    return hasClosestBorderpoints(labelMap, label, e, i, o, d2);
}

void constructHeadCenter(float r, const TOMatrix<int>& labelMap, int label, HeadCenter& c)
{
    c.coverCount = 0;
    const float b = c.radius / r;
    // The ring reaches from 0.7 to 1.2 times the radius, wider inwards than outwards: for 20
    // pixels from 14 to 24.
    const float inner = b - (b / 5) * 3 * 0.5f, outer = b + b / 5;
    long long sum = 0;
    for (int k = 0; k < 32; ++k) {
        int d2 = 0;
        if (isGoodDirection(k, labelMap, label, c.pos, b, inner, outer, d2)) {
            ++c.coverCount;
            sum += d2;
        }
    }
    // Root mean square deviation of the crossings from the circle, in millimetres, as r * r
    // converts the squared pixels. Without any crossing it is 0, so a small variance means a good
    // fit only together with the cover count.
    c.variance = c.coverCount ? std::sqrt(float(sum) * r * r / float(c.coverCount)) : 0.f;
}

// At least 12 of the 32 probed directions must meet the silhouette; 32 is the most
// constructHeadCenter can count.
bool isValidHeadCenter(const HeadCenter& c) { return c.coverCount >= 12 && c.coverCount <= 32; }

float computeCircleScore(int c)
{
    // Rises from 0 at 12 directions to the peak of 0.07 at 28; 20 directions give 0.035.
    if (c >= 12 && c <= 28)
        return 0.07f * (1 + float(c - 28) / 16);
    // Falls again in quarters of the peak: 29 gives 0.0525, 30 gives 0.035 and a closed ring of 32
    // gives 0.
    if (c >= 29 && c <= 32)
        return 0.07f * (1 - float(c - 28) * 0.25f);
    return 0.f;
}

void constructHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates)
{
    for (HeadCenter& c : candidates)
        constructHeadCenter(r, labelMap, label, c);
    // Filtering needs the cover counts from the loop above, and only the survivors are scored.
    candidates.remove_if([](const HeadCenter& c) { return !isValidHeadCenter(c); });
    for (HeadCenter& c : candidates)
        c.score = computeCircleScore(c.coverCount);
}

namespace {

// The first candidate for which better(candidate, best so far) never holds.
template <class Better>
void selectFirstBest(const std::list<HeadCenter>& candidates, Better better, HeadCenter& out)
{
    const HeadCenter* best = nullptr;
    // The comparisons passed in are strict, so the earlier candidate wins a tie. An empty list
    // leaves out unchanged.
    for (const HeadCenter& c : candidates)
        if (!best || better(c, *best))
            best = &c;
    if (best)
        out = *best;
}

} // namespace

void selectSingleHeadCenter(const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    selectFirstBest(
        candidates,
        [](const HeadCenter& c, const HeadCenter& b) {
            // The variance decides only between equal cover counts, so a rounder circle with fewer
            // crossings loses.
            return c.coverCount > b.coverCount || (c.coverCount == b.coverCount && c.variance < b.variance);
        },
        out);
}

void selectHighestCoverCount(const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    selectFirstBest(
        candidates, [](const HeadCenter& c, const HeadCenter& b) { return c.coverCount > b.coverCount; }, out);
}

void selectSmallestVariance(const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    selectFirstBest(
        candidates, [](const HeadCenter& c, const HeadCenter& b) { return c.variance < b.variance; }, out);
}

void detectPossibleHeadPositions(const TOMatrix<int>& labelMap, DepthObj& obj, std::list<HeadCenter>& candidates)
{
    // Cleared before any early return, so no score from an earlier run survives when nothing is
    // found.
    obj.headCenter.score = 0;
    const int width = obj.bbox.xBottom - obj.bbox.xTop;
    if (width == 0)
        return;
    // Box width in the world over box width in the image: 600 mm across 150 pixels gives r = 4,
    // and the step below becomes 37 contour points.
    const float r = float(obj.worldBbox.xBottom - obj.worldBbox.xTop) / float(width);
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(r > 0))
        return;
    const int d = int(150 / r);
    std::vector<int> angles;
    if (!computePointAngles(d, obj.border, angles))
        return;
    computeHeadCenters(r, float(d), obj.border, angles, candidates);
    if (candidates.empty())
        return;
    // Re-centring comes before merging because closeness is judged on the corrected centres and
    // radii.
    for (HeadCenter& c : candidates)
        recomputeHeadCenter(r, obj.border, c);
    mergeHeadCenters(r, candidates);
    removeOuterHeadCenters(r, labelMap, obj.curObjId, candidates);
    removeHeadCentersWithNotSolidBody(labelMap, int(obj.meanX), int(obj.meanY), obj.curObjId, candidates);
    // Has to follow the merge, which resets the cover count, variance and score of joined circles.
    constructHeadCenters(r, labelMap, obj.curObjId, candidates);
}

// ------------------------------------------------ incremental arc search

bool isGoodAngle(int i, const std::vector<int>& angles)
{
    // The table is not treated as closed: an index outside it is simply not good.
    if (i < 0 || std::size_t(i) >= angles.size())
        return false;
    return angles[std::size_t(i)] >= 81 && angles[std::size_t(i)] <= 119;
}

bool isGoodPoint(int i, int prev, int next, int h60, int l60, int h130, int l130, const std::vector<Pos>& border,
                 const TOMatrix<int>&, int)
{
    // The wrapped access below divides by the border size.
    if (border.empty())
        return false;
    const Pos& p = at(border, i);
    const Pos& a = at(border, prev);
    const Pos& b = at(border, next);
    if (!isGoodDistance(h60, l60, h130, l130, p, a, b))
        return false;
    const int angle = computePointAngle(p, a, b);
    return angle >= 81 && angle <= 119;
}

namespace {

// The lengths of the bending test, from the millimetres per pixel.
struct BendingLengths
{
    int l60 = 0, h60 = 0, l130 = 0, h130 = 0;
    explicit BendingLengths(float r)
    {
        // Uses r itself, while computePointAngles works with a whole number derived from its step,
        // so the two searches can differ slightly in their limits.
        computeImageLength2(60, r, h60, l60);
        computeImageLength2(130, r, h130, l130);
    }
    bool test(const std::vector<Pos>& border, int i, int d, const TOMatrix<int>& labelMap, int label) const
    {
        return isGoodPoint(i, i - d, i + d, h60, l60, h130, l130, border, labelMap, label);
    }
};

} // namespace

bool findStartingHeadPoint(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj, int& index)
{
    const int n = int(obj.border.size());
    const int step = int(d);
    // The remaining code needs a contour of at least 2d points, a step that advances, and a
    // positive r to divide by.
    if (index >= n || 2 * d > float(n) || step < 1 || !(r > 0))
        return false;
    const BendingLengths lengths(r);
    if (d > float(index)) {
        if (lengths.test(obj.border, index, step, labelMap, obj.curObjId))
            return true;
        index += step;
    }
    // Only every step-th point is tested, so a shorter arc can be missed and a start can lie in
    // the middle of an arc.
    for (int i = index; i < n - step; i += step)
        if (lengths.test(obj.border, i, step, labelMap, obj.curObjId)) {
            index = i;
            return true;
        }
    // Last try at a fixed place near the end. This can move index backwards: with 100 points, step
    // 10 and index 95 it becomes 89. The index is changed even when the result is false.
    index = n - step - 1;
    return lengths.test(obj.border, index, step, labelMap, obj.curObjId);
}

void findHeadCenter(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj, int start,
                    std::list<HeadCenter>& candidates, int& end)
{
    const int n = int(obj.border.size());
    const int step = int(d);
    const BendingLengths lengths(r);
    // The start itself is taken as already tested, so the arc has at least one point and end lies
    // past start.
    int i = start + 1;
    while (i < n && lengths.test(obj.border, i, step, labelMap, obj.curObjId))
        ++i;
    end = i;
    HeadCenter c;
    getCenter(r, d, start, end, obj.border, c);
    if (c.radius >= 60 && c.radius <= 130)
        candidates.push_back(c);
}

void computeHeadCenters(float r, float d, const TOMatrix<int>& labelMap, const DepthObj& obj,
                        std::list<HeadCenter>& candidates)
{
    int index = 0;
    int from = 0;
    // The comparison with from ends the loop when the last try has stepped back into an arc
    // already handled; without it the same arc could be found again forever.
    while (findStartingHeadPoint(r, d, labelMap, obj, index) && index >= from) {
        int end = index + 1;
        findHeadCenter(r, d, labelMap, obj, index, candidates, end);
        from = index = end;
    }
}

// ------------------------------------------------ depth tests of flat candidates

bool isTooClose(const Pos& centre, const Pos& pos, float r, float radius)
{
    // Pixels times r gives millimetres, the unit of the radius: 20 pixels at r = 4 are 80 mm, too
    // close for a radius of 90.
    return radius >= float(int(r * pixelDistance(centre, pos)));
}

template <class Compare>
int getDepthPred(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label, const Pos& a, const Pos& b)
{
    Compare better;
    int best = -1;
    bool found = false;
    for (const Geometry::CoOrdinate2D& q : segment(a, b)) {
        if (!isInsidePoint(labelMap, label, Pos(q.x, q.y)) || !depthMap.contains(q.x, q.y))
            continue;
        const int d = depthMap.get(q.x, q.y);
        // The first labelled pixel is taken without comparison, so the initial -1 never competes
        // with real depths.
        if (!found || better(d, best)) {
            best = d;
            found = true;
        }
    }
    return best;
}

// The template body is visible in this source only, so other sources can link just these two
// comparisons; another one needs its own line here.
template int getDepthPred<std::greater<int>>(const TOMatrix<int>&, const TOMatrix<int>&, int, const Pos&, const Pos&);
template int getDepthPred<std::less<int>>(const TOMatrix<int>&, const TOMatrix<int>&, int, const Pos&, const Pos&);

bool findClosestPoint(const TOMatrix<int>& labelMap, int label, const Pos& p, const Pos& s, const Pos& e, Pos& out)
{
    if (isInsidePoint(labelMap, label, p)) {
        out = p;
        return true;
    }
    int d2 = 0;
    // d2 only serves the search and is not passed on.
    return closestOnSegment(
        p, s, e, [&](const Pos& q) { return isInsidePoint(labelMap, label, q); }, d2, out);
}

bool findIntersection(const TOMatrix<int>& labelMap, int label, const Pos& pos, const Pos& probe, Pos& out)
{
    // The probe is both the target and the end of the segment, so it is returned itself when it
    // lies on the object.
    return findClosestPoint(labelMap, label, probe, pos, probe, out);
}

bool isSatisfiedHeadDepthHorizontalConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                              const DepthObj& obj, const HeadCenter& c)
{
    // The normal points from the head to the body centre; the probes lie on
    // the line through the head perpendicular to it.
    const float na = float(int(obj.meanX) - c.pos.x), nb = float(int(obj.meanY) - c.pos.y);
    const float len = std::sqrt(na * na + nb * nb);
    // A head exactly on the body centre gives no direction, and the divisions by len need one.
    if (len == 0 || !(r > 0))
        return false;
    const float reach = c.radius / r;
    // Swapping the components and negating one turns the direction by 90 degrees. With the head at
    // (100, 50), the body at (100, 150) and a reach of 20 pixels, the probes are (120, 50) and
    // (80, 50).
    const Pos pa(int(float(c.pos.x) + reach * nb / len), int(float(c.pos.y) - reach * na / len));
    const Pos pb(int(float(c.pos.x) - reach * nb / len), int(float(c.pos.y) + reach * na / len));
    if (!labelMap.contains(pa.x, pa.y) || !labelMap.contains(pb.x, pb.y))
        return false;
    Pos a, b;
    // The probes may lie off the silhouette, so each side is pulled in to the object before it is
    // halved.
    if (!findIntersection(labelMap, obj.curObjId, c.pos, pa, a) ||
        !findIntersection(labelMap, obj.curObjId, c.pos, pb, b))
        return false;
    Pos m1, m2;
    computeMiddlePoint(a, c.pos, m1);
    computeMiddlePoint(c.pos, b, m2);
    const int label = obj.curObjId;
    // Takes the smallest depth of the inner half, between the two midpoints, to compare with the
    // largest of each outer quarter. Equal depths pass.
    const int middle = getDepthPred<std::less<int>>(depthMap, labelMap, label, m1, m2);
    return getDepthPred<std::greater<int>>(depthMap, labelMap, label, a, m1) >= middle &&
           getDepthPred<std::greater<int>>(depthMap, labelMap, label, m2, b) >= middle;
}

bool isSatisfiedHeadDepthVerticalConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                            const DepthObj& obj, const HeadCenter& c)
{
    // Points from the body to the head, opposite to the horizontal test, so that t lies beyond the
    // head.
    const float ux = float(c.pos.x - int(obj.meanX)), uy = float(c.pos.y - int(obj.meanY));
    const float len = std::sqrt(ux * ux + uy * uy);
    if (len == 0 || !(r > 0))
        return false;
    const float reach = c.radius / r;
    const Pos t(int(float(c.pos.x) + reach * ux / len), int(float(c.pos.y) + reach * uy / len));
    if (!labelMap.contains(t.x, t.y))
        return false;
    Pos m;
    computeMiddlePoint(c.pos, t, m);
    // Reflects m through the head centre. With the head at (100, 50), the body below it and a
    // reach of 20, t is (100, 30), m is (100, 40) and this point is (100, 60).
    const Pos mirrored(2 * c.pos.x - m.x, 2 * c.pos.y - m.y);
    const int label = obj.curObjId;
    return getDepthPred<std::greater<int>>(depthMap, labelMap, label, m, t) >=
           getDepthPred<std::less<int>>(depthMap, labelMap, label, mirrored, m);
}

bool isSatisfiedHeadDepthConstraint(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                    const DepthObj& obj, const HeadCenter& c)
{
    // The distance test reads no map and comes first, so rejected candidates skip the segment
    // scans.
    return !isTooClose(Pos(int(obj.meanX), int(obj.meanY)), c.pos, r, c.radius) &&
           isSatisfiedHeadDepthHorizontalConstraint(r, depthMap, labelMap, obj, c) &&
           isSatisfiedHeadDepthVerticalConstraint(r, depthMap, labelMap, obj, c);
}

void removeFlatHeadCenters(float r, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           const DepthObj& obj, std::list<HeadCenter>& candidates)
{
    candidates.remove_if(
        [&](const HeadCenter& c) { return !isSatisfiedHeadDepthConstraint(r, depthMap, labelMap, obj, c); });
}

void findMinimumDepthByY(const TOMatrix<int>& depthMap, int x, int y0, int y1, int& out)
{
    out = -1;
    // Both ends are included, and a negative out marks that no depth has been taken yet.
    for (int y = y0; y <= y1; ++y)
        if (depthMap.contains(x, y) && (out < 0 || depthMap.get(x, y) < out))
            out = depthMap.get(x, y);
}

void findMinimumDepthByX(const TOMatrix<int>& depthMap, const Geometry::Line& line, const Pos& p1, const Pos& p2,
                         int& out)
{
    out = -1;
    // For end columns 10 and 20 this visits 11 to 18, whichever of the two points is on the left.
    for (int x = std::min(p1.x, p2.x) + 1; x <= std::max(p1.x, p2.x) - 2; ++x) {
        const int y = line.b == 0 ? 0 : int((-line.c - line.a * float(x)) / line.b);
        if (depthMap.contains(x, y) && (out < 0 || depthMap.get(x, y) < out))
            out = depthMap.get(x, y);
    }
}

bool isHeadCenterDistanceUnsuitable(float r, int cx, int cy, const HeadCenter& c)
{
    // Converted to pixels to match the distance. A radius of 100 mm at r = 4 is 25 pixels, so
    // centres from 50 to 250 pixels away are kept.
    const float radius = c.radius / r;
    const float d = pixelDistance(Pos(cx, cy), c.pos);
    return d > 10 * radius || d < 2 * radius;
}

void removeUnsuitableDistanceHeadCenters(float r, int cx, int cy, std::list<HeadCenter>& candidates)
{
    candidates.remove_if([&](const HeadCenter& c) { return isHeadCenterDistanceUnsuitable(r, cx, cy, c); });
}

void getPointCenterEdge(const Pos& p, const Pos& a, const Pos& b, Pos& out)
{
    auto perpendicular = [](const Pos& from, const Pos& through) {
        Geometry::Line l;
        l.a = float(through.x - from.x);
        l.b = float(through.y - from.y);
        // The line's normal is the direction from p to the point, and c is chosen so that the line
        // passes through that point. With p at (0, 0), a at (10, 0) and b at (0, 10) the lines are
        // x = 10 and y = 10 and meet at (10, 10).
        l.c = -(l.a * float(through.x) + l.b * float(through.y));
        return l;
    };
    const Geometry::Line l1 = perpendicular(p, a), l2 = perpendicular(p, b);
    bool ok = false;
    Geometry::CoOrdinate2D q;
    Geometry::intersect(l1, l2, ok, q);
    if (ok) {
        out = Pos(q.x, q.y);
        return;
    }
    std::cout << "\n line 1: " << l1.a << ' ' << l1.b << ' ' << l1.c << "\n line 2: " << l2.a << ' ' << l2.b << ' '
              << l2.c << "\n pt, pt1, pt2, angle: " << p.x << ' ' << p.y << ' ' << a.x << ' ' << a.y << ' ' << b.x
              << ' ' << b.y << ' ' << computePointAngle(p, a, b);
    vyrConsoleWait::waitForEnter();
    out = Pos(-1, -1);
}

bool isOuterEdge(const Pos& a, const Pos& b, const TOMatrix<int>& labelMap, int label)
{
    Pos m;
    computeMiddlePoint(a, b, m);
    return isInsidePoint(labelMap, label, m);
}

bool saveBorder(const std::vector<Pos>& border, int leftIdx, int rightIdx, int centerIdx, const std::string& fileName)
{
    std::ofstream out(fileName, std::ios::trunc);
    out << "leftIdx: " << leftIdx << "\nrightIdx: " << rightIdx << "\ncenterIdx: " << centerIdx
        << "\nBorder_length: " << border.size();
    for (const Pos& p : border)
        out << "\n x: " << p.x << ' ' << " y: " << p.y;
    // Flushing before the check lets a failed write show in the stream state; a file that did not
    // open has failed already.
    out.flush();
    return bool(out);
}

bool saveAngles(const std::string& fileName, const std::vector<int>& angles)
{
    std::ofstream out(fileName, std::ios::trunc);
    for (int a : angles)
        out << a << '\n';
    // As in saveBorder, buffered output must reach the file before the state is returned.
    out.flush();
    return bool(out);
}

} // namespace contourHead
