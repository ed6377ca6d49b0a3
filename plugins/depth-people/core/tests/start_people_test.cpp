// People in view while the room is learnt: what stands above the floor is
// looked at, and the pixels of those found are kept out of the learnt room.

#include "StartPeople.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// A level camera 1.5 m above the floor: the floor is the plane y = 1500
// (y down), so a reading's height is 1500 - y in millimetres. With one
// pixel per row at column 0, row r at depth 2000 lies at
// y = r * 2000 / 500 = 4 r millimetres.
CalibrationParameter levelCamera()
{
    CalibrationParameter cal;
    cal.fx = cal.fy = 500;
    cal.cx = 0;
    cal.cy = 0;
    return cal;
}
const std::vector<double> kLevelFloor = {0, 1, 0, -1500};

TEST(StartPeople, OnlyWhatRisesAboveTheFloorUpToAHeadIsLookedAt)
{
    const CalibrationParameter cal = levelCamera();
    const std::vector<double>& floor = kLevelFloor;
    const struct
    {
        int row, depth;
        int label;
    } cases[] = {
        {375, 2000, 2}, // on the floor (y 1500)
        {360, 2000, 2}, // 60 mm above it
        {340, 2000, 1}, // 140 mm above it: a body lying there
        {0, 2000, 1},   // at the camera's height
        {-1, 0, 2},     // no reading
    };
    TOMatrix<int> depth, labels;
    depth.init(1, 400, 0);
    for (const auto& c : cases)
        if (c.row >= 0)
            depth.set(0, c.row, c.depth);
    startPeople::markAboveFloor(cal, floor, depth, labels);
    for (const auto& c : cases)
        if (c.row >= 0) {
            EXPECT_EQ(labels.get(0, c.row), c.label) << "row " << c.row;
        }
    EXPECT_EQ(labels.get(0, 399), 2) << "no reading";

    // Above the highest head: a wall near the ceiling (camera at 2.8 m).
    const std::vector<double> high = {0, 1, 0, -2800};
    depth.set(0, 100, 2000); // 2400 mm above the floor
    startPeople::markAboveFloor(cal, high, depth, labels);
    EXPECT_EQ(labels.get(0, 100), 2);
    EXPECT_EQ(labels.get(0, 375), 1); // 1300 mm above that floor
}

TEST(StartPeople, TheFloorAPersonUncoversIsBackgroundAtOnce)
{
    // Row r at depth 2000 lies 1500 - 4 r millimetres above the floor.
    const CalibrationParameter cal = levelCamera();
    const std::vector<double>& floor = kLevelFloor;
    const struct
    {
        const char* what;
        int row, depth;
        bool held;
        int label;
    } cases[] = {
        {"held, now the floor", 375, 2000, true, 2},
        {"held, now 60 mm above the floor", 360, 2000, true, 2},
        {"held, now a body 140 mm above it", 340, 2000, true, 1},
        {"held, now at the camera's height", 0, 2000, true, 1},
        {"held, no reading", 200, 0, true, 1},
        {"never held, the floor", 374, 2000, false, 1},
    };
    TOMatrix<int> depth, labels;
    depth.init(1, 400, 0);
    labels.init(1, 400, 1);
    std::vector<int> startDepth(400, 0);
    for (const auto& c : cases) {
        depth.set(0, c.row, c.depth);
        startDepth[std::size_t(c.row)] = c.held ? 1800 : 0;
    }
    startPeople::unmarkUncoveredFloor(cal, floor, depth, startDepth, labels);
    for (const auto& c : cases)
        EXPECT_EQ(labels.get(0, c.row), c.label) << c.what;
    // The floor unknown: nothing changes.
    labels.init(1, 400, 1);
    startPeople::unmarkUncoveredFloor(cal, {}, depth, startDepth, labels);
    EXPECT_EQ(labels.get(0, 375), 1);
}

TEST(StartPeople, PeoplesPixelsRestartEmptyAndKeepTheirDepthTheRestLearns)
{
    DepthObj person;
    person.pixels = {DepthPix(1, 1, 2400), DepthPix(2, 1, 2450), DepthPix(9, 9, 2000)}; // the last outside
    TOMatrix<int> codes;
    codes.init(4, 3, 1);
    std::vector<int> startDepth(12, 7);
    startPeople::setWarmUpUpdate({person}, codes, startDepth);
    std::vector<int> wantCodes(12, 0), wantDepth(12, 0);
    wantCodes[1 + 4] = wantCodes[2 + 4] = 4;
    wantDepth[1 + 4] = 2400;
    wantDepth[2 + 4] = 2450;
    EXPECT_EQ(codes.data, wantCodes);
    EXPECT_EQ(startDepth, wantDepth);
}

} // namespace

namespace {

// A camera `height` mm above the floor, tilted `tilt` degrees down, and
// regions of the image made of boxes standing in front of it: the faces it
// sees (the one towards it and the top), one reading every 10 mm.
struct Camera
{
    double height, tilt;
    CalibrationParameter cal;

    double radians() const { return tilt * 3.14159265358979 / 180.0; }
    std::vector<double> floor() const { return {0, -std::cos(radians()), -std::sin(radians()), height}; }
    // A point `across` mm to the right of the view's axis, `ahead` mm in
    // front of the camera on the floor and `up` mm above it.
    bool pixelOf(double across, double ahead, double up, DepthPix& p) const
    {
        const double t = radians();
        const double y = -(std::sin(t) * ahead + std::cos(t) * (up - height));
        const double z = std::cos(t) * ahead - std::sin(t) * (up - height);
        p = DepthPix(int(std::lround(cal.fx * across / z + cal.cx)), int(std::lround(cal.fy * y / z + cal.cy)),
                     int(std::lround(z)));
        return p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480;
    }
};

struct Box
{
    double left, right, near, far, bottom, top; // mm
};

DepthObj regionOf(const Camera& camera, const std::vector<Box>& boxes)
{
    DepthObj o;
    o.bbox = Rect{640, 480, -1, -1};
    auto add = [&](double across, double ahead, double up) {
        DepthPix p;
        const bool inside = camera.pixelOf(across, ahead, up, p);
        // What the image cuts reaches its edge.
        p.x = std::clamp(p.x, 0, 639);
        p.y = std::clamp(p.y, 0, 479);
        o.bbox = Rect{std::min(o.bbox.xTop, p.x), std::min(o.bbox.yTop, p.y), std::max(o.bbox.xBottom, p.x),
                      std::max(o.bbox.yBottom, p.y)};
        if (inside)
            o.pixels.push_back(p);
    };
    for (const Box& b : boxes)
        for (double x = b.left; x <= b.right; x += 10) {
            for (double h = b.bottom; h <= b.top; h += 10)
                add(x, b.near, h);
            for (double d = b.near; d <= b.far; d += 10)
                add(x, d, b.top);
        }
    o.count = int(o.pixels.size());
    return o;
}

// Boxes `ahead` mm in front of the camera.
std::vector<Box> at(double ahead, std::vector<Box> boxes)
{
    for (Box& b : boxes) {
        b.near += ahead;
        b.far += ahead;
    }
    return boxes;
}

TEST(StartPeople, ARegionIsAPersonByItsBuildOverTheFloorFromAnyCamera)
{
    // Bodies and furniture, the distance ahead to add.
    const std::vector<Box> front = {{-150, 150, 0, 200, 100, 850},   // legs
                                    {-220, 220, 0, 250, 850, 1480},  // trunk and shoulders
                                    {-80, 80, 20, 200, 1500, 1740}}; // head
    const std::vector<Box> side = {{-100, 100, 0, 300, 100, 850},    // legs, one behind the other
                                   {-130, 130, 0, 400, 850, 1480},   // chest and back
                                   {-95, 95, 20, 200, 1500, 1740}};  // head, nose to back
    const std::vector<Box> seated = {{-200, 200, -450, 0, 100, 600},  // shins and thighs
                                     {-210, 210, 0, 250, 600, 1050}, // trunk
                                     {-80, 80, 20, 200, 1070, 1290}};
    // A high chair's back behind them, its top a head's height under theirs.
    std::vector<Box> seatedHighBack = seated;
    seatedHighBack.push_back({-250, 250, 250, 300, 470, 1120});
    // The sensor lost the hair: the shoulders and the face make the top.
    const std::vector<Box> lostHead = {{-150, 150, 0, 200, 100, 850},
                                       {-230, 230, 0, 250, 850, 1250},  // arms beside the chest
                                       {-200, 200, 0, 250, 1250, 1450}, // shoulders
                                       {-70, 70, 0, 100, 1450, 1520}};  // chin
    const std::vector<Box> post = {{-120, 120, 0, 240, 100, 1600}};
    const std::vector<Box> chair = {{-220, 220, 0, 450, 100, 470}, {-220, 220, 400, 450, 470, 1000}};
    std::vector<Box> postByChair = post; // a chair's back against the post
    postByChair.push_back({120, 560, 0, 50, 450, 1000});
    const std::vector<Box> lyingAcross = {{-850, 850, 0, 450, 100, 320}};
    const std::vector<Box> lyingAlong = {{-220, 220, 0, 1700, 100, 300}};
    std::vector<Box> againstChair = lyingAlong;
    againstChair.push_back({230, 330, 600, 700, 100, 900}); // the side of a chair it touches
    const std::vector<Box> bed = {{-1000, 1000, 0, 1000, 100, 500}};
    const std::vector<Box> table = {{-600, 600, 0, 700, 700, 750}, {-600, -550, 0, 50, 100, 700},
                                    {550, 600, 0, 50, 100, 700}};
    const std::vector<Box> tall = {{-220, 220, 0, 250, 100, 2280}, {-80, 80, 20, 200, 2280, 2290}};
    // On its side, along the view: legs, hips, waist, shoulder, head.
    const std::vector<Box> onItsSide = {{-120, 120, 0, 900, 100, 280},    {-150, 150, 900, 1150, 100, 380},
                                        {-120, 120, 1150, 1350, 100, 300}, {-200, 200, 1350, 1600, 100, 430},
                                        {-100, 100, 1600, 1800, 100, 260}};
    // A bed no broader than a body (a stretcher), with a pillow at its head,
    // and a bench.
    const std::vector<Box> narrowBed = {{-320, 320, 0, 1900, 100, 500}, {-250, 250, 1550, 1850, 500, 600}};
    const std::vector<Box> bench = {{-200, 200, 0, 1500, 100, 450}};
    // A column with a round top, narrower than the column.
    const std::vector<Box> column = {{-120, 120, 0, 240, 100, 1200}, {-70, 70, 50, 190, 1200, 1350}};
    const struct
    {
        const char* what;
        const std::vector<Box>& boxes;
        float headScore;
        bool person;
    } cases[] = {
        {"standing, from the front", front, 0, true},
        {"standing, from the side", side, 0, true},
        {"seated", seated, 0, true},
        {"seated against a high chair's back", seatedHighBack, 0, true},
        {"its head lost, the classifier sure of a head", lostHead, 0.98f, true},
        {"its head lost, the classifier unsure", lostHead, 0.5f, false},
        {"lying across the view", lyingAcross, 0, true},
        {"lying along the view", lyingAlong, 0, true},
        {"lying against a chair, the classifier sure of a head", againstChair, 0.9f, true},
        {"lying against a chair, the classifier unsure", againstChair, 0.5f, false},
        {"a post with a head on it", post, 1, false},
        {"a chair", chair, 1, false},
        {"a post with a chair's back against it", postByChair, 1, false},
        {"a bed", bed, 1, false},
        {"a table", table, 1, false},
        {"higher than a head", tall, 1, false},
        {"lying on its side", onItsSide, 0, true},
        {"a narrow bed with a pillow, the classifier sure of a head", narrowBed, 1, false},
        {"a bench", bench, 0, false},
        {"a column with a round top", column, 1, false},
    };
    // Low and steep, middle, high and steep; near, middle and far.
    const Camera cameras[] = {{1400, 5, {}}, {2200, 25, {}}, {2800, 45, {}}};
    // (A camera lower than a region's top does not see it whole from every
    // distance: those are left out, each case is judged somewhere.)
    std::vector<int> judged(sizeof(cases) / sizeof(cases[0]), 0);
    for (const Camera& camera : cameras)
        for (const double ahead : {3200.0, 4200.0, 5500.0})
            for (std::size_t k = 0; k < judged.size(); ++k) {
                const auto& c = cases[k];
                SCOPED_TRACE(std::string(c.what) + ", camera " + std::to_string(int(camera.height)) + " mm, " +
                             std::to_string(int(camera.tilt)) + " degrees, " + std::to_string(int(ahead)) + " mm");
                DepthObj region = regionOf(camera, at(ahead, c.boxes));
                region.headCenter.score = c.headScore;
                if (region.bbox.yTop == 0)
                    continue;
                ++judged[k];
                const startPeople::BodyShape shape = startPeople::shapeOf(camera.cal, camera.floor(), region);
                EXPECT_EQ(startPeople::shapedAsPerson(shape, region, 640), c.person)
                    << "top " << shape.top << " head " << shape.headWidth << " body " << shape.bodyWidth
                    << " length " << shape.length << " breadth " << shape.breadth;
            }
    for (std::size_t k = 0; k < judged.size(); ++k)
        EXPECT_GT(judged[k], 0) << cases[k].what;
}

TEST(StartPeople, WhatTheImageCutsIsNotJudged)
{
    // A body whose head is above the image's top edge, a body lying across
    // the image's side edge: what is out of view is unknown.
    const Camera level{1400, 5, {}};
    DepthObj cut = regionOf(level, at(1000, {{-220, 220, 0, 250, 100, 1480}, {-80, 80, 20, 200, 1500, 1740}}));
    EXPECT_EQ(cut.bbox.yTop, 0);
    EXPECT_FALSE(startPeople::shapedAsPerson(startPeople::shapeOf(level.cal, level.floor(), cut), cut, 640));

    DepthObj lying = regionOf(level, at(2600, {{-2400, -600, 0, 450, 100, 320}}));
    EXPECT_EQ(lying.bbox.xTop, 0);
    EXPECT_FALSE(startPeople::shapedAsPerson(startPeople::shapeOf(level.cal, level.floor(), lying), lying, 640));

    // Standing at the image's side edge, a shoulder out of view.
    const Camera high{2200, 25, {}};
    DepthObj side = regionOf(high, at(3200, {{-150, 150, 0, 200, 100, 850},
                                             {-220, 220, 0, 250, 850, 1480},
                                             {-80, 80, 20, 200, 1500, 1740}}));
    ASSERT_TRUE(startPeople::shapedAsPerson(startPeople::shapeOf(high.cal, high.floor(), side), side, 640));
    EXPECT_FALSE(startPeople::shapedAsPerson(startPeople::shapeOf(high.cal, high.floor(), side), side,
                                             side.bbox.xBottom + 1));
}

TEST(StartPeople, TheViewsSidesAreWhereTheSensorReads)
{
    // A sensor that reads nothing in the first six columns and in a quarter
    // of the rows of the seventh, nor in the last two columns.
    TOMatrix<int> depth;
    depth.init(640, 480, 3000);
    for (int y = 0; y < 480; ++y) {
        for (int x : {0, 1, 2, 3, 4, 5, 638, 639})
            depth.set(x, y, 0);
        depth.set(6, y, y % 4 == 0 ? 3000 : 0);
    }
    startPeople::ViewColumns view = startPeople::readColumns(depth);
    EXPECT_EQ(view.first, 6);
    EXPECT_EQ(view.last, 637);
    for (int y = 0; y < 480; ++y)
        depth.set(6, y, y % 5 == 0 ? 3000 : 0);
    view = startPeople::readColumns(depth);
    EXPECT_EQ(view.first, 7);
    depth.init(640, 480, 0);
    view = startPeople::readColumns(depth);
    EXPECT_LE(view.first, view.last);

    // A standing body whose left edge lies on the first column read, or one
    // beside it, is cut by the side; two columns in, it is judged.
    const Camera high{2200, 25, {}};
    DepthObj body = regionOf(high, at(3200, {{-150, 150, 0, 200, 100, 850},
                                             {-220, 220, 0, 250, 850, 1480},
                                             {-80, 80, 20, 200, 1500, 1740}}));
    const startPeople::BodyShape shape = startPeople::shapeOf(high.cal, high.floor(), body);
    const int left = body.bbox.xTop;
    ASSERT_TRUE(startPeople::shapedAsPerson(shape, body, startPeople::ViewColumns{0, 639}, 0.f));
    for (const int first : {left, left - 1})
        EXPECT_FALSE(startPeople::shapedAsPerson(shape, body, startPeople::ViewColumns{first, 639}, 0.f)) << first;
    EXPECT_TRUE(startPeople::shapedAsPerson(shape, body, startPeople::ViewColumns{left - 2, 639}, 0.f));
}

TEST(StartPeople, ARegionGoingOnBehindSomethingNearerIsSeenInPart)
{
    // A region 5.6 m away, rows 10 to 15 and columns 5 to 14 of a 20 x 20
    // image; above it, rows 6 to 9 show what `above` gives per column.
    const int far = 5600;
    DepthObj region;
    for (int y = 10; y <= 15; ++y)
        for (int x = 5; x <= 14; ++x)
            region.pixels.emplace_back(x, y, far);
    const struct
    {
        const char* what;
        int hiddenColumns; // from column 5 on, the others show the wall
        int nearer;
        bool blankRow; // row 9 has no readings
        bool inPart;
    } cases[] = {
        {"a table top in front of it all along", 10, 4400, false, true},
        {"the same behind a row lost at the edge", 10, 4400, true, true},
        {"in front of half of it", 5, 4400, false, true},
        {"in front of a few of its columns", 3, 4400, false, false},
        {"the wall behind it", 0, 0, false, false},
        {"its own surface going on, within the sensor's spread", 10, far - 150, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOMatrix<int> depth;
        depth.init(20, 20, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                depth.set(x, y, 7000); // the wall
        for (const DepthPix& p : region.pixels)
            depth.set(p.x, p.y, p.depth);
        for (int y = 6; y <= 9; ++y)
            for (int x = 5; x < 5 + c.hiddenColumns; ++x)
                depth.set(x, y, c.nearer);
        if (c.blankRow)
            for (int x = 0; x < 20; ++x)
                depth.set(x, 9, 0);
        EXPECT_EQ(startPeople::seenInPart(depth, 570.f, region), c.inPart);
    }
    // Nothing above it: the image's top row.
    DepthObj top;
    top.pixels = {DepthPix(3, 0, far), DepthPix(4, 0, far)};
    TOMatrix<int> depth;
    depth.init(20, 20, 4000);
    EXPECT_FALSE(startPeople::seenInPart(depth, 570.f, top));
}

TEST(StartPeople, ReadingsMixedWithTheWallBehindDoNotLengthenARegion)
{
    // A chair 3 m ahead whose edge readings (1 in 100) lie 1.2 m farther.
    const Camera camera{2200, 25, {}};
    DepthObj chair = regionOf(camera, at(3000, {{-220, 220, 0, 450, 100, 470}}));
    int k = 0;
    for (DepthPix& p : chair.pixels)
        if (++k % 100 == 0)
            p.depth += 1200;
    const startPeople::BodyShape shape = startPeople::shapeOf(camera.cal, camera.floor(), chair);
    EXPECT_LT(shape.length, 700);
    EXPECT_FALSE(startPeople::shapedAsPerson(shape, chair, 640));
}

TEST(StartPeople, APersonNeedsTheirShapeInMostWarmUpFramesTheyWereSeenIn)
{
    // A person (the left half of a 20 x 10 image) beside a chair (the right
    // half): of ten frames, the person alone has a person's shape in seven,
    // in one they touch the chair and the two make one region of a person's
    // shape, in two the person's region does not have it. Whatever the
    // identifiers, the person's pixels have their evidence, the chair's not.
    auto block = [](int left, int right) {
        DepthObj o;
        for (int y = 0; y < 10; ++y)
            for (int x = left; x < right; ++x)
                o.pixels.emplace_back(x, y, 3000);
        return o;
    };
    const DepthObj person = block(0, 10), chair = block(10, 20), both = block(0, 20);
    std::vector<std::uint8_t> votes(200, 0);
    for (int frame = 1; frame <= 10; ++frame) {
        if (frame == 5)
            startPeople::addVotes(both, 20, votes);
        else if (frame != 3 && frame != 8)
            startPeople::addVotes(person, 20, votes);
    }
    EXPECT_TRUE(startPeople::evidenceOf(person, 20, votes, 10).enough());
    EXPECT_FALSE(startPeople::evidenceOf(chair, 20, votes, 10).enough());
    EXPECT_FALSE(startPeople::evidenceOf(person, 20, votes, 14).enough()) << "8 of 14 frames";


    // At least 60 % of the frames seen, and one at least.
    const struct
    {
        int seen, good;
        bool enough;
    } evidence[] = {{1, 1, true}, {1, 0, false}, {10, 6, true}, {10, 5, false}, {3, 2, true}};
    for (const auto& e : evidence)
        EXPECT_EQ((startPeople::Evidence{e.seen, e.good}.enough()), e.enough) << e.good << " of " << e.seen;
}

} // namespace
