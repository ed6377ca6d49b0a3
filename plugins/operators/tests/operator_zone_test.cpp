// "in", "inP" and "inProba": a point against a zone polygon.

#include "OperatorTestSupport.h"

#include "CSAttributeEstimation.h"
#include "CSZoneGeometry.h"

#include <cmath>

using namespace OperatorTest;

namespace {

// The vertices follow the outline and the first is not repeated at the end. Their order matters:
// it decides which edges meet at a vertex and which vertex wins when two are equally near.
Value square() { return zone({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

struct BoolResult
{
    bool value;
    double confidence;
};

// A missing or wrong result gives confidence -1.0, which no case expects, so checks on the
// confidence fail as well and a case expecting false cannot pass by accident.
BoolResult boolResult(Outcome const& outcome)
{
    EXPECT_TRUE(outcome.value);
    if (!outcome.value || outcome.value->m_type != "BOOL") {
        ADD_FAILURE() << "not a BOOL result";
        return {false, -1.0};
    }
    return {static_cast<CSBool&>(*outcome.value).m_value, outcome.value->m_confidence};
}

} // namespace

TEST(OperatorZone, InsideTestWithTheBorderInside)
{
    // A 10 by 10 square without its upper right part, where x and y are both above 4. It is not
    // convex, so a test against the bounding box or the convex hull would get the notch wrong.
    Value const lShape = zone({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
    struct Case
    {
        char const* name;
        Value point;
        Value zone;
        bool expected;
    };
    // The border belongs to the zone, but without a margin: 0.001 below the edge is outside. The
    // point (11, 0) lies on the line through the bottom edge and past its end, so being in line
    // with an edge is not enough.
    Case const cases[] = {
        {"centre", point(5, 5), square(), true},
        {"right of the square", point(15, 5), square(), false},
        {"on a vertical edge", point(10, 5), square(), true},
        {"on the bottom edge", point(5, 0), square(), true},
        {"on the top edge", point(5, 10), square(), true},
        {"on a vertex", point(0, 0), square(), true},
        {"on the far vertex", point(10, 10), square(), true},
        {"left of the square", point(-1, 5), square(), false},
        {"just below", point(5, -0.001), square(), false},
        {"beyond a horizontal edge's end", point(11, 0), square(), false},
        {"z is ignored", point(5, 5, 1000), square(), true},
        {"in the notch of an L", point(7, 7), lShape, false},
        {"in the upright of an L", point(2, 7), lShape, true},
        {"in the foot of an L", point(7, 2), lShape, true},
        {"on the inner corner of an L", point(4, 4), lShape, true},
        {"zone without vertices", point(0, 0), zone({}), false},
        {"one-vertex zone, on it", point(3, 3), zone({{3, 3}}), true},
        {"one-vertex zone, beside it", point(3, 4), zone({{3, 3}}), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        BoolResult const result = boolResult(run("in", {c.point, c.zone}));
        EXPECT_EQ(result.value, c.expected);
        EXPECT_EQ(result.confidence, 1.0);
    }
}

TEST(OperatorZone, BorderPointsAreInWithFullConfidenceForAllThree)
{
    // All three operators share the inside test. For a point inside or on the border the distance
    // must not matter, although (5, 5) is about 7 away from every vertex.
    for (char const* keyword : {"in", "inP", "inProba"}) {
        for (Value const& p : {point(0, 0), point(10, 5), point(5, 0), point(5, 5)}) {
            SCOPED_TRACE(std::string(keyword) + " " + toString(p.get()));
            BoolResult const result = boolResult(run(keyword, {p, square()}));
            EXPECT_TRUE(result.value);
            EXPECT_EQ(result.confidence, 1.0);
        }
    }
}

TEST(OperatorZone, InPConfidenceFallsWithTheDistanceToTheNearestVertex)
{
    // Outside the square, right of its vertex (10, 10), which is nearest.
    struct Case
    {
        Value point;
        bool expected;
        double confidence;
    };
    // The distance is x - 10 except in the last row, so 410 means 400. A value on a bound falls
    // into the lower step: 500 gives 0.75, 800 gives 0.45 and 1000 gives 0.25. At 1200 the answer
    // turns false, with 0.01 left. The last row is sqrt(300 * 300 + 400 * 400) = 500, so z counts
    // here although the inside test ignores it.
    Case const cases[] = {
        {point(410, 10), true, 0.85},
        {point(510, 10), true, 0.75}, // 500: the bounds are strict
        {point(809.9, 10), true, 0.75},
        {point(810, 10), true, 0.45},
        {point(1010, 10), true, 0.25},
        {point(1110, 10), true, 0.25},
        {point(1210, 10), false, 0.01},
        {point(310, 10, 400), true, 0.75}, // 500 away in space
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(toString(c.point.get()));
        BoolResult const result = boolResult(run("inP", {c.point, square()}));
        EXPECT_EQ(result.value, c.expected);
        EXPECT_DOUBLE_EQ(result.confidence, c.confidence);
    }
}

TEST(OperatorZone, InPTracesItsWorking)
{
    // The point is 20, 10 and sqrt(400 + 100) = 22.3607 away from the three vertices. The index is
    // printed from the second vertex on and stays at 1, because the third is farther. The distance
    // of 10 then gives 0.85.
    Outcome const outside = run("inP", {point(20, 0), zone({{0, 0}, {10, 0}, {0, 10}})});
    EXPECT_EQ(outside.out,
              "\nComputing  Confidence function"
              "\nComputing Confidence:"
              "\nComputing In of Confidence:"
              "\nComputing Confidence 1/3"
              "\nComputing Confidence 1.5/3"
              "\ni:0dist:20\n"
              "\ni:1dist:10Index of Nearest Vertex:1\n"
              "\ni:2dist:22.3607Index of Nearest Vertex:1\n"
              "\nComputing Confidence 2/3"
              "\nConfidence:0.85\n");

    // For a point inside, the trace ends before any distance is printed.
    Outcome const inside = run("inP", {point(1, 1), zone({{0, 0}, {10, 0}, {0, 10}})});
    EXPECT_EQ(inside.out, "\nComputing  Confidence function\nComputing Confidence:"
                          "\nComputing In of Confidence:InsideZoneConfidence:1\n");

    Outcome const wrong = run("inP", {point(1, 1), point(1, 1)});
    // The first line is written before the operands are checked, so it appears even when they are
    // refused.
    EXPECT_EQ(wrong.out, "\nComputing  Confidence function");
    EXPECT_EQ(wrong.err, "Error operator in does not exist for 3DDPOINT 3DDPOINT\n");
    EXPECT_TRUE(isFalseBool(wrong.value));
}

TEST(OperatorZone, OutsideAZoneWithoutVerticesIsFalse)
{
    // There is no nearest vertex to measure to, so the operator must answer without reading one;
    // it gives its lowest confidence, 0.01.
    BoolResult const inP = boolResult(run("inP", {point(1, 1), zone({})}));
    EXPECT_FALSE(inP.value);
    EXPECT_DOUBLE_EQ(inP.confidence, 0.01);
    BoolResult const inProba = boolResult(run("inProba", {point(1, 1), zone({})}));
    EXPECT_FALSE(inProba.value);
}

TEST(OperatorZone, InProbaWeighsTheDistanceToTheNearEdgesByThePrior)
{
    // Square: mean (5, 5), sums of squared deviations 100 on each axis.
    auto prior = [](double x, double y) {
        return std::exp(-(x - 5) * (x - 5) / 20000.0) * std::exp(-(y - 5) * (y - 5) / 20000.0);
    };
    struct Case
    {
        char const* name;
        Value point;
        Value zone;
        bool expected;
        double confidence;
    };
    // The confidence is exp(-d * d / 50) times the prior, d being the distance to the nearer edge
    // at the nearest vertex. For d = 3 that is about 0.83 and true, for d = 5 about 0.60 and
    // false. At (-3, 5) the first and last vertices are equally near and the first is taken, so
    // the search for its edges has to wrap round to the last. Beyond the corner d * d = 4 + 1 = 5.
    Case const cases[] = {
        {"3 from the right edge", point(13, 5), square(), true, std::exp(-9.0 / 50) * prior(13, 5)},
        {"5 from the right edge", point(15, 5), square(), false, std::exp(-0.5) * prior(15, 5)},
        // Nearest vertex is the first: its edges lead to the second and the last.
        {"3 from the left edge", point(-3, 5), square(), true, std::exp(-9.0 / 50) * prior(-3, 5)},
        // Beyond a corner the nearer edge ends at the vertex itself (3-D).
        {"beyond a corner", point(12, -1, 0), square(), true, std::exp(-5.0 / 50) * prior(12, -1)},
        // All vertices on one x: the prior is 0 off that line.
        {"flat zone", point(1, 5), zone({{0, 0}, {0, 10}}), false, 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome const outcome = run("inProba", {c.point, c.zone});
        BoolResult const result = boolResult(outcome);
        EXPECT_EQ(result.value, c.expected);
        EXPECT_NEAR(result.confidence, c.confidence, 1e-12);
        // Unlike inP, this operator leaves no trace on the output.
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(OperatorZone, DistanceToSegment)
{
    CS3DDPoint const a(0, 0, 0), b(10, 0, 0);
    struct Case
    {
        char const* name;
        CS3DDPoint a;
        CS3DDPoint b;
        CS3DDPoint p;
        double expected;
    };
    // The kind of distance changes with the position. Beyond either end it is taken in space:
    // sqrt(9 + 16 + 144) = 13. Alongside it is taken in the plane, so z = 7 is ignored and 3
    // remains. A segment with no length in the plane is measured to its first point: 5, where the
    // second would give 4.
    Case const cases[] = {
        {"degenerate segment: to its end in space", CS3DDPoint(1, 1, 0), CS3DDPoint(1, 1, 9), CS3DDPoint(1, 1, 5), 5.0},
        {"before the start: to the start in space", a, b, CS3DDPoint(-3, 4, 12), 13.0},
        {"after the end: to the end in space", a, b, CS3DDPoint(13, 4, 0), 5.0},
        {"alongside: to the line in the plane", a, b, CS3DDPoint(5, 3, 7), 3.0},
        // Rounding takes the squared distance just below zero here.
        {"on the segment", a, CS3DDPoint(0.7, 0.7, 0), CS3DDPoint(0.1 * 0.7, 0.1 * 0.7, 0), 0.0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Also catches a square root of a negative number: that is NaN, and a comparison within a
        // tolerance fails for NaN.
        EXPECT_NEAR(CSZoneGeometry::distanceToSegment(c.a, c.b, c.p), c.expected, 1e-9);
    }
}

TEST(OperatorZone, EstimationHelpers)
{
    // Passed to both calls and updated by them, so it has to start at 0. The first call then gives
    // (0 + 4) / 1 = 4 and leaves 1 behind for the second.
    double weight = 0.0;
    EXPECT_DOUBLE_EQ(computeEstimate(CS3DDPoint(4, 0, 0), 0, weight), 4.0);
    EXPECT_DOUBLE_EQ(weight, 1.0);
    // With n = 0 the accumulated weight counts in full: (1 + 8) / 2.
    EXPECT_DOUBLE_EQ(computeEstimate(CS3DDPoint(8, 0, 0), 0, weight), 4.5);
    EXPECT_DOUBLE_EQ(weight, 2.0);

    testing::internal::CaptureStdout();
    // The point has no history, so nothing follows the "History::" line and the expected value is
    // 0, not the current 4.
    double const expected = ComputeExpectedAttributeValue(CS3DDPoint(4, 0, 0), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "real value= 4\nHistory::\n");
    EXPECT_EQ(expected, 0.0);
}
