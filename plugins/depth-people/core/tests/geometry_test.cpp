/*
 * Checks the geometry helpers against values worked out by hand: pixels of a segment, angles,
 * lines, 3D positions, circles and rotations. Several helpers hand results back through reference
 * arguments, so the tests preset those with values that cannot be the answer and see whether a
 * call wrote them or left them alone. The tests share no state. Integer truncation and degenerate
 * input are part of the expected results.
 */
#include "Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Geometry;

TEST(Geometry, SegmentPixels)
{
    using P = CoOrdinate2D;
    // The order counts too: (0, 0) to (0, -3) is expected as rows 0, -2, -1, -3, with the end
    // point last, not in walking order.
    struct Case
    {
        P a, b;
        std::list<P> expected;
    } cases[] = {
        {{0, 0}, {3, 1}, {{0, 0}, {2, 1}, {1, 0}, {3, 1}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
        {{5, 5}, {6, 6}, {{5, 5}, {6, 6}}},
        {{0, 0}, {0, -3}, {{0, 0}, {0, -2}, {0, -1}, {0, -3}}},
    };
    for (const Case& c : cases) {
        std::list<P> out = {{9, 9}}; // the list is not emptied first
        getPoints(c.a, c.b, out);
        out.pop_front();
        // std::equal is given no end for the second list, so a length mismatch has to stop the
        // test here, before the comparison reads past it.
        ASSERT_EQ(out.size(), c.expected.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), c.expected.begin()));
    }
}

TEST(Geometry, DirectionAngles)
{
    // Rows grow downwards while angles turn anticlockwise: going up from (0, 10) to (0, 0) is 90,
    // going down is 270.
    struct Case
    {
        int x1, y1, x2, y2;
        float degrees;
    } cases[] = {
        {0, 0, 10, 0, 0},   {10, 0, 0, 0, 180}, {0, 10, 0, 0, 90}, {0, 0, 0, 10, 270},
        {0, 10, 5, 0, 0},   // (5 / 10) is 0 in integer division
        {0, 10, 10, 0, 45.0000f}, {0, 0, 10, 10, 315.0000f}, {10, 0, 0, 10, 225.0000f}, {10, 10, 0, 0, 135.0000f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(computeAngle(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-3) << c.x1 << ',' << c.y1 << " -> " << c.x2
                                                                             << ',' << c.y2;
}

TEST(Geometry, PointAtADistanceFollowsTheAngle)
{
    // At distance 10.5 the point for 90 degrees lies at row 89.5, so the tolerance of 1 lets
    // either 89 or 90 pass.
    struct Case
    {
        float angle;
        int x, y;
    } cases[] = {{0, 110, 100}, {90, 100, 90}, {180, 90, 100}, {270, 100, 110}};
    for (const Case& c : cases) {
        int x = 0, y = 0;
        computeCoordonate(c.angle, 100, 100, 10.5f, x, y);
        EXPECT_NEAR(x, c.x, 1) << c.angle;
        EXPECT_NEAR(y, c.y, 1) << c.angle;
    }
}

TEST(Geometry, LineIntersection)
{
    bool ok = false;
    CoOrdinate2D p(-7, -7);
    intersect(Line{1, 0, -2}, Line{0, 1, -3}, ok, p);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p, CoOrdinate2D(2, 3));
    // x - y = 0 and x + y - 10 = 0 meet at (5, 5).
    intersect(Line{1, -1, 0}, Line{1, 1, -10}, ok, p);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p, CoOrdinate2D(5, 5));

    p = CoOrdinate2D(-7, -7);
    // The determinant 1 * 2 - 2 * 1 is 0, so the lines are parallel. ok is still true from the
    // call before, so this call has to clear it itself, and p must keep its preset.
    intersect(Line{1, 1, 0}, Line{2, 2, -5}, ok, p);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p, CoOrdinate2D(-7, -7));
    intersect(Line{0, 1, 0}, Line{0, 1, -5}, ok, p); // two rows
    EXPECT_FALSE(ok);
    intersect(Line{1, 1, 0}, Line{0, 0, -5}, ok, p); // no line at all
    EXPECT_FALSE(ok);
}

TEST(Geometry, Pos3DTextFormRoundTripsAndRefusesWrongLabels)
{
    std::ostringstream out;
    Pos3D(1.5f, -2, 1000).save(out);
    EXPECT_EQ(out.str(), "\nx: 1.5 y: -2 depth: 1000");
    std::istringstream in(out.str());
    LabelReader reader(in, "p.txt");
    Pos3D p;
    ASSERT_TRUE(p.load(reader));
    EXPECT_EQ(p, Pos3D(1.5f, -2, 1000));

    std::istringstream bad("x: 1 z: 2 depth: 3");
    LabelReader badReader(bad, "p.txt");
    // x: 1 is read before the wrong label turns up, so the preset 7s show that a failed load does
    // not leave a half-read position behind.
    Pos3D q(7, 7, 7);
    EXPECT_FALSE(q.load(badReader));
    EXPECT_EQ(badReader.error(), "p.txt: Error reading parameter: z: : y:");
    EXPECT_EQ(q, Pos3D(7, 7, 7));
}

TEST(Geometry, SideOfALine)
{
    float d = 0;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(isOnLeft(Pos(0, 0), Pos(0, 10), Pos(5, 5), d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_TRUE(isOnLeft(Pos(0, 0), Pos(0, 10), Pos(-5, 5), d));
    EXPECT_TRUE(isOnLeft(Pos(0, 0), Pos(10, 10), Pos(0, 10), d));
    const std::string printed = testing::internal::GetCapturedStdout();
    // rfind with start 0 gives 0 only when the output begins with this text; the traces of the two
    // later calls may follow it.
    EXPECT_EQ(printed.rfind("\n head pos, center pos, shoulder pos, line: \n col, line: 0 0\n col, line: 0 10"
                            "\n col, line: 5 5\n a, b, c: 1 0 0\n res: 5",
                            0),
              0u)
        << printed;
}

TEST(Geometry, DistancesAndDegenerateInputs)
{
    EXPECT_EQ(lineDistance(Pos(0, 0), Pos(10, 0), Pos(3, 7)), 7);
    EXPECT_EQ(lineDistance(Pos(2, 2), Pos(2, 2), Pos(5, 6)), 5); // a = b: distance to the point
    // The point's depth 99 is far past b, yet the distance is that of 3 and 4, so the line is
    // taken as endless rather than as a segment.
    EXPECT_EQ(lineDistance3d(Pos3D(0, 0, 0), Pos3D(0, 0, 10), Pos3D(3, 4, 99)), 5);
    EXPECT_EQ(lineDistance3d(Pos3D(1, 1, 1), Pos3D(1, 1, 1), Pos3D(1, 1, 4)), 3);
    float out = 0;
    EXPECT_FLOAT_EQ(compute3dDistance(Pos3D(0, 0, 0), Pos3D(10, 0, 0), Pos3D(4, 3, 0), out), 3);
    EXPECT_FLOAT_EQ(out, 3);
    EXPECT_FLOAT_EQ(compute3dDistance(Pos3D(0, 0, 0), Pos3D(0, 0, 0), Pos3D(0, 3, 4), out), 5);

    Pos centre(-1, -1);
    // Circle of radius 5 around (10, 10).
    EXPECT_TRUE(computeCircleCenter3Points(Pos(5, 10), Pos(10, 5), Pos(15, 10), centre));
    EXPECT_EQ(centre, Pos(10, 10));
    centre = Pos(-1, -1);
    EXPECT_FALSE(computeCircleCenter3Points(Pos(0, 0), Pos(5, 0), Pos(9, 3), centre)); // a and b on one row
    EXPECT_EQ(centre, Pos(-1, -1));
    computeCircleCenter({Pos(1, 1), Pos(2, 2)}, centre);
    EXPECT_EQ(centre, Pos(-1, -1));
}

TEST(Geometry, RotationFromADirection)
{
    // None of these has unit length, so the orthonormal rows below also show that the length is
    // divided out.
    const Pos3D directions[] = {Pos3D(0, 3, 0), Pos3D(0, -1, 2), Pos3D(1, 2, 3), Pos3D(-4, 0, 0)};
    for (const Pos3D& dir : directions) {
        TOMatrix<float> m;
        constructRotation(dir, m);
        ASSERT_EQ(m.data.size(), 9u);
        // The rows are orthonormal and the second is the direction.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                float dot = 0;
                for (int k = 0; k < 3; ++k)
                    dot += m.get(k, i) * m.get(k, j);
                EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5) << i << j;
            }
        // The matrix is applied with its rows as columns: the second axis
        // turns into the direction.
        const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        // A rotation keeps lengths, so a start vector as long as the direction can be compared
        // with it directly.
        Pos3D p(0, len, 0);
        rotate(m, p);
        EXPECT_NEAR(p.x, dir.x, 1e-4);
        EXPECT_NEAR(p.y, dir.y, 1e-4);
        EXPECT_NEAR(p.z, dir.z, 1e-4);
    }
    TOMatrix<float> m;
    constructRotation(Pos3D(0, 1, 0), m);
    Pos3D p(1, 2, 3);
    move({10, 20, 30}, m, p);
    EXPECT_EQ(p, Pos3D(11, 22, 33)); // the y axis gives the identity
    EXPECT_THROW(translate({1, 2}, p), std::out_of_range);
    TOMatrix<float> small;
    small.init(2, 2, 0);
    EXPECT_THROW(rotate(small, p), std::out_of_range);
}
