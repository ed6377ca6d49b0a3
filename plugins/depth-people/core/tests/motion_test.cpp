#include "Motion.h"

#include <gtest/gtest.h>

using namespace ObjMotion;
using Geometry::Pos3D;

namespace {

DepthObj at(std::uint64_t time, Pos3D centroid, int yTop)
{
    DepthObj o;
    o.timestamp = time;
    o.pos3D = centroid;
    o.worldBbox = Rect(0, yTop, 500, yTop + 1700);
    return o;
}

DepthObj withHead(DepthObj o, Pos3D head)
{
    o.headCenter.pos3D = head;
    o.headCenters.push_back(o.headCenter);
    return o;
}

} // namespace

TEST(Motion, SpeedsOverMillisecondsAndNoTime)
{
    struct Case
    {
        std::uint64_t t0, t1;
        bool moved;
        float speedY;
    } cases[] = {
        {1000, 1033, true, 60 / 0.033f}, // frames under a second apart
        {1000, 3000, true, 30},
        {1000, 1000, false, -7},         // no time: nothing changes
        {2000, 1000, false, -7},         // time going back
    };
    for (const Case& c : cases) {
        Pos3D v(0, -7, 0);
        EXPECT_EQ(computeSpeed(c.t0, c.t1, Pos3D(0, 100, 0), Pos3D(0, 160, 0), v), c.moved) << c.t1;
        EXPECT_FLOAT_EQ(v.y, c.speedY) << c.t1;

        DepthObj a = at(c.t0, Pos3D(0, 100, 3000), 200);
        DepthObj b = at(c.t1, Pos3D(0, 160, 3000), 260);
        b.yTopSpeed = -7;
        b.centroidMotion.speed.y = -7;
        EXPECT_EQ(computeYtopMotion(a, b), c.moved);
        EXPECT_FLOAT_EQ(b.yTopSpeed, c.speedY);
        EXPECT_EQ(computeCentroidMotion(a, b), c.moved);
        EXPECT_FLOAT_EQ(b.centroidMotion.speed.y, c.speedY);
    }
}

TEST(Motion, AbnormalCentroidJumpKeepsThePreviousHeight)
{
    // The centroid drops 300 mm while the head drops 100: more than twice.
    DepthObj a = withHead(at(0, Pos3D(0, 0, 3000), -800), Pos3D(0, -700, 3000));
    DepthObj b = withHead(at(500, Pos3D(0, 300, 3000), -700), Pos3D(0, -600, 3000));
    ASSERT_TRUE(computeCentroidMotion(a, b));
    EXPECT_FLOAT_EQ(b.centroidMotion.speed.y, 200); // 100 mm in half a second
    EXPECT_FLOAT_EQ(b.pos3D.y, 0);
    // A plain step moves the centroid.
    DepthObj c = withHead(at(500, Pos3D(0, 100, 3000), -700), Pos3D(0, -600, 3000));
    ASSERT_TRUE(computeCentroidMotion(a, c));
    EXPECT_FLOAT_EQ(c.pos3D.y, 100);
}

TEST(Motion, HistoriesSmoothSpikesAndForgetOldEntries)
{
    std::list<TimePos3D> h;
    insertTimePos3D(Pos3D(0, 100, 0), 0, h);
    insertTimePos3D(Pos3D(0, 400, 0), 100, h); // a spike down
    insertTimePos3D(Pos3D(0, 120, 0), 200, h);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_FLOAT_EQ(std::next(h.begin())->pos.y, 110);
    insertTimePos3D(Pos3D(0, 130, 0), 300, h); // no spike: nothing smoothed
    EXPECT_FLOAT_EQ(std::next(h.begin())->pos.y, 120);

    Pos3D v;
    ASSERT_TRUE(computeSpeed(h, v));
    EXPECT_FLOAT_EQ(v.y, 100); // 10 mm in 100 ms

    h.push_back({Pos3D(), 0});
    h.front().time = 999999;
    removeOldHeadPos(h);
    EXPECT_EQ(h.size(), 5u);
    h.front().time = 1000100;
    removeOldHeadPos(h);
    EXPECT_EQ(h.size(), 2u); // from the entry at 100 on, more than 999999 older

    // Head speed since the newest entry more than 300 mm higher.
    std::list<TimePos3D> head = {{Pos3D(0, -1300, 0), 900}, {Pos3D(0, -1400, 0), 500}, {Pos3D(0, -1700, 0), 0}};
    EXPECT_FALSE(computeHeadSpeed(Pos3D(0, -1000, 0), 1000, head, v)); // 400 mm down in half a second
    EXPECT_FLOAT_EQ(v.y, 800);
    EXPECT_FALSE(computeHeadSpeed(Pos3D(0, -1500, 0), 1000, head, v)); // never 300 mm above
    EXPECT_TRUE(computeHeadSpeed(Pos3D(0, -1397, 0), 60000, head, v));  // 303 mm in a minute
    EXPECT_FLOAT_EQ(v.y, 303 / 60.0f);
    EXPECT_FALSE(computeHeadSpeed(Pos3D(0, -1000, 0), 2000000, head, v));
    EXPECT_EQ(v.y, -100);
}

TEST(Motion, HeadNearTheBackgroundAndCollisions)
{
    CalibrationParameter cal;
    cal.fx = cal.fy = 500;
    cal.cx = 320;
    cal.cy = 240;
    TOMatrix<int> floor;
    floor.init(640, 480, 4000);
    for (int y = 300; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            floor.set(x, y, 2600); // something 2.6 m away below row 300
    Background bg;
    bg.initBackground(floor);
    float b = 0;
    bg.getBgDepth(320, 350, b);
    ASSERT_NEAR(b, 2600, 1);

    TOMatrix<int> labels, depth;
    labels.init(640, 480, 2);
    depth.init(640, 480, 0);
    DepthObj obj;
    obj.curObjId = 101;
    obj.headCenter.pos = Pos(320, 100);
    obj.headCenter.radius = 100;
    struct Case
    {
        float headY, headZ;
        bool close;
    } cases[] = {
        {-200, 2550, true},   // down to row 240 + 500 * 400 / 2550 = 318: 2600 is within 100
        {-200, 2800, false},  // down to row 311: the background is 200 mm nearer
        {-1500, 2550, false}, // the search ends above row 300
    };
    for (const Case& c : cases) {
        obj.headCenter.pos3D = Pos3D(0, c.headY, c.headZ);
        EXPECT_EQ(isHeadCloseToBg(cal, bg, labels, depth, obj), c.close) << c.headY << " " << c.headZ;
    }
    // Another object at the head's depth below it counts as well.
    obj.headCenter.pos3D = Pos3D(0, -700, 3500);
    EXPECT_FALSE(isHeadCloseToBg(cal, bg, labels, depth, obj));
    labels.set(320, 200, 102);
    depth.set(320, 200, 3450);
    EXPECT_TRUE(isHeadCloseToBg(cal, bg, labels, depth, obj));

    // Collision: a probe one radius from the head whose background lies from
    // 100 mm in front of the head to 200 mm behind it.
    struct Probe
    {
        Pos3D head;
        bool colliding;
    } probes[] = {
        {Pos3D(0, 200, 2500), true},   // (0, 300) lands on row 300: 2600 in [2400, 2700]
        {Pos3D(0, 200, 2300), false},  // 2600 beyond 2500
        {Pos3D(0, -500, 2500), false}, // every probe on the 4 m wall, too far
        {Pos3D(0, 0, 0), false},       // no depth
    };
    for (const Probe& p : probes) {
        DepthObj o = obj;
        o.headCenter.pos3D = p.head;
        checkCollision(cal, bg, o, o);
        EXPECT_EQ(o.isColliding, p.colliding) << p.head.y << " " << p.head.z;
    }
}
