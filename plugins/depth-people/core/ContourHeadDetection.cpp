#include "ContourHeadDetection.h"

#include "HeadSearch.h"
#include "ObjectContours.h"

#include <algorithm>
#include <cmath>

namespace contourHead {

namespace {

int dist2(const Pos& a, const Pos& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

const Pos& at(const std::vector<Pos>& border, int i)
{
    const int n = int(border.size());
    return border[std::size_t(((i % n) + n) % n)];
}

Pos middle(const Pos& a, const Pos& b) { return Pos((a.x + b.x) / 2, (a.y + b.y) / 2); }

bool isInsidePoint(const TOMatrix<int>& labelMap, int label, const Pos& p)
{
    return labelMap.contains(p.x, p.y) && labelMap.get(p.x, p.y) == label;
}

// Point at distance d (pixels, real) in direction k of the 11-degree tables.
Pos probe(const Pos& c, float d, int k)
{
    return Pos(int(float(c.x) + headSearch::directionCos(k) * d), int(float(c.y) - headSearch::directionSin(k) * d));
}

} // namespace

void computeImageLength2(int mm, float q, int& half, int& length)
{
    length = int(float(mm) / q * 2);
    half = length * length / 2;
}

bool isGoodDistance(int h60, int l60, int h130, int, const Pos& p, const Pos& a, const Pos& b)
{
    const int da = dist2(p, a), db = dist2(p, b), dc = dist2(a, b);
    const int m = std::min(h60 / 4, 25);
    return m <= da && da <= h130 && m <= db && db <= h130 && dc >= std::min(l60, 50);
}

int computePointAngle(const Pos& p, const Pos& a, const Pos& b)
{
    const float da = float(dist2(p, a)), db = float(dist2(p, b)), dc = float(dist2(a, b));
    if (da == 0 || db == 0)
        return -1;
    const float cosine = std::max(-1.0f, std::min(1.0f, (da + db - dc) / (2 * std::sqrt(da * db))));
    return int(std::acos(cosine) * 180.0f / 3.14159f);
}

bool computePointAngles(int d, const std::vector<Pos>& border, std::vector<int>& angles)
{
    const int n = int(border.size());
    if (d <= 0 || n < 2 * d)
        return false;
    const float q = float(150 / d);
    int l60, h60, l130, h130;
    computeImageLength2(60, q, h60, l60);
    computeImageLength2(130, q, h130, l130);
    angles.assign(std::size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const Pos& p = border[std::size_t(i)];
        const Pos& a = at(border, i - d);
        const Pos& b = at(border, i + d);
        if (isGoodDistance(h60, l60, h130, l130, p, a, b))
            angles[std::size_t(i)] = computePointAngle(p, a, b);
    }
    return true;
}

void computeHeadCenters(float r, float df, const std::vector<Pos>& border, const std::vector<int>& angles,
                        std::list<HeadCenter>& candidates)
{
    const int n = int(std::min(border.size(), angles.size()));
    const int d = int(df);
    auto inArc = [&](int i) { return angles[std::size_t(i)] >= 81 && angles[std::size_t(i)] <= 119; };
    for (int s = 0; s < n;) {
        if (!inArc(s)) {
            ++s;
            continue;
        }
        int e = s;
        while (e < n && inArc(e))
            ++e;
        long long sx = 0, sy = 0, sd = 0;
        for (int j = s; j < e; ++j) {
            const Pos m = middle(at(border, j - d), at(border, j + d));
            sx += m.x;
            sy += m.y;
            sd += int(std::sqrt(float(dist2(m, border[std::size_t(j)]))));
        }
        HeadCenter c;
        c.pos = c.leftShoulder = c.rightShoulder = Pos(0, 0);
        c.pointCount = e - s;
        c.pos = Pos(int(sx / c.pointCount), int(sy / c.pointCount));
        c.radius = float(sd / c.pointCount) * r;
        if (c.radius >= 60 && c.radius <= 130)
            candidates.push_back(c);
        s = e;
    }
}

void recomputeHeadCenter(float r, const std::vector<Pos>& border, HeadCenter& c)
{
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
    float sum = 0;
    for (const Pos& p : ring)
        sum += std::sqrt(float(dist2(p, c.pos)));
    c.radius = sum / float(ring.size()) * r;
}

bool isCloseHeadCenter(float r, const HeadCenter& a, const HeadCenter& b)
{
    const int f = int(std::min(a.radius, b.radius) / 3 / r);
    return dist2(a.pos, b.pos) < f * f;
}


namespace {

void mergeTwo(const HeadCenter& x, const HeadCenter& y, HeadCenter& out)
{
    const int wx = x.pointCount, wy = y.pointCount, w = wx + wy;
    if (w <= 0)
        return;
    out = HeadCenter();
    out.pos = Pos((wx * x.pos.x + wy * y.pos.x) / w, (wx * x.pos.y + wy * y.pos.y) / w);
    out.leftShoulder = out.rightShoulder = Pos(0, 0);
    out.pointCount = w;
    out.radius = float((wx * int(x.radius) + wy * int(y.radius)) / w);
}

} // namespace

void mergeHeadCenters(float r, std::list<HeadCenter>& candidates)
{
    for (auto a = candidates.begin(); a != candidates.end(); ++a)
        for (auto b = std::next(a); b != candidates.end();) {
            if (!isCloseHeadCenter(r, *a, *b)) {
                ++b;
                continue;
            }
            HeadCenter merged;
            mergeTwo(*b, *a, merged);
            *a = merged;
            b = candidates.erase(b);
        }
}

void computePos(const Pos& centre, int dist, int k, Pos& out)
{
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
        if (isInsidePoint(labelMap, label, p))
            continue;
        computePos(c.pos, int(c.radius), k, p);
        if (!isInsidePoint(labelMap, label, p))
            ++fails;
    }
    return fails <= 5;
}

void removeOuterHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates)
{
    candidates.remove_if([&](const HeadCenter& c) {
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
    return n > 0 && 3 * n > 10 * m;
}

void removeHeadCentersWithNotSolidBody(const TOMatrix<int>& labelMap, int cx, int cy, int label,
                                       std::list<HeadCenter>& candidates)
{
    candidates.remove_if(
        [&](const HeadCenter& c) { return isHeadCenterWithNotSolidBody(labelMap, cx, cy, label, c); });
}

namespace {

// The border point of `label` on the segment from i to o nearest to e.
bool findClosestPoint(const TOMatrix<int>& labelMap, int label, const Pos& e, const Pos& i, const Pos& o, int& best)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D(i.x, i.y), Geometry::CoOrdinate2D(o.x, o.y), points);
    bool found = false;
    for (const Geometry::CoOrdinate2D& p : points) {
        if (!contours::isBorderPoint(labelMap, label, p.x, p.y))
            continue;
        const int d = dist2(Pos(p.x, p.y), e);
        if (!found || d < best) {
            best = d;
            found = true;
        }
    }
    return found;
}

} // namespace

void constructHeadCenter(float r, const TOMatrix<int>& labelMap, int label, HeadCenter& c)
{
    c.coverCount = 0;
    const float b = c.radius / r;
    const float inner = b - (b / 5) * 3 * 0.5f, outer = b + b / 5;
    long long sum = 0;
    for (int k = 0; k < 32; ++k) {
        const Pos e = probe(c.pos, b, k);
        if (!labelMap.contains(e.x, e.y))
            continue;
        const Pos i = probe(c.pos, inner, k);
        Pos o = probe(c.pos, outer, k);
        if (!labelMap.contains(o.x, o.y))
            o = e;
        int d2 = 0;
        if (findClosestPoint(labelMap, label, e, i, o, d2)) {
            ++c.coverCount;
            sum += d2;
        }
    }
    c.variance = c.coverCount ? std::sqrt(float(sum) * r * r / float(c.coverCount)) : 0.f;
}

bool isValidHeadCenter(const HeadCenter& c) { return c.coverCount >= 12 && c.coverCount <= 32; }

float computeCircleScore(int c)
{
    if (c >= 12 && c <= 28)
        return 0.07f * (1 + float(c - 28) / 16);
    if (c >= 29 && c <= 32)
        return 0.07f * (1 - float(c - 28) * 0.25f);
    return 0.f;
}

void constructHeadCenters(float r, const TOMatrix<int>& labelMap, int label, std::list<HeadCenter>& candidates)
{
    for (HeadCenter& c : candidates)
        constructHeadCenter(r, labelMap, label, c);
    candidates.remove_if([](const HeadCenter& c) { return !isValidHeadCenter(c); });
    for (HeadCenter& c : candidates)
        c.score = computeCircleScore(c.coverCount);
}

void selectSingleHeadCenter(const std::list<HeadCenter>& candidates, HeadCenter& out)
{
    const HeadCenter* best = nullptr;
    for (const HeadCenter& c : candidates)
        if (!best || c.coverCount > best->coverCount ||
            (c.coverCount == best->coverCount && c.variance < best->variance))
            best = &c;
    if (best)
        out = *best;
}

void detectPossibleHeadPositions(const TOMatrix<int>& labelMap, DepthObj& obj, std::list<HeadCenter>& candidates)
{
    obj.headCenter.score = 0;
    const int width = obj.bbox.xBottom - obj.bbox.xTop;
    if (width == 0)
        return;
    const float r = float(obj.worldBbox.xBottom - obj.worldBbox.xTop) / float(width);
    if (!(r > 0))
        return;
    const int d = int(150 / r);
    std::vector<int> angles;
    if (!computePointAngles(d, obj.border, angles))
        return;
    computeHeadCenters(r, float(d), obj.border, angles, candidates);
    if (candidates.empty())
        return;
    for (HeadCenter& c : candidates)
        recomputeHeadCenter(r, obj.border, c);
    mergeHeadCenters(r, candidates);
    removeOuterHeadCenters(r, labelMap, obj.curObjId, candidates);
    removeHeadCentersWithNotSolidBody(labelMap, int(obj.meanX), int(obj.meanY), obj.curObjId, candidates);
    constructHeadCenters(r, labelMap, obj.curObjId, candidates);
}

} // namespace contourHead
