// The contour tracers and point tests of an object, the older contour head
// search with its depth tests, the seed-grouping helpers of the depth-sample
// head search and the head-model likelihood, on small drawn maps.

#include "ContourHeadDetection.h"
#include "Correspondence.h"
#include "DepthSegmentation.h"
#include "HeadSearch.h"
#include "ObjectContours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const CalibrationParameter kCal; // fx 594.2, fy 591.0, cx 339.3, cy 242.7

// Maps of w x h: depth 0 and label 2, with `label` written on the pixels
// (x, y) for which inside(x, y) holds, at depth(x, y), and the object of
// those pixels in raster order.
struct Drawing
{
    TOMatrix<int> depth, labels;
    DepthObj obj;
    template <class Inside, class Depth>
    Drawing(int w, int h, int label, Inside inside, Depth depthAt)
    {
        depth.init(w, h, 0);
        labels.init(w, h, 2);
        obj.curObjId = label;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (inside(x, y)) {
                    labels.set(x, y, label);
                    depth.set(x, y, depthAt(x, y));
                    segmentation::addPixel(DepthPix(x, y, depthAt(x, y)), obj);
                }
    }
};

auto rect(int x0, int y0, int x1, int y1)
{
    return [=](int x, int y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

auto flat(int d)
{
    return [=](int, int) { return d; };
}

// Twice the signed area of the polygon; positive when it runs clockwise on
// the screen (rows grow downward).
long long clockwiseArea(const std::vector<Pos>& p)
{
    long long a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Pos& u = p[i];
        const Pos& v = p[(i + 1) % p.size()];
        a += (long long)u.x * v.y - (long long)v.x * u.y;
    }
    return a;
}

} // namespace

TEST(ObjectContours, OuterContourRunsClockwiseOverEveryBoundaryPixel)
{
    struct Case
    {
        const char* name;
        int x0, y0, x1, y1;
        std::vector<Pos> exact; // when the order is told by hand
    };
    const Case cases[] = {
        {"3 x 3", 1, 1, 3, 3, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}},
        {"touching the map's corner", 0, 0, 2, 2, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}},
        {"5 x 3", 2, 2, 6, 4, {}},
        {"2 x 6", 3, 1, 4, 6, {}},
    };
    for (const Case& k : cases) {
        Drawing d(10, 10, 101, rect(k.x0, k.y0, k.x1, k.y1), flat(1000));
        TOMatrix<int> marks;
        d.obj.border = {Pos(99, 99)}; // replaced
        contours::getOuterContour(d.labels, marks, d.obj);
        const int w = k.x1 - k.x0 + 1, h = k.y1 - k.y0 + 1;
        ASSERT_EQ(int(d.obj.border.size()), 2 * (w + h) - 4) << k.name;
        if (!k.exact.empty()) {
            EXPECT_EQ(d.obj.border, k.exact) << k.name;
        }
        EXPECT_GT(clockwiseArea(d.obj.border), 0) << k.name;
        for (std::size_t i = 0; i < d.obj.border.size(); ++i) {
            const Pos& p = d.obj.border[i];
            const Pos& q = d.obj.border[(i + 1) % d.obj.border.size()];
            EXPECT_TRUE(contours::isBorderPoint(d.labels, 101, p.x, p.y)) << k.name;
            EXPECT_LE(std::max(std::abs(p.x - q.x), std::abs(p.y - q.y)), 1) << k.name;
        }
    }
    // An L of three pixels: the diagonal step is taken, no pixel twice.
    Drawing l(6, 6, 7, [](int x, int y) { return (x == 1 && (y == 1 || y == 2)) || (x == 2 && y == 2); }, flat(900));
    TOMatrix<int> marks;
    contours::getOuterContour(l.labels, marks, l.obj);
    EXPECT_EQ(l.obj.border, (std::vector<Pos>{{1, 1}, {2, 2}, {1, 2}}));
    // A single pixel has no outer point (all eight neighbours off): no contour.
    Drawing dot(5, 5, 7, rect(2, 2, 2, 2), flat(900));
    contours::getOuterContour(dot.labels, marks, dot.obj);
    EXPECT_TRUE(dot.obj.border.empty());
}

TEST(ObjectContours, ContrastPointsAndTheirContours)
{
    // A 7 x 7 object: the left part at 3000 mm, columns 6 to 8 at `right`.
    auto depthOf = [](int right) { return [=](int x, int) { return x >= 6 ? right : 3000; }; };
    {
        // Point test: an inner pixel is none, an edge pixel is one, and an
        // inner pixel beside a step of more than 50 mm is one.
        struct Case
        {
            int right, x, y;
            bool contrast;
        };
        for (const Case& k : {Case{3000, 4, 4, false}, Case{3000, 2, 4, true}, Case{3000, 2, 2, true},
                              Case{3050, 5, 4, false}, Case{3051, 5, 4, true}, Case{3051, 6, 4, false},
                              Case{3000, 0, 0, false}}) {
            Drawing d(12, 12, 101, rect(2, 2, 8, 8), depthOf(k.right));
            EXPECT_EQ(contours::isContrastPoint(d.depth, d.labels, Pos(k.x, k.y), 101), k.contrast)
                << k.right << " " << k.x << "," << k.y;
        }
        // Eight neighbours off the object: no contrast point either.
        Drawing dot(5, 5, 101, rect(2, 2, 2, 2), flat(3000));
        EXPECT_FALSE(contours::isContrastPoint(dot.depth, dot.labels, Pos(2, 2), 101));
    }
    // The flat square gives one contour, its ring of 24 points. With a step
    // of 200 mm the left part's ring (18 points) is traced first; clearing
    // its marks and their neighbours takes the right part's corners beside
    // the step, which leaves a chain of 9 points there.
    struct Case
    {
        int right;
        std::size_t contours, traced;
    };
    for (const Case& k : {Case{3000, 1, 24}, Case{3200, 2, 27}}) {
        Drawing d(12, 12, 101, rect(2, 2, 8, 8), depthOf(k.right));
        d.obj.contours.emplace_back(); // kept: the list is not emptied first
        TOMatrix<int> marks;
        contours::getContours(d.depth, d.labels, marks, d.obj);
        ASSERT_EQ(d.obj.contours.size(), 1 + k.contours) << k.right;
        std::size_t traced = 0;
        for (auto c = std::next(d.obj.contours.begin()); c != d.obj.contours.end(); ++c) {
            traced += c->size();
            for (const DepthPix& p : *c) {
                EXPECT_TRUE(contours::isContrastPoint(d.depth, d.labels, Pos(p.x, p.y), 101));
                EXPECT_EQ(p.depth, c->front().depth); // never across the step
            }
        }
        EXPECT_EQ(traced, k.traced) << k.right;
    }
    // The object's contrast points: the 7 x 7 ring.
    Drawing d(12, 12, 101, rect(2, 2, 8, 8), flat(3000));
    std::list<Pos> points{Pos(0, 0)};
    contours::findBorderPoints(d.depth, d.labels, d.obj, points);
    EXPECT_EQ(points.size(), 24u);
    std::list<std::vector<DepthPix>> contours(3);
    contours.front().resize(5);
    contours.back().resize(2);
    contours::removeShortContours(3, contours);
    ASSERT_EQ(contours.size(), 1u);
    EXPECT_EQ(contours.front().size(), 5u);
}

TEST(ObjectContours, ExtremePoints)
{
    struct Case
    {
        std::vector<int> open;
        bool extreme;
    };
    const Case cases[] = {{{2, 3, 4, 5, 6, 7}, true},
                          {{6, 7, 0, 1, 2, 3}, true}, // the run wraps around
                          {{0, 1, 2, 4, 5, 6}, false},
                          {{0, 1, 2, 3, 4}, false},
                          {{0, 1, 2, 3, 4, 5, 6, 7}, true}};
    for (const Case& k : cases) {
        std::vector<bool> open(8, false);
        for (int i : k.open)
            open[std::size_t(i)] = true;
        EXPECT_EQ(contours::isExtremePoint(open), k.extreme) << k.open.front() << ".." << k.open.back();
    }
    // An arm (columns 28 to 31) rising from a block: its tip is a protrusion,
    // a point on the block's top edge beside it is not. At 2000 mm the reach
    // is 14 pixels.
    Drawing d(60, 60, 101,
              [](int x, int y) { return (x >= 10 && x <= 50 && y >= 30 && y <= 55) || (x >= 28 && x <= 31 && y >= 5); },
              flat(2000));
    std::list<Pos> extremes;
    contours::findExtremePoints(kCal, d.depth, d.labels, {Pos(29, 5), Pos(40, 30)}, 101, extremes);
    EXPECT_EQ(extremes, (std::list<Pos>{Pos(29, 5)}));
    // A first point without depth gives no reach and no extreme point.
    contours::findExtremePoints(kCal, d.depth, d.labels, {Pos(0, 0), Pos(29, 5)}, 101, extremes);
    EXPECT_TRUE(extremes.empty());
    // Far points stay inside the map.
    Pos q;
    contours::getDistantPos(d.depth, Pos(2, 57), 14, 1, q);
    EXPECT_EQ(q, Pos(0, 59));
}

TEST(ObjectContours, MedianSmoothing)
{
    std::vector<int> values = {5, 1, 3, 2};
    EXPECT_EQ(contours::median(values), 3);
    values = {7};
    EXPECT_EQ(contours::median(values), 7);
    // A spike in a 3 x 3 object goes; depths off the object do not count.
    Drawing d(6, 6, 101, rect(1, 1, 3, 3), [](int x, int y) { return x == 2 && y == 2 ? 5000 : 1000; });
    d.depth.set(4, 2, 9999); // another surface beside the object
    contours::smoothObj(d.labels, d.depth, d.obj);
    EXPECT_EQ(d.depth.get(2, 2), 1000);
    EXPECT_EQ(d.depth.get(4, 2), 9999);
    for (const DepthPix& p : d.obj.pixels)
        EXPECT_EQ(p.depth, 1000) << p.x << "," << p.y;
}

TEST(ObjectContours, DepthOfAPointFromTheLineThroughTheObject)
{
    // A strip at 2000 mm; the point asked for (300, 20) has no depth. The
    // last point toward it lies 300 mm deeper: an outlier of the line, so the
    // estimate keeps 2000 mm from the point before it.
    Drawing d(320, 40, 101, rect(0, 10, 299, 30), flat(2000));
    d.depth.set(272, 20, 2300);
    d.obj.meanX = 20.5f;
    d.obj.meanY = 20;
    std::list<Pos> points;
    contours::getNPointOnSegment(d.obj, Pos(300, 20), d.depth, d.labels, 10, points);
    EXPECT_EQ(points.size(), 10u);
    EXPECT_EQ(points.back(), Pos(272, 20));
    Geometry::Pos3D out;
    contours::getApproximatedPos3d(kCal, d.obj, Pos(300, 20), d.depth, d.labels, out);
    EXPECT_EQ(out, Geometry::Pos3D(float(2000 * (300 - 339) / 594), float(2000 * (20 - 242) / 591), 2000));
    // Nothing with depth on the way: no estimate.
    TOMatrix<int> empty;
    empty.init(320, 40, 0);
    contours::getApproximatedPos3d(kCal, d.obj, Pos(300, 20), empty, d.labels, out);
    EXPECT_EQ(out, Geometry::Pos3D(0, 0, 0));
    std::vector<Geometry::Pos3D> world;
    contours::convertImgPosVectWorldPos3DVect(kCal, {Pos(20, 20), Pos(300, 20), Pos(-1, 5)}, d.depth, world);
    ASSERT_EQ(world.size(), 3u);
    EXPECT_EQ(world[0], Geometry::Pos3D(float(2000 * (20 - 339) / 594), float(2000 * (20 - 242) / 591), 2000));
    EXPECT_EQ(world[1], Geometry::Pos3D(0, 0, 0)); // no depth
    EXPECT_EQ(world[2], Geometry::Pos3D(0, 0, 0)); // outside the map
}

// ---------------------------------------------------------------- contour head search

namespace {

// Head disc of 30 pixels at (60, 30) over a body block (columns 30 to 90,
// rows 55 to 119), at 2000 mm; the body centre at (60, 90).
Drawing headAndBody()
{
    Drawing d(
        120, 120, 101,
        [](int x, int y) { return (x - 60) * (x - 60) + (y - 30) * (y - 30) <= 900 || (x >= 30 && x <= 90 && y >= 55); },
        flat(2000));
    d.obj.meanX = 60;
    d.obj.meanY = 90;
    return d;
}

HeadCenter candidate(int x, int y, float radius = 90, int cover = 0, float variance = 0)
{
    HeadCenter c;
    c.pos = Pos(x, y);
    c.radius = radius;
    c.coverCount = cover;
    c.variance = variance;
    return c;
}

} // namespace

TEST(ContourHeadHelpers, IncrementalArcSearchFindsTheHeadAndEnds)
{
    // A head-sized disc (12 pixels, 9 mm per pixel: 150 mm are 16 contour
    // points) bends like a head all round: one arc over the whole contour,
    // its circle at the disc's centre.
    Drawing d(60, 60, 101, [](int x, int y) { return (x - 30) * (x - 30) + (y - 30) * (y - 30) <= 144; }, flat(3000));
    segmentation::constructBorder(d.obj);
    ASSERT_FALSE(d.obj.border.empty());
    std::list<HeadCenter> candidates;
    contourHead::computeHeadCenters(9.f, 16.f, d.labels, d.obj, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_LE(std::hypot(candidates.front().pos.x - 30, candidates.front().pos.y - 30), 1.5);
    EXPECT_EQ(candidates.front().pointCount, int(d.obj.border.size()));
    EXPECT_GE(candidates.front().radius, 60.f);
    EXPECT_LE(candidates.front().radius, 130.f);
    // No start from the end of the contour, nor on a contour shorter than 2d.
    int index = int(d.obj.border.size());
    EXPECT_FALSE(contourHead::findStartingHeadPoint(9.f, 16.f, d.labels, d.obj, index));
    index = 0;
    EXPECT_FALSE(contourHead::findStartingHeadPoint(9.f, float(d.obj.border.size()), d.labels, d.obj, index));
}

TEST(ContourHeadHelpers, SelectionsAndFilters)
{
    const std::list<HeadCenter> list = {candidate(1, 0, 90, 20, 5), candidate(2, 0, 90, 25, 9),
                                        candidate(3, 0, 90, 25, 7), candidate(4, 0, 90, 10, 5)};
    HeadCenter out;
    contourHead::selectHighestCoverCount(list, out);
    EXPECT_EQ(out.pos.x, 2);
    contourHead::selectSmallestVariance(list, out);
    EXPECT_EQ(out.pos.x, 1);
    contourHead::selectSingleHeadCenter(list, out);
    EXPECT_EQ(out.pos.x, 3);

    // Distance to the body centre (0, 0) in head radii (90 mm at 3 mm per pixel: 30 pixels).
    struct Case
    {
        int x;
        bool unsuitable;
    };
    for (const Case& k : {Case{59, true}, Case{60, false}, Case{300, false}, Case{301, true}})
        EXPECT_EQ(contourHead::isHeadCenterDistanceUnsuitable(3.f, 0, 0, candidate(k.x, 0)), k.unsuitable) << k.x;

    // Depth tests of flat candidates: a candidate whose radius reaches the
    // body centre, or whose probes across the head leave the map, goes.
    Drawing d = headAndBody();
    std::list<HeadCenter> candidates = {candidate(60, 30), candidate(60, 80), candidate(60, 30, 300)};
    contourHead::removeFlatHeadCenters(3.f, d.depth, d.labels, d.obj, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates.front().pos, Pos(60, 30));
    EXPECT_TRUE(contourHead::isTooClose(Pos(60, 90), Pos(60, 80), 3.f, 90));
    EXPECT_FALSE(contourHead::isTooClose(Pos(60, 90), Pos(60, 30), 3.f, 90));
}

TEST(ContourHeadHelpers, DepthAlongLinesAndEdges)
{
    TOMatrix<int> depth, labels;
    depth.init(10, 10, 0);
    labels.init(10, 10, 7);
    for (int x = 0; x < 10; ++x)
        depth.set(x, 4, 1000 + 10 * x);
    labels.set(1, 4, 8); // another object
    using contourHead::getDepthPred;
    EXPECT_EQ(getDepthPred<std::greater<int>>(depth, labels, 7, Pos(0, 4), Pos(5, 4)), 1050);
    EXPECT_EQ(getDepthPred<std::less<int>>(depth, labels, 7, Pos(1, 4), Pos(5, 4)), 1020);
    EXPECT_EQ(getDepthPred<std::less<int>>(depth, labels, 9, Pos(0, 4), Pos(5, 4)), -1);
    int m = 0;
    contourHead::findMinimumDepthByY(depth, 3, 3, 5, m);
    EXPECT_EQ(m, 0); // zeros count
    contourHead::findMinimumDepthByY(depth, 3, 5, 3, m);
    EXPECT_EQ(m, -1);
    Geometry::Line row4;
    row4.b = 1;
    row4.c = -4; // y = 4
    contourHead::findMinimumDepthByX(depth, row4, Pos(2, 0), Pos(8, 0), m);
    EXPECT_EQ(m, 1030); // columns 3 to 6
    contourHead::findMinimumDepthByX(depth, row4, Pos(2, 0), Pos(4, 0), m);
    EXPECT_EQ(m, -1);

    Pos c;
    contourHead::getPointCenterEdge(Pos(0, 0), Pos(10, 0), Pos(0, 10), c);
    EXPECT_EQ(c, Pos(10, 10));
    contourHead::getPointCenterEdge(Pos(0, 0), Pos(10, 0), Pos(20, 0), c); // parallel lines
    EXPECT_EQ(c, Pos(-1, -1));
    EXPECT_TRUE(contourHead::isOuterEdge(Pos(0, 0), Pos(4, 4), labels, 7));
    EXPECT_FALSE(contourHead::isOuterEdge(Pos(0, 4), Pos(2, 4), labels, 7));

    const std::string border = ::testing::TempDir() + "contour_border.txt";
    const std::string angles = ::testing::TempDir() + "contour_angles.txt";
    ASSERT_TRUE(contourHead::saveBorder({Pos(1, 2), Pos(3, 4)}, 0, 1, 2, border));
    ASSERT_TRUE(contourHead::saveAngles(angles, {90, -1}));
    std::stringstream b, a;
    b << std::ifstream(border).rdbuf();
    a << std::ifstream(angles).rdbuf();
    EXPECT_EQ(b.str(), "leftIdx: 0\nrightIdx: 1\ncenterIdx: 2\nBorder_length: 2\n x: 1  y: 2\n x: 3  y: 4");
    EXPECT_EQ(a.str(), "90\n-1\n");
    EXPECT_FALSE(contourHead::saveAngles(::testing::TempDir() + "no/such/folder/a.txt", {1}));
}

// ------------------------------------------------------------ depth-sample helpers

TEST(HeadSearchHelpers, SeedGroups)
{
    std::list<std::list<Pos>> groups;
    headSearch::groupFgPixels({Pos(0, 0), Pos(5, 0), Pos(0, 3), Pos(1, 1), Pos(5, 4)}, 2, groups);
    // (0, 0) takes (0, 3) on its column (sums 3 apart), not (5, 0) on its row
    // (5 apart); (5, 0) and (5, 4) are 4 apart.
    EXPECT_EQ(groups, (std::list<std::list<Pos>>{{Pos(0, 0), Pos(0, 3)}, {Pos(5, 0)}, {Pos(1, 1)}, {Pos(5, 4)}}));

    EXPECT_EQ(headSearch::createNewDirection({}, {}), 0);
    EXPECT_EQ(headSearch::createNewDirection({0, 8}, {4}), 12);
    EXPECT_EQ(headSearch::createNewDirection({0, 4, 8, 12}, {16, 20, 24, 28}), -1);
    EXPECT_EQ(headSearch::findMean({Pos(1, 1), Pos(2, 4)}), Pos(1, 2));
    Pos centre(7, 7);
    headSearch::computeNewCenter({}, centre);
    EXPECT_EQ(centre, Pos(7, 7));

    // Points added around a group's centre, 10 pixels out, on the object.
    Drawing d(60, 60, 101, rect(10, 10, 40, 40), flat(2000));
    struct Case
    {
        std::list<Pos> group;
        bool kept;
        std::size_t size;
    };
    const Case cases[] = {
        {{Pos(20, 20)}, true, 4},          // three points added
        {{Pos(20, 20), Pos(20, 24)}, true, 4}, // the mean, then one point
        {{Pos(38, 25)}, false, 1},          // every probe leaves the object
    };
    for (const Case& k : cases) {
        std::list<Pos> g = k.group;
        EXPECT_EQ(headSearch::addSampleToGroups(20, d.depth, 101, d.labels, g), k.kept);
        EXPECT_EQ(g.size(), k.size);
        for (const Pos& p : g)
            EXPECT_EQ(d.labels.get(p.x, p.y), 101);
    }
    std::list<std::list<Pos>> all;
    for (const Case& k : cases)
        all.push_back(k.group);
    headSearch::addSampleToGroups(20, d.depth, 101, d.labels, all);
    EXPECT_EQ(all.size(), 2u);
    // No sample is ever filled in: the head centre stays.
    d.obj.headCenter.pos = Pos(3, 4);
    d.obj.headCenter.score = 0.25f;
    headSearch::getHeadCenter(all, 44, 17, d.depth, 101, d.labels, CIntImg(), d.obj);
    EXPECT_EQ(d.obj.headCenter.pos, Pos(3, 4));
    EXPECT_FLOAT_EQ(d.obj.headCenter.score, 0.25f);
}

TEST(HeadSearchHelpers, EdgesOfTheObjectAndOfTheDepth)
{
    Drawing d(60, 40, 101, rect(10, 10, 40, 30), flat(2000));
    struct Case
    {
        Pos pos;
        int k, steps;
        bool found;
        Pos edge, inner;
    };
    const Case cases[] = {
        {Pos(20, 20), 0, 30, true, Pos(40, 20), Pos(35, 20)}, // border point 20 pixels right, 5 back
        {Pos(20, 20), 0, 20, false, Pos(), Pos(20, 20)},      // not reached
        {Pos(50, 20), 0, 30, true, Pos(59, 20), Pos(50, 20)}, // the map's frame first
    };
    for (const Case& k : cases) {
        Pos edge, inner = k.pos;
        EXPECT_EQ(headSearch::findEdgePos(101, d.labels, k.k, k.steps, 5, d.labels, k.pos, edge, inner), k.found);
        if (k.found) {
            EXPECT_EQ(edge, k.edge);
        }
        EXPECT_EQ(inner, k.inner);
    }
    Pos pos(25, 20);
    headSearch::adjustHeadCenterPos(101, d.labels, 10, d.labels, pos);
    EXPECT_EQ(d.labels.get(pos.x, pos.y), 101);

    // Depth borders: the map's frame, a neighbour without depth, or one more
    // than 100 mm behind.
    TOMatrix<int> depth;
    depth.init(8, 8, 2000);
    depth.set(5, 5, 0);
    depth.set(2, 5, 2101);
    depth.set(5, 2, 2100);
    struct Point
    {
        int x, y;
        bool border;
    };
    for (const Point& k : {Point{0, 3, true}, Point{3, 3, false}, Point{4, 4, true}, Point{3, 5, true},
                           Point{4, 2, false}, Point{9, 9, false}})
        EXPECT_EQ(headSearch::isBorderDepthPoint(k.x, k.y, depth), k.border) << k.x << "," << k.y;
    EXPECT_FALSE(headSearch::havingBorder(Pos(2, 3), Pos(6, 3), depth, depth));
    EXPECT_TRUE(headSearch::havingBorder(Pos(1, 4), Pos(6, 4), depth, depth));
}

// ---------------------------------------------------------------- head likelihood

namespace {

// A head of 30 pixels at (60, 30) at 1800 mm over a body at 2000 mm, with
// the coverages a good model expects there.
struct HeadScene
{
    Drawing d;
    HeadFeatureModels good, noise;
    int radius = int(150 * kCal.fy / 1800), inner = int(60 * kCal.fy / 1800);
    Geometry::Pos3D point; // the head centre's camera-space point
    HeadScene()
        : d(120, 120, 101,
            [](int x, int y) { return (x - 60) * (x - 60) + (y - 30) * (y - 30) <= 900 || (x >= 30 && x <= 90 && y >= 55); },
            [](int x, int y) { return (x - 60) * (x - 60) + (y - 30) * (y - 30) <= 900 ? 1800 : 2000; })
    {
        int nOuter = 0, nInner = 0;
        headSearch::evaluatePixelDepth(101, d.labels, d.depth, radius, inner, Pos(60, 30), nOuter, nInner);
        good.nOuterCoverage = GaussianParams(float(nOuter), 1, 5);
        good.nInnerCoverage = GaussianParams(float(nInner), 1, 5);
        good.distance = GaussianParams(0, 100, 5);
        good.colorDistance = GaussianParams(0, 1, 5);
        point = Geometry::Pos3D(float((60 - 339) * 1800 / 594), float((30 - 242) * 1800 / 591), 1800);
    }
};

} // namespace

TEST(HeadLikelihood, GoodModelAtAPositionAgainstAPreviousHead)
{
    HeadScene s;
    struct Case
    {
        const char* name;
        Pos pos;
        float dz; // previous head this much deeper
        float likelihood;
    };
    const Case cases[] = {
        {"where it was", Pos(60, 30), 0, 1.f},
        {"100 mm away", Pos(60, 30), 100, std::exp(-0.5f)},
        {"1 m away: log-likelihood -12.5", Pos(60, 30), 1000, 0.f},
        {"no depth", Pos(5, 5), 0, 0.f},
        {"outside the maps", Pos(-1, 5), 0, 0.f},
    };
    for (const Case& k : cases) {
        Geometry::Pos3D previous = s.point;
        previous.z += k.dz;
        float l = -1;
        headSearch::evaluateHeadCenter(kCal, s.good, s.noise, 101, s.d.labels, s.d.depth, s.radius, k.pos, previous, l);
        EXPECT_NEAR(l, k.likelihood, 1e-5) << k.name;
    }
    // The candidates' scores against the head predicted from its motion.
    DepthObj obj = s.d.obj;
    obj.timestamp = 1000;
    obj.headCenter.pos3D = s.point;
    obj.headCenter.pos3D.z -= 50;
    obj.headMotion.speed = Geometry::Pos3D(0, 0, 100); // mm/s deeper
    std::list<HeadCenter> candidates = {candidate(60, 30), candidate(5, 5)};
    Correspondence::updateHeadScoreWithPrevious(kCal, s.radius, s.good, s.noise, s.d.depth, s.d.labels, obj, 101, 1500,
                                                candidates);
    EXPECT_NEAR(candidates.front().score, 1.f, 1e-5);
    EXPECT_FLOAT_EQ(candidates.back().score, 0.f);

    // Coverages with the ring distances in millimetres match those in pixels.
    int nInner = -1, nOuter = -1, pInner = 0, pOuter = 0;
    headSearch::computeInnerOuterCoverage(Pos(60, 30), 101, kCal, s.d.depth, s.d.labels, 150, 60, nInner, nOuter);
    headSearch::evaluatePixelDepth(101, s.d.labels, s.d.depth, s.radius, s.inner, Pos(60, 30), pOuter, pInner);
    EXPECT_EQ(nInner, pInner);
    EXPECT_EQ(nOuter, pOuter);
    headSearch::computeInnerOuterCoverage(Pos(5, 5), 101, kCal, s.d.depth, s.d.labels, 150, 60, nInner, nOuter);
    EXPECT_EQ(nInner + nOuter, 0);

    std::vector<optimizationCommon::Sample> samples;
    headSearch::createSamples({Pos(60, 30), Pos(5, 5)}, s.radius, s.inner, s.d.depth, 101, s.d.labels, samples);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_FLOAT_EQ(samples[0].value,
                    headSearch::evaluateSample(101, s.d.labels, s.d.depth, s.radius, s.inner, Pos(60, 30)));
    EXPECT_FLOAT_EQ(samples[1].value, 0.95f); // off the object
    s.d.obj.headCenters = {candidate(60, 30)};
    std::ostringstream out;
    headSearch::printPatternSearchHeadCenters(s.d.labels, s.d.depth, s.radius, s.inner, s.d.obj, out);
    EXPECT_EQ(out.str(), "\n candidateHeadCenters: 60 30\n nInnerCoverage, nOuterCoverage: " + std::to_string(pInner) +
                             " " + std::to_string(pOuter) + "\n");
}
