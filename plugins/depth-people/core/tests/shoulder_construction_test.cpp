// Body plane, shoulders and skeleton on small hand-made frames whose results
// can be worked out on paper: fx = fy = 500, cx = 320, cy = 240, a flat torso
// at 2000 mm and a head 100 mm in front of it.

#include "AdultSkeletonModel.h"
#include "CgalTypes.h"
#include "ShoulderConstruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace shoulders;

namespace {

const int kLabel = 101;

CalibrationParameter calibration()
{
    CalibrationParameter c;
    c.fx = c.fy = 500;
    c.cx = 320;
    c.cy = 240;
    return c;
}

// A 640 x 480 frame: the torso is columns colFrom ... colTo, rows 200 ... 400
// at 2000 mm (the plane z = 2000); the head a disc of radius 25 pixels around
// (headCol, 160) at 1900 mm.
struct Person
{
    CalibrationParameter cal = calibration();
    TOMatrix<int> depth, labels;
    DepthObj obj;
    skeleton::Position head;

    Person(int colFrom, int colTo, int headCol = 320)
    {
        depth.init(640, 480, 0);
        labels.init(640, 480, 2);
        for (int y = 200; y <= 400; ++y)
            for (int x = colFrom; x <= colTo; ++x)
                paint(x, y, 2000);
        for (int y = 135; y <= 185; ++y)
            for (int x = headCol - 25; x <= headCol + 25; ++x)
                if ((x - headCol) * (x - headCol) + (y - 160) * (y - 160) <= 625)
                    paint(x, y, 1900);
        obj.curObjId = kLabel;
        obj.meanX = float(colFrom + colTo) / 2;
        obj.meanY = 290;
        obj.pos3D = Geometry::Pos3D(0, 100, 2000);
        head.col = headCol;
        head.line = 160;
        backProject(cal, head.col, head.line, 1900, head.pos3d);
    }
    void paint(int x, int y, int z)
    {
        depth.set(x, y, z);
        labels.set(x, y, kLabel);
    }
};

// Unit normal of a plane, turned toward the camera (negative z).
Vector_3 unitNormal(const Plane_3& p)
{
    Vector_3 n = p.orthogonal_vector();
    n = n / std::sqrt(n.squared_length());
    return n.z() > 0 ? -n : n;
}

skeleton::Position joint(int col, int line, float z)
{
    skeleton::Position p;
    p.col = col;
    p.line = line;
    p.pos3d = Geometry::Pos3D(0, 0, z);
    return p;
}

} // namespace

TEST(BodyPlane, IndexDrawingFollowsTheMinimalStandardGenerator)
{
    // First draw over 0 ... 9 from state 1: r = 16806, scaling 214748364.
    long long x = 1;
    EXPECT_EQ(drawIndex(x, 10), 0);
    EXPECT_EQ(x, 16807);
    // The same sequence as the standard library's uniform distribution on
    // the minimal-standard engine seeded with 1.
    for (int n : {3, 11, 40, 1000}) {
        std::minstd_rand0 engine(1);
        std::uniform_int_distribution<int> uniform(0, n - 1);
        long long state = 1;
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(drawIndex(state, n), uniform(engine)) << "n " << n << " draw " << i;
    }
}

TEST(BodyPlane, QualityCountsPointsCloserThanTenMillimetres)
{
    const Plane_3 plane(0, 0, 1, -2000);
    // Squared distance exactly 100 is out, 99.99 (truncated to 99) is in.
    const std::vector<Point_3> points = {Point_3(0, 0, 2010), Point_3(5, 5, 2000 + std::sqrt(99.99)),
                                         Point_3(7, 1, 1991), Point_3(3, 2, 1500)};
    float q = -1;
    computePlaneQuality(points, plane, q);
    EXPECT_FLOAT_EQ(q, 0.5f);

    // The refit keeps only the two inliers here: too few to fit, the plane stays.
    Plane_3 kept = plane;
    adjustPlane(points, kept);
    EXPECT_EQ(kept, plane);
}

TEST(BodyPlane, FitIgnoresPointsFarOffTheTorso)
{
    // 38 points on the tilted plane z = 2000 + 0.5 x and two 200 mm in front
    // of it (a hand): the least-squares plane of all 40 is pulled toward the
    // hand, the subset search and the inlier refit are not.
    std::vector<Point_3> points;
    for (int i = 0; i < 38; ++i) {
        const double x = -150 + 40 * (i % 8), y = -200 + 80 * (i / 8);
        points.emplace_back(x, y, 2000 + 0.5 * x);
    }
    points.emplace_back(0, 0, 1800);
    points.emplace_back(40, 80, 1820);
    Plane_3 allPoints;
    fitPlane(points, allPoints);
    Plane_3 plane;
    getBodyPlane(points, plane);
    float qAll = 0, q = 0;
    computePlaneQuality(points, allPoints, qAll);
    computePlaneQuality(points, plane, q);
    EXPECT_LT(qAll, 0.95f);
    EXPECT_FLOAT_EQ(q, 38.0f / 40.0f);
    for (int i = 0; i < 38; ++i)
        EXPECT_LT(CGAL::squared_distance(points[std::size_t(i)], plane), 1e-6);
    // The same points give the same plane: the drawing restarts every call.
    Plane_3 again;
    getBodyPlane(points, again);
    EXPECT_EQ(again, plane);
}

TEST(BodyPlane, TemplateIsPlacedBelowTheHeadAndScaledByTheInclination)
{
    const CalibrationParameter cal = calibration();
    float scale = 0;
    // fy 500 at 2000 mm: 0.25 pixel per mm; a body 300 mm deeper and 400 mm
    // lower than the head is inclined by 0.8.
    computeScale(cal, Geometry::Pos3D(0, 400, 2300), Geometry::Pos3D(0, 0, 2000), scale);
    EXPECT_FLOAT_EQ(scale, 0.2f);
    computeScale(cal, Geometry::Pos3D(0, 400, 2000), Geometry::Pos3D(0, 0, 2000), scale);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    computeScale(cal, Geometry::Pos3D(0, 400, 2000), Geometry::Pos3D(0, 0, 0), scale);
    EXPECT_EQ(scale, 0.f);

    // Body straight below the head: +y of the template points down the image.
    DepthObj obj;
    obj.meanX = 100;
    obj.meanY = 300;
    obj.pos3D = Geometry::Pos3D(0, 400, 2000);
    skeleton::Position head = joint(100, 100, 2000);
    std::list<Pos> positions;
    computeBodySamplingPos(cal, obj, head, {{0, 200}, {40, 400}, {41, 400}, {0, 200}}, positions);
    // (41, 400) lands on the same pixel as (40, 400) and is dropped; the last
    // (0, 200) is not next to its twin and stays.
    const std::list<Pos> expected = {{100, 150}, {110, 200}, {100, 150}};
    EXPECT_EQ(positions, expected);
}

TEST(BodyPlane, SamplesOnlyOnTheObjectAndThreeAreNeeded)
{
    Person p(250, 390);
    std::vector<Point_3> points;
    getSamples(p.cal, p.depth, kLabel, p.labels, {{320, 300}, {-1, 300}, {320, 480}, {100, 100}, {330, 200}},
               points);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], Point_3(0, 2000 * 60 / 500, 2000));
    EXPECT_EQ(points[1], Point_3(2000 * 10 / 500, 2000 * -40 / 500, 2000));

    // Only two template positions fall on the object: no plane, and the
    // skeleton keeps everything but its head.
    skeleton::SkeletonModel m = adultSkeletonModel();
    m.bodySamplingPosTemplate = {{0, 300}, {50, 300}, {0, 3000}};
    skeleton::Skeleton skel;
    skel.leftShoulder = joint(1, 2, 3);
    skel.bodyPlane.d = 7;
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    constructShoulders(p.cal, p.depth, p.labels, p.obj, Line_2(1, 0, -320), m, p.head, type, skel);
    EXPECT_EQ(skel.head.col, p.head.col);
    EXPECT_EQ(skel.leftShoulder.col, 1);
    EXPECT_EQ(skel.bodyPlane.d, 7);
    EXPECT_EQ(type, HeadClassifier::SideView);
}

TEST(LargeView, NeckAndShouldersOnThePlane)
{
    const CalibrationParameter cal = calibration();
    const skeleton::SkeletonModel m = adultSkeletonModel();
    DepthObj obj;
    obj.pos3D = Geometry::Pos3D(0, 200, 2000);
    struct Case
    {
        float headZ;
        bool front;
        float neckY; // neck 200 mm (or less) below the projected head at y -300
    };
    // Head 150 mm in front: neck at sqrt(200^2 - 150^2) = 132.3 below; head
    // on or behind the plane: back-facing; head 500 mm away: neck at 200.
    const Case cases[] = {{1850, true, -300 + std::sqrt(40000.f - 22500.f)},
                          {2000, false, -100},
                          {2100, false, -300 + std::sqrt(40000.f - 10000.f)},
                          {1500, true, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headZ);
        skeleton::Skeleton skel;
        skel.head.pos3d = Geometry::Pos3D(0, -300, c.headZ);
        skel.bodyPlane = toBodyPlane(Plane_3(0, 0, 1, -2000));
        findShoulderPos(cal, TOMatrix<int>(), TOMatrix<int>(), obj, m, skel);
        EXPECT_EQ(skel.frontFacing, c.front);
        EXPECT_FALSE(skel.sideView);
        EXPECT_NEAR(skel.bodyPlanePoint.pos3d.y, c.neckY, 1e-3);
        EXPECT_NEAR(skel.bodyPlanePoint.pos3d.z, 2000, 1e-3);
        // Facing the camera the left shoulder is on the image's right.
        const skeleton::Position& imageRight = c.front ? skel.leftShoulder : skel.rightShoulder;
        const skeleton::Position& imageLeft = c.front ? skel.rightShoulder : skel.leftShoulder;
        EXPECT_NEAR(imageRight.pos3d.x, 180, 1e-3);
        EXPECT_NEAR(imageLeft.pos3d.x, -180, 1e-3);
        EXPECT_NEAR(imageRight.pos3d.y, c.neckY, 1e-3);
        EXPECT_EQ(imageRight.col, 320 + 500 * 180 / 2000);
        EXPECT_EQ(imageLeft.col, 320 - 500 * 180 / 2000);
        EXPECT_EQ(imageRight.line, 240 + 500 * int(c.neckY) / 2000);
    }
}

TEST(LargeView, BodyStraightBehindTheHeadStillGivesANeck)
{
    // The body's point projects onto the projected head: the neck goes down
    // the image within the plane.
    skeleton::Skeleton skel;
    skel.head.pos3d = Geometry::Pos3D(0, -300, 1800);
    skel.bodyPlane = toBodyPlane(Plane_3(0, 0, 1, -2000));
    DepthObj obj;
    obj.pos3D = Geometry::Pos3D(0, -300, 2000);
    findShoulderPos(calibration(), TOMatrix<int>(), TOMatrix<int>(), obj, adultSkeletonModel(), skel);
    EXPECT_NEAR(skel.bodyPlanePoint.pos3d.y, -100, 1e-3);
    EXPECT_NEAR(skel.leftShoulder.pos3d.x, 180, 1e-3);
}

TEST(ShoulderSearch, Scores)
{
    // Head-distance score: 1 at the expected distance, the Gaussian inside
    // 2.5 tolerances, 0 beyond.
    struct DistCase
    {
        float d;
        float score;
    };
    const DistCase dist[] = {{300, 1.f},
                             {400, float(std::exp(-10000.0 / 3200.0))},
                             {401, 0.f},
                             {200, float(std::exp(-10000.0 / 3200.0))},
                             {199, 0.f}};
    for (const DistCase& c : dist) {
        float s = -5;
        computeHeadShoulderDistScore(Geometry::Pos3D(0, 0, 2000), Geometry::Pos3D(0, c.d, 2000), 300, 40, s);
        EXPECT_FLOAT_EQ(s, c.score) << c.d;
    }

    // Plane score: 1 within 150 mm whatever the distance; beyond, -1 behind
    // the plane and 0 in front.
    const Plane_3 plane(0, 0, 1, -2000);
    const std::pair<float, float> planeCases[] = {{2000, 1}, {2150, 1}, {1850, 1}, {2151, -1}, {1849, 0}};
    for (const auto& c : planeCases) {
        float s = -5;
        computeShoulderBodyPlaneScore(Geometry::Pos3D(10, 10, c.first), plane, s);
        EXPECT_EQ(s, c.second) << c.first;
    }

    // A pixel: off the object -1; 151 mm behind the plane -1; 151 mm in
    // front half the distance score.
    const CalibrationParameter cal = calibration();
    TOMatrix<int> depth, labels;
    depth.init(640, 480, 0);
    labels.init(640, 480, 2);
    depth.set(320, 240, 2151);
    labels.set(320, 240, kLabel);
    depth.set(321, 240, 1849);
    labels.set(321, 240, kLabel);
    DepthObj obj;
    obj.curObjId = kLabel;
    const skeleton::SkeletonModel m = adultSkeletonModel();
    skeleton::Position head = joint(320, 160, 1849);
    head.pos3d.y = -m.headShoulderDist;
    skeleton::Position candidate;
    float s = 0;
    computeSideShoulderScore(cal, depth, labels, obj, plane, head, 322, 240, candidate, m, s);
    EXPECT_EQ(s, -1);
    computeSideShoulderScore(cal, depth, labels, obj, plane, head, 640, 240, candidate, m, s);
    EXPECT_EQ(s, -1);
    computeSideShoulderScore(cal, depth, labels, obj, plane, head, 320, 240, candidate, m, s);
    EXPECT_EQ(s, -1);
    computeSideShoulderScore(cal, depth, labels, obj, plane, head, 321, 240, candidate, m, s);
    EXPECT_NEAR(s, 0.5f, 1e-6); // the candidate is 280.02 mm from the head
    EXPECT_EQ(candidate.col, 321);
    EXPECT_EQ(candidate.pos3d, Geometry::Pos3D(1849 * 1 / 500, 0, 1849));
}

TEST(ShoulderSearch, WindowsAreClippedAndTheirLastRowAndColumnNotSearched)
{
    const CalibrationParameter cal = calibration();
    struct Case
    {
        int depth;
        Pos centre;
        int length;
        Rect rect;
    };
    const Case cases[] = {
        {2000, {320, 240}, 150, {302, 222, 338, 258}}, // half = 37 / 2
        {2000, {5, 470}, 150, {0, 452, 23, 479}},
        {2000, {635, 2}, 150, {617, 0, 639, 20}},
        {2000, {320, 240}, 7, {320, 240, 320, 240}}, // half 0: side 1
        {0, {320, 240}, 150, {320, 240, 320, 240}},
    };
    for (const Case& c : cases) {
        Rect r;
        constructRect(cal, c.depth, c.centre, c.length, r);
        EXPECT_EQ(r, c.rect) << c.centre.x << "," << c.centre.y;
    }

    // Every pixel of a 3 x 3 window is a perfect shoulder but the search
    // visits only the first two columns and rows: the first of them wins.
    TOMatrix<int> depth, labels;
    depth.init(640, 480, 2000);
    labels.init(640, 480, kLabel);
    DepthObj obj;
    obj.curObjId = kLabel;
    skeleton::SkeletonModel m = adultSkeletonModel();
    m.distThreshold = 100000000; // every distance scores 1
    skeleton::Position head = joint(320, 100, 2000);
    skeleton::Position best = joint(7, 7, 7);
    float score = 0;
    findShoulder(cal, depth, labels, obj, Rect(10, 20, 12, 22), head, m, Plane_3(0, 0, 1, -2000), best, score);
    EXPECT_EQ(score, 1.0f);
    EXPECT_EQ(best.col, 10);
    EXPECT_EQ(best.line, 20);
    // A window of side 1 is not searched at all.
    best = joint(7, 7, 7);
    findShoulder(cal, depth, labels, obj, Rect(10, 20, 10, 20), head, m, Plane_3(0, 0, 1, -2000), best, score);
    EXPECT_EQ(score, 0);
    EXPECT_EQ(best.col, 7);
}

TEST(SideView, HeadTurnFollowsTheBodyAxisAndTheDefaultTakesTheWindowCentre)
{
    skeleton::Skeleton skel;
    const Line_2 vertical(1, 0, -320); // x = 320
    setLeftRight(vertical, Pos(300, 100), skel);
    EXPECT_TRUE(skel.headTurnLeft);
    EXPECT_FALSE(skel.headTurnRight);
    setLeftRight(vertical, Pos(320, 100), skel);
    EXPECT_TRUE(skel.headTurnRight);
    // Tilted axis x = y / 2 + 300: at row 100 the axis is at column 350.
    setLeftRight(Line_2(2, -1, -600), Pos(349, 100), skel);
    EXPECT_TRUE(skel.headTurnLeft);

    skeleton::Position head = joint(320, 100, 2200);
    skeleton::Position out;
    constructDefaultPos(calibration(), Rect(100, 50, 111, 61), head, out);
    EXPECT_EQ(out.col, 105);
    EXPECT_EQ(out.line, 55);
    EXPECT_EQ(out.pos3d, Geometry::Pos3D(2000 * (105 - 320) / 500, 2000 * (55 - 240) / 500, 2000));
}

TEST(JointState, FromTheMaps)
{
    TOMatrix<int> depth, labels;
    depth.init(640, 480, 2000);
    labels.init(640, 480, kLabel);
    labels.set(5, 5, 102);
    struct Case
    {
        int col, line;
        float z;
        int state;
    };
    const Case cases[] = {
        {-1, 10, 2000, 3}, {10, -1, 2000, 3}, {640, 10, 2000, 3}, {10, 480, 2000, 3},
        {5, 5, 2000, 2},   {10, 10, 2051, 1}, {10, 10, 2050, 0},  {10, 10, 1000, 0},
    };
    for (const Case& c : cases) {
        skeleton::Position p = joint(c.col, c.line, c.z);
        setSingleJointState(depth, labels, kLabel, p);
        EXPECT_EQ(p.jointState, c.state) << c.col << "," << c.line << " " << c.z;
    }
    // Unset joints need no map at all.
    skeleton::Skeleton skel;
    setJointState(TOMatrix<int>(), TOMatrix<int>(), kLabel, skel);
    EXPECT_EQ(skel.leftShoulder.jointState, 3);
    EXPECT_EQ(skel.rightShoulder.jointState, 3);
}

TEST(Skeleton, FlatTorsoFacingTheCameraGetsTheLargeView)
{
    Person p(250, 390);
    const skeleton::SkeletonModel m = adultSkeletonModel();
    skeleton::Skeleton skel;
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    constructShoulders(p.cal, p.depth, p.labels, p.obj, Line_2(1, 0, -320), m, p.head, type, skel);

    EXPECT_EQ(type, HeadClassifier::LargeView);
    const Plane_3 plane = toPlane(skel.bodyPlane);
    EXPECT_NEAR(unitNormal(plane).z(), -1, 1e-9);
    EXPECT_NEAR(plane.projection(Point_3(0, 0, 0)).z(), 2000, 1e-6);
    EXPECT_TRUE(skel.frontFacing);
    EXPECT_FALSE(skel.sideView);
    // Neck sqrt(200^2 - 100^2) below the projected head (y -304).
    EXPECT_NEAR(skel.bodyPlanePoint.pos3d.y, -304 + std::sqrt(30000.f), 1e-3);
    // Each shoulder: a torso pixel on the plane at the head-shoulder
    // distance to within a pixel (4 mm), on its side of the head.
    for (const skeleton::Position* s : {&skel.leftShoulder, &skel.rightShoulder}) {
        EXPECT_EQ(p.labels.get(s->col, s->line), kLabel);
        EXPECT_EQ(s->pos3d.z, 2000);
        const float dx = s->pos3d.x - p.head.pos3d.x, dy = s->pos3d.y - p.head.pos3d.y,
                    dz = s->pos3d.z - p.head.pos3d.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), m.headShoulderDist, 6.0);
        EXPECT_EQ(s->jointState, 0);
    }
    EXPECT_GT(skel.leftShoulder.col, p.head.col);
    EXPECT_LT(skel.rightShoulder.col, p.head.col);
}

TEST(Skeleton, NarrowTorsoGetsTheSideViewAndKeepsTheOtherShoulder)
{
    // The torso is 160 mm wide: the constructed shoulders, 180 mm either side
    // of the neck, find no torso pixel; the side view finds one below a head
    // left of the body axis, for the right shoulder.
    Person p(300, 340, 310);
    const skeleton::SkeletonModel m = adultSkeletonModel();
    skeleton::Skeleton skel;
    skel.leftShoulder = joint(1, 2, 3);
    HeadClassifier::HeadType type = HeadClassifier::LargeView;
    constructShoulders(p.cal, p.depth, p.labels, p.obj, Line_2(1, 0, -320), m, p.head, type, skel);

    EXPECT_EQ(type, HeadClassifier::SideView);
    EXPECT_TRUE(skel.sideView);
    EXPECT_FALSE(skel.frontFacing);
    EXPECT_TRUE(skel.headTurnLeft);
    EXPECT_EQ(p.labels.get(skel.rightShoulder.col, skel.rightShoulder.line), kLabel);
    EXPECT_EQ(skel.rightShoulder.jointState, 0);
    EXPECT_EQ(skel.leftShoulder.col, 1); // not searched: as it was
    EXPECT_EQ(skel.leftShoulder.jointState, 2);
}

TEST(Skeleton, NoShoulderSearchedKeepsTheLargeView)
{
    // Search windows of side 1 are not searched: both views score 0, the
    // large view is kept with the constructed shoulders and the side view's
    // default position is dropped.
    Person p(300, 340, 310);
    skeleton::SkeletonModel m = adultSkeletonModel();
    m.searchingRectLen3d = 7;
    skeleton::Skeleton skel;
    HeadClassifier::HeadType type = HeadClassifier::SideView;
    constructShoulders(p.cal, p.depth, p.labels, p.obj, Line_2(1, 0, -320), m, p.head, type, skel);
    EXPECT_EQ(type, HeadClassifier::LargeView);
    EXPECT_FALSE(skel.sideView);
    EXPECT_TRUE(skel.frontFacing);
    EXPECT_FALSE(skel.headTurnLeft || skel.headTurnRight);
    const Geometry::Pos3D& l = skel.leftShoulder.pos3d;
    const Geometry::Pos3D& r = skel.rightShoulder.pos3d;
    EXPECT_NEAR(std::sqrt((l.x - r.x) * (l.x - r.x) + (l.y - r.y) * (l.y - r.y)), 360, 1e-3);
    EXPECT_EQ(l.z, 2000);
    EXPECT_EQ(skel.leftShoulder.jointState, 2); // beyond the narrow torso
    EXPECT_EQ(skel.rightShoulder.jointState, 2);
}

TEST(Skeleton, UncalledHelpers)
{
    const Plane_3 plane(0, 0, 1, -2000);
    const std::pair<float, bool> cases[] = {{1900, false}, {2000, false}, {2050, false},
                                            {2051, true},  {2300, true},  {2301, false}};
    for (const auto& c : cases)
        EXPECT_EQ(isGoodHeadBodyPlaneRelation(joint(0, 0, c.first), plane), c.second) << c.first;

    // 200 mm down a vertical axis from the head (at 2000 mm: 50 pixels).
    DepthObj obj;
    obj.meanX = 330;
    obj.meanY = 300;
    skeleton::Skeleton skel;
    skel.head = joint(310, 100, 2000);
    Rect r;
    constructSearchingRect(calibration(), obj, Line_2(1, 0, -320), 150, skel, r);
    EXPECT_EQ(r, Rect(320 - 18, 150 - 18, 320 + 18, 150 + 18));
}
