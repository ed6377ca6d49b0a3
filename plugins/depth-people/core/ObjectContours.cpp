/*
 * Works on one labelled object at a time, turning its label and depth pixels into boundary chains,
 * protruding points, smoothed depths or a camera-space position. The outer-contour and the
 * depth-contrast tracer share one walking loop and differ in which neighbour they accept and in
 * what ends the walk. Their state is the caller's mark map: the contrast path first marks
 * candidates, then traces a chain, then wipes the marks around it before looking for the next
 * start. The position estimate is a separate chain of steps: sample a segment, convert it to 3-D,
 * prune it by a line fit, then project back.
 */
#include "ObjectContours.h"

#include "CgalTypes.h"
#include "DepthSegmentation.h"

#include <CGAL/Diagonalize_traits.h>
#include <CGAL/linear_least_squares_fitting_3.h>

#include <algorithm>
#include <cmath>

namespace contours {

namespace {

// A position off the map counts as not carrying the label, so callers can probe neighbours at the
// frame without a check of their own.
bool carries(const TOMatrix<int>& map, Pos p, int label) { return map.contains(p.x, p.y) && map.get(p.x, p.y) == label; }

int markAt(const TOMatrix<int>& marks, Pos p) { return marks.contains(p.x, p.y) ? marks.get(p.x, p.y) : 0; }

void setMark(TOMatrix<int>& marks, Pos p, int value)
{
    if (marks.contains(p.x, p.y))
        marks.set(p.x, p.y, value);
}

// Marks of a map that already fits are kept, so values from an earlier object can still be there.
// The outer trace tolerates them because a stale 2 only triggers a scan of the contour; the
// contrast path rewrites the marks of the object's listed pixels first.
void sizeMarks(const TOMatrix<int>& labelMap, TOMatrix<int>& marks)
{
    if (!marks.sameSize(labelMap.width, labelMap.height))
        marks.init(labelMap.width, labelMap.height, 0);
}

Pos posOf(const Pos& p) { return p; }
Pos posOf(const DepthPix& p) { return Pos(p.x, p.y); }

// The first neighbour of cur that `accept` takes, trying the directions
// dir + 1 ... dir + 7 and last dir itself.
template <class Accept>
bool firstNeighbour(Pos cur, int dir, Accept accept, Pos& next, int& nextDir)
{
    // dir points back to the previous point, so that point is tried last and the walk turns back
    // only at a dead end. With dir 4 the order is 5, 6, 7, 0, 1, 2, 3, 4.
    for (int i = 1; i <= 8; ++i) {
        const int k = (dir + i) % 8;
        Pos n = cur;
        getPosFromDirection(cur, k, n);
        if (accept(n)) {
            next = n;
            nextDir = k;
            return true;
        }
    }
    return false;
}

// next is already traced and the step cur -> next already occurs in the
// contour.
template <class Contour, class Point>
bool repeatsStep(const TOMatrix<int>& marks, const Contour& contour, const Point& cur, const Point& next)
{
    // The mark is a cheap filter: a point never traced cannot end a repeated step, so the linear
    // scan of the contour is skipped for it.
    if (markAt(marks, posOf(next)) != 2)
        return false;
    // The ordered pair is compared, not just the point. A walk along a one-pixel-wide part passes
    // the same pixels out and back, and those opposite steps must not stop it.
    const Pos a = posOf(cur), b = posOf(next);
    for (auto it = contour.begin(); it != contour.end(); ++it) {
        auto following = std::next(it);
        if (following == contour.end())
            break;
        if (posOf(*it) == a && posOf(*following) == b)
            return true;
    }
    return false;
}

// Traces from `start` with `step`(cur, dir, next, nextDir): every new point
// is marked 2 and appended, and the search goes on from the direction back
// to the point before.
template <class Contour, class Point, class Step>
void follow(const Point& start, TOMatrix<int>& marks, Contour& contour, Step step)
{
    contour.clear();
    setMark(marks, posOf(start), 2);
    contour.push_back(start);
    Point cur = start;
    // There is no previous point yet, so the walk begins as if it had come from the left, and the
    // first neighbour tried is 5, the upper left.
    int dir = 4;
    Point next = start;
    int k = 0;
    while (step(cur, dir, next, k)) {
        setMark(marks, posOf(next), 2);
        contour.push_back(next);
        cur = next;
        // Opposite directions are 4 apart, so this is the way from the new point back to the old
        // one. After a step right (k = 0) dir is 4; after a step down (k = 2) it is 6.
        dir = (k + 4) % 8;
    }
}

// Number of the 8 neighbours of p for which `off` holds.
template <class Off>
int countOff(Pos p, Off off)
{
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        Pos q = p;
        getPosFromDirection(p, k, q);
        n += off(q) ? 1 : 0;
    }
    return n;
}

int depthAt(const TOMatrix<int>& depthMap, Pos p) { return depthMap.contains(p.x, p.y) ? depthMap.get(p.x, p.y) : 0; }

} // namespace

bool isBorderPoint(const TOMatrix<int>& map, int label, int col, int row)
{
    if (!map.contains(col, row) || map.get(col, row) != label)
        return false;
    // The frame test must come before the neighbour reads below: it guarantees that all four lie
    // inside the map.
    if (col == 0 || row == 0 || col == map.width - 1 || row == map.height - 1)
        return true;
    return map.get(col - 1, row) != label || map.get(col + 1, row) != label || map.get(col, row - 1) != label ||
           map.get(col, row + 1) != label;
}

// Rows grow downward. Entries k and k + 4 of the tables are exact opposites, which the tracing
// loop relies on when it computes the way back, so the order of the tables cannot be changed
// alone.
void getPosFromDirection(Pos p, int k, Pos& out)
{
    static const int dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int dy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    if (k < 0 || k > 7)
        return;
    out = Pos(p.x + dx[k], p.y + dy[k]);
}

// ---------------------------------------------------------------- outer contour

bool isOuterNeighbor(const TOMatrix<int>& labelMap, Pos n, Pos, int label) { return !carries(labelMap, n, label); }

// A count of 0 is an interior pixel, 7 the tip of a one-pixel line and 8 an isolated pixel. The
// limit applies to the choice of the start only; the walk itself steps onto any pixel with the
// label, tips included.
bool isOuterContourPoint(const TOMatrix<int>& labelMap, Pos p, int label)
{
    if (!carries(labelMap, p, label))
        return false;
    const int off = countOff(p, [&](Pos n) { return isOuterNeighbor(labelMap, n, p, label); });
    return off >= 1 && off <= 6;
}

bool findStartingOuterContourPoint(const TOMatrix<int>& labelMap, Rect box, int label, const TOMatrix<int>&,
                                   Pos& start)
{
    // Both ends of the box are inclusive. Rows are the outer loop, which gives the raster order
    // that fixes where the contour starts.
    for (int r = box.yTop; r <= box.yBottom; ++r)
        for (int c = box.xTop; c <= box.xBottom; ++c)
            if (isOuterContourPoint(labelMap, Pos(c, r), label)) {
                start = Pos(c, r);
                return true;
            }
    return false;
}

bool getNextObjNeighbor(const TOMatrix<int>& labelMap, int label, Pos cur, int dir, Pos& next, int& nextDir)
{
    return firstNeighbour(cur, dir, [&](Pos n) { return carries(labelMap, n, label); }, next, nextDir);
}

bool isStoppingCondition(const TOMatrix<int>& marks, const std::vector<Pos>& contour, Pos cur, Pos next)
{
    return repeatsStep(marks, contour, cur, next);
}

bool findNextOuterContourPoint(const TOMatrix<int>& labelMap, const std::vector<Pos>& contour, Pos cur, int label,
                               const TOMatrix<int>& marks, int dir, Pos& next, int& nextDir)
{
    // The order matters: next is set only when a neighbour was found, so the stopping test may run
    // only after that.
    return getNextObjNeighbor(labelMap, label, cur, dir, next, nextDir) &&
           !isStoppingCondition(marks, contour, cur, next);
}

void traceContour(const TOMatrix<int>& labelMap, Pos start, int label, TOMatrix<int>& marks,
                  std::vector<Pos>& contour)
{
    // The contour is captured by reference while the loop appends to it, so the stopping test sees
    // every step made so far. Directed steps between the pixels of a map are finite in number, so
    // a repeat must come and end the walk.
    follow(start, marks, contour, [&](Pos cur, int dir, Pos& next, int& k) {
        return findNextOuterContourPoint(labelMap, contour, cur, label, marks, dir, next, k);
    });
}

void getOuterContour(const TOMatrix<int>& labelMap, TOMatrix<int>& marks, DepthObj& obj)
{
    obj.border.clear();
    sizeMarks(labelMap, marks);
    Pos start(-1, -1);
    if (!findStartingOuterContourPoint(labelMap, obj.bbox, obj.curObjId, marks, start))
        return;
    traceContour(labelMap, start, obj.curObjId, marks, obj.border);
    // The walk has come back to the start before its first step repeats, so the last entry is a
    // duplicate. A 2 x 2 object gives upper left, upper right, lower right, lower left, upper
    // left; dropping the last leaves its 4 pixels.
    obj.border.pop_back();
}

// ------------------------------------------------------------ contrast contours

bool isContrastNeighbor(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos n, Pos, int depth,
                        int label)
{
    // The difference is signed, so only the nearer side of a depth step becomes contrast. For a
    // pixel at 1000 a neighbour at 1051 counts, one at 1050 or 900 does not.
    return !depthMap.contains(n.x, n.y) || !carries(labelMap, n, label) || depthMap.get(n.x, n.y) - depth > 50;
}

bool isContrastPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos p, int label)
{
    if (!carries(labelMap, p, label) || !depthMap.contains(p.x, p.y))
        return false;
    const int depth = depthMap.get(p.x, p.y);
    const int off = countOff(p, [&](Pos n) { return isContrastNeighbor(depthMap, labelMap, n, p, depth, label); });
    return off >= 1 && off <= 6;
}

void getContrastPoints(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const DepthPixList& pixels, int label, TOMatrix<int>& marks, std::list<Pos>& points)
{
    for (const DepthPix& px : pixels) {
        const Pos p(px.x, px.y);
        const bool contrast = isContrastPoint(depthMap, labelMap, p, label);
        // The 0 is written as well as the 1, which wipes what an earlier trace left on these
        // pixels.
        setMark(marks, p, contrast ? 1 : 0);
        if (contrast)
            points.push_back(p);
    }
}

bool findStartingPoint(const TOMatrix<int>&, const TOMatrix<int>&, TOMatrix<int>& marks, std::list<Pos>& points,
                       Pos& start)
{
    // The list keeps every candidate found at the beginning, including those since traced or
    // wiped, so the mark decides whether one is still usable. Each call shortens the list, which
    // is what ends the loop in getContours.
    while (!points.empty()) {
        const Pos p = points.front();
        points.pop_front();
        if (markAt(marks, p) == 1) {
            start = p;
            return true;
        }
    }
    return false;
}

bool isGoodContourPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                        const TOMatrix<int>& marks, const DepthPix& cur, Pos n)
{
    // The depth limit holds both ways and is strict: from 1000, 1049 is accepted and 1050 is not.
    // It compares with the current point rather than the start, so a chain can drift far in depth
    // through small steps.
    return marks.contains(n.x, n.y) && carries(labelMap, n, label) && marks.get(n.x, n.y) == 1 &&
           depthMap.contains(n.x, n.y) && std::abs(depthMap.get(n.x, n.y) - cur.depth) < 50;
}

bool getNextContrastNeighbor(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int label,
                             const TOMatrix<int>& marks, const DepthPix& cur, int dir, DepthPix& next, int& nextDir)
{
    Pos n;
    if (!firstNeighbour(Pos(cur.x, cur.y), dir,
                        [&](Pos q) { return isGoodContourPoint(depthMap, labelMap, label, marks, cur, q); }, n,
                        nextDir))
        return false;
    // The accepting test has already checked that n is inside the depth map, so this read needs no
    // check.
    next = DepthPix(n.x, n.y, depthMap.get(n.x, n.y));
    return true;
}

bool isStoppingCondition(const TOMatrix<int>& marks, const DepthPixList& contour, const DepthPix& cur,
                         const DepthPix& next)
{
    return repeatsStep(marks, contour, cur, next);
}

bool findNextContourPoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          const DepthPixList& contour, const DepthPix& cur, int label,
                          const TOMatrix<int>& marks, int dir, DepthPix& next, int& nextDir)
{
    // Traced points carry mark 2 and only mark 1 is accepted, so a contrast chain never visits a
    // point twice. It ends when no acceptable candidate is left around the current point.
    return getNextContrastNeighbor(depthMap, labelMap, label, marks, cur, dir, next, nextDir) &&
           !isStoppingCondition(marks, contour, cur, next);
}

void traceContour(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos start, int label,
                  TOMatrix<int>& marks, DepthPixList& contour)
{
    const DepthPix first(start.x, start.y, depthAt(depthMap, start));
    follow(first, marks, contour, [&](const DepthPix& cur, int dir, DepthPix& next, int& k) {
        return findNextContourPoint(depthMap, labelMap, contour, cur, label, marks, dir, next, k);
    });
}

void clearMarkMatrix(Pos p, TOMatrix<int>& marks)
{
    setMark(marks, p, 0);
    for (int k = 0; k < 8; ++k) {
        Pos q = p;
        getPosFromDirection(p, k, q);
        setMark(marks, q, 0);
    }
}

void clearMarkMatrix(const DepthPixList& contour, TOMatrix<int>& marks)
{
    for (const DepthPix& p : contour)
        clearMarkMatrix(Pos(p.x, p.y), marks);
}

void mergeCloseContours(std::list<std::vector<DepthPix>>&) {}

void removeShortContours(float minLength, std::list<std::vector<DepthPix>>& contours)
{
    contours.remove_if([&](const std::vector<DepthPix>& c) { return float(c.size()) < minLength; });
}

void getContours(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, TOMatrix<int>& marks, DepthObj& obj)
{
    sizeMarks(labelMap, marks);
    std::list<Pos> points;
    getContrastPoints(depthMap, labelMap, obj.pixels, obj.curObjId, marks, points);
    Pos start;
    while (findStartingPoint(depthMap, labelMap, marks, points, start)) {
        DepthPixList contour;
        traceContour(depthMap, labelMap, start, obj.curObjId, marks, contour);
        // Must follow the finished trace. Candidates beside the chain lose their mark too;
        // otherwise the leftovers of a thick band would each start another contour next to this
        // one.
        clearMarkMatrix(contour, marks);
        // Chains are appended to what the object already holds, and a chain of a single point is
        // kept as well.
        obj.contours.emplace_back(contour.begin(), contour.end());
    }
    mergeCloseContours(obj.contours);
}

// Uses the same test as getContrastPoints but needs no mark map and leaves none changed.
void findBorderPoints(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj& obj,
                      std::list<Pos>& points)
{
    points.clear();
    for (const DepthPix& p : obj.pixels)
        if (isContrastPoint(depthMap, labelMap, Pos(p.x, p.y), obj.curObjId))
            points.emplace_back(p.x, p.y);
}

// ---------------------------------------------------------------- extreme points

void getDistantPos(const TOMatrix<int>& map, Pos p, int reach, int dir, Pos& out)
{
    const int d = int(reach / 1.414);
    // This numbering differs from getPosFromDirection: here 0 is down and 2 is left, there 0 is
    // right and 2 is down. Direction numbers must not be passed from one to the other.
    static const int ux[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    static const int uy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    if (dir < 0 || dir > 7) {
        out = p;
        return;
    }
    // Diagonal steps are shortened so that all eight points lie about equally far from p: a reach
    // of 20 gives 14 columns and 14 rows.
    const int step = dir % 2 == 0 ? reach : d;
    // The inner maximum keeps the upper limit at 0 for an empty map. Clipping can return p itself
    // when p lies on the frame, and then that direction does not count as open for a p on the
    // object.
    out.x = std::min(std::max(p.x + ux[dir] * step, 0), std::max(map.width - 1, 0));
    out.y = std::min(std::max(p.y + uy[dir] * step, 0), std::max(map.height - 1, 0));
}

bool checkExtremeDirection(Pos p, int reach, int dir, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           int label)
{
    Pos q;
    getDistantPos(depthMap, p, reach, dir, q);
    if (!carries(labelMap, q, label))
        return true;
    // Strictly more than 100 deeper is needed: with p at 1000, a point at 1101 is open and one at
    // 1100 is not.
    return depthMap.contains(p.x, p.y) && depthMap.contains(q.x, q.y) &&
           depthMap.get(p.x, p.y) < depthMap.get(q.x, q.y) - 100;
}

bool isLongGoodSequence(int start, const std::vector<bool>& flags)
{
    if (start < 0 || std::size_t(start) + 6 > flags.size())
        return false;
    for (int i = start; i < start + 6; ++i)
        if (!flags[std::size_t(i)])
            return false;
    return true;
}

bool isExtremePoint(const std::vector<bool>& open)
{
    if (open.size() < 8)
        return false;
    // Writing the eight flags twice lets a run cross the end without index arithmetic. Open
    // directions 6, 7, 0, 1, 2, 3 are found at j = 6 as entries 6 to 11.
    std::vector<bool> twice(open.begin(), open.begin() + 8);
    twice.insert(twice.end(), open.begin(), open.begin() + 8);
    for (int j = 0; j < 8; ++j)
        if (isLongGoodSequence(j, twice))
            return true;
    return false;
}

bool isExtremePoint(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, Pos p, int reach, int label)
{
    std::vector<bool> open(8);
    for (int k = 0; k < 8; ++k)
        open[std::size_t(k)] = checkExtremeDirection(p, reach, k, depthMap, labelMap, label);
    return isExtremePoint(open);
}

void findExtremePoints(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const std::list<Pos>& points, int label, std::list<Pos>& extremes)
{
    extremes.clear();
    if (points.empty())
        return;
    // One reach serves all points, taken from the first one's depth, so the order of the list
    // affects the result. The zero test also protects the division below.
    const int depth = depthAt(depthMap, points.front());
    if (depth == 0)
        return;
    // Projects 50 mm to pixels, cut to a whole number: with fy 500 and depth 2000 it is 12.5, so
    // 12, and diagonals then use 8.
    const int reach = int(50.0f * cal.fy / float(depth));
    for (const Pos& p : points)
        if (isExtremePoint(depthMap, labelMap, p, reach, label))
            extremes.push_back(p);
}

// ---------------------------------------------------------------- median smoothing

void getDepthValues(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int label, const Pos& p,
                    std::vector<int>& values)
{
    values.clear();
    for (int c = p.x - 1; c <= p.x + 1; ++c)
        for (int r = p.y - 1; r <= p.y + 1; ++r)
            if (carries(labelMap, Pos(c, r), label) && depthMap.contains(c, r))
                values.push_back(depthMap.get(c, r));
}

// Reorders the caller's vector. For an even count the upper of the two middle values is returned:
// 10, 20, 30, 40 gives 30.
int median(std::vector<int>& values)
{
    if (values.empty())
        return 0;
    auto mid = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

// Works in place: pixels later in the list take medians over neighbours already smoothed, so the
// result depends on the order of the pixels. A pixel with no usable neighbour keeps its depth
// instead of getting the median's 0.
void smoothObj(const TOMatrix<int>& labelMap, TOMatrix<int>& depthMap, DepthObj& obj)
{
    std::vector<int> values;
    for (DepthPix& p : obj.pixels) {
        getDepthValues(labelMap, depthMap, obj.curObjId, Pos(p.x, p.y), values);
        if (values.empty())
            continue;
        const int m = median(values);
        if (m == p.depth)
            continue;
        p.depth = m;
        if (depthMap.contains(p.x, p.y))
            depthMap.set(p.x, p.y, m);
    }
}

// ----------------------------------------------------------- 3-D position of a point

void getNPointOnSegment(const DepthObj& obj, Pos target, const TOMatrix<int>& depthMap, const TOMatrix<int>&, int n,
                        std::list<Pos>& points)
{
    points.clear();
    const Pos start(int(obj.meanX), int(obj.meanY));
    points.push_back(start);
    Pos before = start;
    for (int i = 0; i < n; ++i) {
        // Multiplying before dividing keeps the fraction until the end: from x 100 to 125 with n
        // 10, i = 1 gives 102 and i = 9 gives 122. The target itself is never sampled.
        const Pos q(start.x + i * (target.x - start.x) / n, start.y + i * (target.y - start.y) / n);
        // At i = 0 q is the start, already in the list, so this test keeps it from being added
        // twice. It also drops repeats when the segment is shorter than n pixels.
        if (!(q == before) && depthAt(depthMap, q) != 0)
            points.push_back(q);
        before = q;
    }
}

void convertImgPosVectWorldPos3DVect(const CalibrationParameter& cal, const std::vector<Pos>& positions,
                                     const TOMatrix<int>& depthMap, std::vector<Geometry::Pos3D>& out)
{
    // Sized up front so that entry i belongs to position i; positions off the depth map keep the
    // default value rather than being left out.
    out.assign(positions.size(), Geometry::Pos3D());
    for (std::size_t i = 0; i < positions.size(); ++i)
        if (depthMap.contains(positions[i].x, positions[i].y))
            segmentation::computeWorldCordinate(cal, depthMap, positions[i].x, positions[i].y, out[i]);
}

void convert3D(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const std::list<Pos>& points,
               std::list<Point_3>& out)
{
    const std::vector<Pos> positions(points.begin(), points.end());
    std::vector<Geometry::Pos3D> world;
    convertImgPosVectWorldPos3DVect(cal, positions, depthMap, world);
    out.clear();
    for (const Geometry::Pos3D& w : world)
        out.emplace_back(w.x, w.y, w.z);
}

void computeRegressionLine(std::list<Point_3>& points, Line_3& line)
{
    if (points.size() < 2)
        return;
    auto fit = [&] {
        Point_3 centroid;
        CGAL::linear_least_squares_fitting_3(points.begin(), points.end(), line, centroid, CGAL::Dimension_tag<0>(),
                                             CgalKernel(), CGAL::Diagonalize_traits<double, 3>());
    };
    fit();
    // The copy is taken before pruning so that the points can be put back if too few survive. In
    // that case the line stays that of the first fit.
    const std::list<Point_3> all = points;
    // The distance is cut to a whole number first, so a point at 100.9 stays and one at 101 goes.
    points.remove_if([&](const Point_3& p) { return int(std::sqrt(CGAL::squared_distance(line, p))) > 100; });
    if (points.size() >= 2)
        fit();
    else
        points = all;
}

void computePos3d(const CalibrationParameter& cal, const std::list<Point_3>& points, Pos pos, Geometry::Pos3D& out)
{
    const int ix = int(cal.cx), iy = int(cal.cy), ifx = int(cal.fx), ify = int(cal.fy);
    out = Geometry::Pos3D();
    if (points.empty() || ifx == 0 || ify == 0)
        return;
    int depth = 0;
    long long best = -1;
    // Only the two ends of the list are compared, so the order made by the sampling must survive
    // conversion and pruning.
    for (const Point_3* p : {&points.front(), &points.back()}) {
        const int z = int(p->z());
        if (z == 0)
            continue;
        // Projects the point into the image to measure its pixel distance to pos. A z of 0 was
        // skipped above because it divides here.
        const long long dx = ix + ifx * int(p->x()) / z - pos.x, dy = iy + ify * int(p->y()) / z - pos.y;
        const long long d = dx * dx + dy * dy;
        // A best of -1 means no usable end yet. On equal distances the later one, the back of the
        // list, wins.
        if (best < 0 || d <= best) {
            best = d;
            depth = z;
        }
    }
    if (best < 0)
        return;
    // Inverts the projection at the chosen depth in whole numbers: with ifx 500, ix 320, pos.x 420
    // and depth 2000, x is 2000 * 100 / 500 = 400.
    out = Geometry::Pos3D(float(depth * (pos.x - ix) / ifx), float(depth * (pos.y - iy) / ify), float(depth));
}

void getApproximatedPos3d(const CalibrationParameter& cal, const DepthObj& obj, Pos pos, const TOMatrix<int>& depthMap,
                          const TOMatrix<int>& labelMap, Geometry::Pos3D& out)
{
    std::list<Pos> segment;
    getNPointOnSegment(obj, pos, depthMap, labelMap, 10, segment);
    std::list<Point_3> points;
    convert3D(cal, depthMap, segment, points);
    Line_3 line;
    // The fit matters here for the points it removes: the line itself is not passed on, and the
    // position comes from the ends of the pruned list.
    computeRegressionLine(points, line);
    computePos3d(cal, points, pos, out);
}

} // namespace contours
