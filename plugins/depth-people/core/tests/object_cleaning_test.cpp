// Flat-noise and foreground-noise removal and the merging rules on small
// drawn objects.

#include "CDetectDepthObjs.h"
#include "DepthSegmentation.h"
#include "GhostRemoval.h"
#include "HeadResegmentation.h"
#include "ObjectMerging.h"
#include "Resegmentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace {

const CalibrationParameter kCal{525.f, 525.f, 320.f, 240.f};

// A w x h object with its top left corner at (x, y) and `depth`, written
// into the depth and label maps.
DepthObj block(int id, int x, int y, int w, int h, int depth, TOMatrix<int>& depthMap, TOMatrix<int>& labels)
{
    DepthObj o;
    o.curObjId = id;
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c) {
            segmentation::addPixel(DepthPix(c, r, depth), o);
            depthMap.set(c, r, depth);
            labels.set(c, r, id);
        }
    segmentation::update3dPosCentroid(kCal, o);
    segmentation::constructBorder(o);
    std::list<DepthObj> one{o};
    segmentation::computeWorldBBox(kCal, one);
    return one.front();
}

DepthObj square(int id, int x, int y, int side, int depth, TOMatrix<int>& depthMap, TOMatrix<int>& labels)
{
    return block(id, x, y, side, side, depth, depthMap, labels);
}

void learnFlat(resegmentation::DepthBackground& bg, const TOMatrix<int>& depth)
{
    std::streambuf* old = std::cout.rdbuf();
    std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    bg.initBackground(depth);
    std::cout.rdbuf(old);
}

// A wall at 3.5 m, learnt with someone standing at 2.5 m in front of it
// over columns 40 to 119 and rows 50 to 99 of a 200 x 150 frame. Each pixel
// of that place to which `depthAt(c, r)` gives a depth (0: none) is a pixel
// of one object (101, timestamp 77), behind the learnt 2.5 m and still for
// `steadyAt(c, r)` frames.
struct PlaceLeft
{
    TOMatrix<int> labels;
    std::vector<std::uint8_t> steady = std::vector<std::uint8_t>(200 * 150, 0);
    resegmentation::DepthBackground bg;
    DepthObj obj;

    template <class Depth, class Steady>
    PlaceLeft(Depth depthAt, Steady steadyAt)
    {
        TOMatrix<int> learnt;
        learnt.init(200, 150, 3500);
        labels.init(200, 150, 0);
        obj.curObjId = 101;
        obj.timestamp = 77;
        for (int r = 50; r < 100; ++r)
            for (int c = 40; c < 120; ++c) {
                learnt.set(c, r, 2500);
                const int d = depthAt(c, r);
                if (d == 0)
                    continue;
                segmentation::addPixel(DepthPix(c, r, d), obj);
                labels.set(c, r, 101);
                steady[std::size_t(c + 200 * r)] = std::uint8_t(steadyAt(c, r));
            }
        learnFlat(bg, learnt);
        segmentation::update3dPosCentroid(kCal, obj);
    }

    void extract(std::list<DepthObj>& objs, std::list<DepthObj>& found)
    {
        objs = {obj};
        found.clear();
        ghosts::extractSeenThroughObjs(kCal, bg, steady, 200, 10, labels, objs, found);
    }
};


// Objects drawn as blocks into the label map and the depth map: a block's
// depth grows by `slope` millimetres a row from its top. A block with
// identifier 0 gives readings only (what is seen between the objects).
struct PieceBlock
{
    int id, x0, y0, x1, y1, depth;
    int slope = 0;
};

// A table case of the headless-piece tests: the blocks drawn, the objects
// holding a head, and the identifier and pixel count of every object left.
struct PieceCase
{
    const char* name;
    std::vector<PieceBlock> blocks;
    std::vector<int> withHead;
    std::vector<std::pair<int, int>> left;
};

void drawBlocks(const std::vector<PieceBlock>& blocks, TOMatrix<int>& labels, TOMatrix<int>& depth,
                std::list<DepthObj>& objs)
{
    labels.init(640, 480, 2);
    depth.init(640, 480, 0);
    objs.clear();
    for (const PieceBlock& k : blocks) {
        DepthObj o;
        o.curObjId = k.id;
        for (int r = k.y0; r <= k.y1; ++r)
            for (int col = k.x0; col <= k.x1; ++col) {
                const int d = k.depth + k.slope * (r - k.y0);
                depth.set(col, r, d);
                if (k.id == 0)
                    continue;
                segmentation::addPixel(DepthPix(col, r, d), o);
                labels.set(col, r, k.id);
            }
        if (k.id == 0)
            continue;
        segmentation::update3dPosCentroid(kCal, o);
        objs.push_back(o);
    }
    segmentation::computeWorldBBox(kCal, objs);
}

// The objects left are `left` (identifier and pixel count, in order), and
// the label map follows every join.
void expectObjectsLeft(const std::list<DepthObj>& objs, const TOMatrix<int>& labels,
                       const std::vector<std::pair<int, int>>& left, const std::string& name)
{
    ASSERT_EQ(objs.size(), left.size()) << name;
    auto want = left.begin();
    for (const DepthObj& o : objs) {
        EXPECT_EQ(o.curObjId, want->first) << name;
        EXPECT_EQ(o.count, want->second) << name;
        EXPECT_EQ(int(o.pixels.size()), o.count) << name;
        for (const DepthPix& p : o.pixels)
            ASSERT_EQ(labels.get(p.x, p.y), o.curObjId) << name << ": the label map follows the join";
        ++want;
    }
}

// Draws the case's blocks, joins their headless pieces (with the depth map
// when `withDepthMap`, and the floor plane when given) and checks that the
// objects left are `left`.
void expectJoined(const PieceCase& c, bool withDepthMap, const std::vector<double>* floor,
                  const std::vector<std::pair<int, int>>& left, const std::string& name)
{
    TOMatrix<int> labels, depth;
    std::list<DepthObj> objs;
    drawBlocks(c.blocks, labels, depth, objs);
    const auto hasHead = [&c](const DepthObj& o) {
        return std::find(c.withHead.begin(), c.withHead.end(), o.curObjId) != c.withHead.end();
    };
    headResegmentation::joinHeadlessPieces(kCal, hasHead, labels, objs, withDepthMap ? &depth : nullptr, floor);
    expectObjectsLeft(objs, labels, left, name);
}
} // namespace

TEST(ObjectCleaning, FlatNoiseGoesUnlessDistinctOrWithADistinctHistory)
{
    struct Case
    {
        const char* name;
        int depth;         // the wall is at 3000
        int distinctCount; // carried from the frame before
        bool wasDistinct;
        bool stays;
        int countAfter;
        bool wasDistinctAfter;
    };
    const Case cases[] = {
        {"onTheWall", 3000, 0, false, false, 0, false},
        {"onTheWallWithHistory", 3000, 2, true, true, 2, false},
        {"onTheWallWithShortHistory", 3000, 1, true, false, 0, false},
        {"inFront", 2000, 0, false, true, 0, true},
        // 200 mm behind the learnt wall: not the wall's noise but what it hid.
        {"behind", 3200, 0, false, true, 0, true},
        {"withinTheNoiseBehind", 3130, 0, false, false, 0, false},
        {"inFrontAgain", 2000, 0, true, true, 1, true},
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth, labels;
        depth.init(80, 60, 3000);
        labels.init(80, 60, 2);
        resegmentation::DepthBackground bg;
        learnFlat(bg, depth);
        DepthObj o = square(101, 20, 15, 30, k.depth, depth, labels);
        o.distinctCount = k.distinctCount;
        o.wasDistinct = k.wasDistinct;
        std::list<DepthObj> objs{o};
        ghosts::eliminateFlatNoise(kCal, 300, bg, depth, labels, objs);
        ASSERT_EQ(objs.size(), k.stays ? 1u : 0u) << k.name;
        if (k.stays) {
            EXPECT_EQ(objs.front().distinctCount, k.countAfter) << k.name;
            EXPECT_EQ(objs.front().wasDistinct, k.wasDistinctAfter) << k.name;
        }
    }
}

TEST(ObjectCleaning, BehindTheBackgroundBeyondTheSensorNoise)
{
    struct Case
    {
        int depth, background;
        bool behind;
    } cases[] = {
        {3141, 3000, true},  // margin 50 + 90 mm
        {3140, 3000, false},
        {1000, 500, true},
        {564, 500, false},   // margin 65 mm
        {2000, 0, false},    // no background there
        {0, 2000, false},    // no measurement
        {1500, 2000, false}, // in front
    };
    for (const Case& c : cases)
        EXPECT_EQ(ghosts::isBehindBackground(c.depth, c.background), c.behind) << c.depth << " " << c.background;
}

TEST(ObjectCleaning, AnObjectSeenThroughTheBackgroundIsAGhost)
{
    // The room learnt at 3 m; a 20 x 20 object of which `behindShare`
    // hundredths are 500 mm behind it, the next `onShare` hundredths on it
    // within the sensor's noise (40 mm off: the room there learnt again a
    // moment ago, another of its depth steps read), and the rest 500 mm in
    // front, its pixels behind still for `steady` frames.
    struct Case
    {
        const char* name;
        int behindShare, onShare, side, steady;
        bool ghost;
    } cases[] = {
        {"uncoveredFloor", 100, 0, 20, 10, true},
        {"mostlyUncovered", 90, 0, 20, 12, true},
        {"justUncovered", 100, 0, 20, 9, false},
        {"walkingAwayBehindWhereTheyStood", 100, 0, 20, 1, false},
        {"personOverTheUncoveredPart", 60, 0, 20, 10, false},
        {"inFront", 0, 0, 20, 10, false},
        {"tooFewPixels", 100, 0, 9, 10, false},
        {"uncoveredAndPartlyLearntAgain", 60, 40, 20, 10, true},
        {"personOverTheUncoveredPartAndTheRoom", 50, 40, 20, 10, false},
        {"onTheRoomOnly", 0, 100, 20, 10, false},
    };
    TOMatrix<int> depth, labels;
    depth.init(200, 150, 3000);
    resegmentation::DepthBackground bg;
    learnFlat(bg, depth);
    for (const Case& k : cases) {
        labels.init(200, 150, 0);
        std::vector<std::uint8_t> steady(200 * 150, 0);
        DepthObj o;
        o.curObjId = 101;
        int i = 0;
        for (int r = 50; r < 50 + k.side; ++r)
            for (int c = 50; c < 50 + k.side; ++c, ++i) {
                const bool behind = i % 100 < k.behindShare;
                const bool on = !behind && i % 100 < k.behindShare + k.onShare;
                segmentation::addPixel(DepthPix(c, r, behind ? 3500 : on ? 3040 : 2500), o);
                labels.set(c, r, 101);
                steady[std::size_t(c + 200 * r)] = behind ? std::uint8_t(k.steady) : 0;
            }
        EXPECT_EQ(ghosts::isSeenThroughObj(bg, steady, 200, 10, o), k.ghost) << k.name;
        // The parts behind stand 500 mm out from the room around them: only
        // a ghost as a whole leaves the list.
        std::list<DepthObj> objs{o}, found{o};
        ghosts::extractSeenThroughObjs(kCal, bg, steady, 200, 10, labels, objs, found);
        EXPECT_EQ(found.size(), k.ghost ? 2u : 1u) << k.name << ": appended";
        EXPECT_EQ(objs.size(), k.ghost ? 0u : 1u) << k.name;
    }
}

TEST(ObjectCleaning, WhatAnObjectShowsOfTheUncoveredRoomIsTakenOutOfIt)
{
    // The one who stood there walks away from the camera through the place:
    // over its left 50 columns at `rest` (behind the learnt 2.5 m from
    // 2.63 m on, moving), with the wall uncovered over its right 30 columns
    // (still for `steady` frames); the segmentation joins both.
    struct Case
    {
        const char* name;
        int rest, steady;
        bool split;
    } cases[] = {
        {"walkingOverWhatTheyUncovered", 3000, 10, true},
        {"uncoveredLongAgo", 3000, 200, true},
        {"uncoveredJustNow", 3000, 9, false},
        // Back in front of where they stood, still or not: nothing tells
        // the uncovered wall from someone keeping still there.
        {"inFrontOfWhereTheyStood", 2000, 200, false},
    };
    for (const Case& k : cases) {
        PlaceLeft place([&](int c, int) { return c >= 90 ? 3500 : k.rest; },
                        [&](int c, int) { return c >= 90 ? k.steady : 0; });
        std::list<DepthObj> objs, found;
        place.extract(objs, found);
        ASSERT_EQ(objs.size(), 1u) << k.name;
        const DepthObj& person = objs.front();
        if (!k.split) {
            EXPECT_TRUE(found.empty()) << k.name;
            EXPECT_EQ(person.count, 4000) << k.name;
            EXPECT_EQ(place.labels.get(100, 70), 101) << k.name;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << k.name;
        EXPECT_EQ(found.front().count, 1500) << k.name;
        EXPECT_EQ(found.front().bbox.xTop, 90) << k.name;
        EXPECT_EQ(person.count, 2500) << k.name;
        EXPECT_EQ(person.bbox.xTop, 40) << k.name;
        EXPECT_EQ(person.bbox.xBottom, 89) << k.name;
        EXPECT_FLOAT_EQ(person.pos3D.z, float(k.rest)) << k.name;
        EXPECT_NEAR(person.meanX, 64.5f, 0.01f) << k.name;
        EXPECT_EQ(person.timestamp, 77u) << k.name;
        EXPECT_FALSE(person.border.empty()) << k.name;
        EXPECT_EQ(place.labels.get(60, 70), person.curObjId) << k.name;
        EXPECT_EQ(place.labels.get(100, 70), 2) << k.name << ": the uncovered part is no object's";
    }
}

TEST(ObjectCleaning, RoomUncoveredWhereSomeoneStoodIsAGhostAtOnce)
{
    // The wall at 3.5 m learnt with someone at 2.5 m over columns 40 to 119
    // and rows 50 to 99 (PlaceLeft). The camera now reads the wall two of
    // its depth steps apart from pixel to pixel (f 525: about 75 mm each at
    // 3.5 m), so no outline on it continues to the millimetre; `sceneAt`
    // draws what it sees in the place, and the pixels `inObj` picks are one
    // object. Nothing has kept still yet: before this rule, nothing cleared
    // such an object.
    const auto wallAt = [](int c, int r) { return (c + r) % 2 ? 3650 : 3500; };
    const auto body = [](int c, int r) { return c >= 60 && c < 100 && r >= 55; };
    const auto all = [](int, int) { return true; };
    struct Case
    {
        const char* name;
        std::function<int(int, int)> sceneAt;
        std::function<bool(int, int)> inObj;
        bool ghost;
    } cases[] = {
        {"placeLeft", wallAt, all, true},
        // Someone walking away sideways, still over the left of the place
        // (nearer than what the room learnt): the strip uncovered beside
        // them lies behind the learnt 2.5 m and hides nothing.
        {"stripBesideTheOneLeaving", [&](int c, int r) { return c < 90 ? 2000 : wallAt(c, r); },
         [](int c, int) { return c >= 90; }, true},
        {"stripWithNoDepthBesideIt", [&](int c, int r) { return c < 90 ? 0 : wallAt(c, r); },
         [](int c, int) { return c >= 90; }, true},
        // Someone walking away from the camera through the place: behind
        // the learnt 2.5 m too, but hiding the wall along their outline,
        // on their own or joined with the wall they uncovered.
        {"walkingAwayThroughThePlace", [&](int c, int r) { return body(c, r) ? 3000 : wallAt(c, r); }, body, false},
        // The sensor spreads the step: beside the body, two pixels read
        // nothing (its shadow) or a depth mixed from both sides.
        {"walkingAwayWithTheStepSpread",
         [&](int c, int r) {
             if (body(c, r))
                 return 3000;
             const bool beside = c >= 58 && c < 102 && r >= 53;
             return beside ? ((c + r) % 3 == 0 ? 0 : 3150) : wallAt(c, r);
         },
         body, false},
        {"walkingAwayJoinedWithTheWall", [&](int c, int r) { return body(c, r) ? 3000 : wallAt(c, r); }, all,
         false},
        {"backInFrontOfThePlace", [](int, int) { return 2000; }, all, false},
        {"halfInFront", [&](int c, int r) { return c < 80 ? 2000 : wallAt(c, r); }, all, false},
        {"tooFewPixels", wallAt, [](int c, int r) { return c < 49 && r < 59; }, false},
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth;
        depth.init(200, 150, 0);
        for (int r = 0; r < 150; ++r)
            for (int c = 0; c < 200; ++c) {
                const bool inPlace = c >= 40 && c < 120 && r >= 50 && r < 100;
                depth.set(c, r, inPlace ? k.sceneAt(c, r) : wallAt(c, r));
            }
        PlaceLeft place([&](int c, int r) { return k.inObj(c, r) ? depth.get(c, r) : 0; },
                        [](int, int) { return 0; });
        segmentation::constructBorder(place.obj);
        EXPECT_EQ(ghosts::isUncoveredRoomObj(kCal, place.bg, depth, place.obj), k.ghost) << k.name;
        std::list<DepthObj> objs{place.obj}, found;
        ghosts::extractGhostObjs(kCal, place.bg, depth, place.labels, objs, found);
        ghosts::extractSeenThroughObjs(kCal, place.bg, place.steady, 200, 10, place.labels, objs, found);
        ghosts::extractUncoveredRoomObjs(kCal, place.bg, depth, objs, found);
        EXPECT_EQ(objs.size(), k.ghost ? 0u : 1u) << k.name;
        EXPECT_EQ(found.size(), k.ghost ? 1u : 0u) << k.name;
        EXPECT_EQ(place.labels.get(100, 80), k.inObj(100, 80) ? 101 : 0) << k.name << ": labels kept";
    }
}

TEST(ObjectCleaning, APixelHidesANeighbourFartherThanOneSurfaceReads)
{
    // f 525: one still surface's readings lie within 50 mm + 155 mm at
    // 3.5 m, 50 mm + 56 mm at 2.1 m.
    struct Case
    {
        int depth, neighbour;
        bool hides;
    } cases[] = {
        {3000, 3500, true},   {3300, 3500, false}, {2000, 2110, true}, {2000, 2100, false},
        {3500, 3000, false}, // nearer: it hides this one
        {3000, 0, false},    // no reading beside it
        {0, 3000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ghosts::hidesNeighbour(525.f, c.depth, c.neighbour), c.hides) << c.depth << " " << c.neighbour;
}

TEST(ObjectCleaning, AnObjectWhoseRestIsTooSmallStaysWhole)
{
    // Only a 20 x 20 corner of someone moving beside a 30 x 40 uncovered
    // part: no piece would be left, so nothing is taken.
    const auto moving = [](int c, int r) { return c < 60 && r < 70; };
    PlaceLeft place(
        [&](int c, int r) {
            if (moving(c, r))
                return 3000;
            return c >= 60 && c < 90 && r < 90 ? 3500 : 0;
        },
        [&](int c, int r) { return moving(c, r) ? 0 : 30; });
    std::list<DepthObj> objs, found;
    place.extract(objs, found);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().count, 1600);
    EXPECT_TRUE(found.empty());
}

// A structured-light sensor's reading of a surface at `depth` mm: the
// disparity (baseline 75 mm) read in steps of 1/8 pixel, off the true one by
// `noise` pixels.
int sensorReading(float focal, double depth, double noise)
{
    const double fb = double(focal) * 75.0;
    const double disparity = std::round((fb / depth + noise) * 8.0) / 8.0;
    return int(std::lround(fb / disparity));
}

// The most frames in a row a pixel showing `readings` keeps still, counted
// as the detection counts them: from the depth it first showed, again from
// the reading that left the margin.
int longestStillRun(float focal, const std::vector<int>& readings)
{
    int first = 0, run = 0, longest = 0;
    for (int d : readings) {
        if (run > 0 && ghosts::isSteadyBehind(focal, first, d))
            ++run;
        else {
            first = d;
            run = 1;
        }
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(ObjectCleaning, SteadyBehindTheBackgroundThroughTheSensorsDepthSteps)
{
    // One pixel read with the sensor's random disparity error (0.07 pixel):
    // a still surface for 300 frames (10 s), or something moving along the
    // viewing ray at `speed` mm per frame (30 mm: a slow walk) for 30.
    struct Case
    {
        const char* name;
        float focal;
        double depth, speed;
        bool still;
    } cases[] = {
        {"farWall", 594.2f, 6000, 0, true},
        {"farWallNarrowLens", 525.f, 6500, 0, true},
        {"wallAt7m", 594.2f, 7000, 0, true},
        {"wallAt3m", 594.2f, 3000, 0, true},
        {"nearChair", 594.2f, 1200, 0, true},
        {"walkingAwayAt3m", 594.2f, 3000, 30, false},
        {"walkingTowardsTheCameraAt3m", 594.2f, 3000, -30, false},
        {"walkingAwayAt2m", 594.2f, 2000, 30, false},
    };
    for (const Case& k : cases) {
        std::mt19937 random(7);
        std::normal_distribution<double> error(0.0, 0.07);
        std::vector<int> readings;
        const int frames = k.speed == 0 ? 300 : 30;
        for (int i = 0; i < frames; ++i)
            readings.push_back(sensorReading(k.focal, k.depth + k.speed * i, error(random)));
        const int run = longestStillRun(k.focal, readings);
        if (k.still)
            EXPECT_EQ(run, frames) << k.name;
        else
            EXPECT_LT(run, CDetectDepthObjs::kSeenThroughFrames) << k.name;
    }
}

TEST(ObjectCleaning, SteadyMarginFollowsTheSensorsDepthSteps)
{
    // Readings `steps` steps of 1/8 pixel of disparity apart: a still
    // surface's readings lie at most four steps apart, whatever its depth.
    struct Case
    {
        float focal;
        double depth;
        int steps;
        bool steady;
    } cases[] = {
        {525.f, 6500, 1, true},  {525.f, 6500, 4, true},  {525.f, 6500, -4, true},
        {525.f, 6500, 6, false}, {594.2f, 6000, 4, true}, {594.2f, 6000, 6, false},
        {594.2f, 3000, 4, true}, {594.2f, 3000, 8, false},
        // Near, the steps are small and 50 mm holds what is not the sensor.
        {594.2f, 1000, 4, true}, {594.2f, 1000, 40, false},
    };
    for (const Case& c : cases) {
        const int first = sensorReading(c.focal, c.depth, 0);
        const int depth = sensorReading(c.focal, c.depth, -c.steps / 8.0);
        EXPECT_EQ(ghosts::isSteadyBehind(c.focal, first, depth), c.steady)
            << c.focal << " " << first << " " << depth;
        EXPECT_EQ(ghosts::isSteadyBehind(c.focal, depth, first), c.steady) << "the other way round";
    }
    EXPECT_FALSE(ghosts::isSteadyBehind(594.2f, 0, 3000)); // no depth to start from
    EXPECT_FALSE(ghosts::isSteadyBehind(594.2f, 3000, 0));
}

TEST(ObjectCleaning, ForegroundNoiseByLabelShare)
{
    TOMatrix<int> depth, labels, fg;
    depth.init(60, 40, 3000);
    labels.init(60, 40, 2);
    fg.init(60, 40, 1);
    DepthObj o = square(101, 5, 5, 10, 2000, depth, labels);
    // 85 of the 100 pixels carry label 4.
    int n = 0;
    for (const DepthPix& p : o.pixels)
        if (n++ < 85)
            fg.set(p.x, p.y, 4);
    struct Case
    {
        int label;
        float maxRatio;
        bool isPerson;
        int distinctCount;
        bool stays;
    };
    for (const Case& k : {Case{4, 0.8f, false, 0, false}, Case{4, 0.9f, false, 0, true}, Case{4, 0.8f, true, 0, true},
                          Case{4, 0.8f, false, 3, true}, Case{5, 0.0f, false, 0, true},
                          Case{1, 0.1f, false, 3, false}}) {
        DepthObj c = o;
        c.isPerson = k.isPerson;
        c.distinctCount = k.distinctCount;
        std::list<DepthObj> objs{c};
        ghosts::eliminateForegroundNoise(fg, objs, k.label, k.maxRatio);
        EXPECT_EQ(objs.size(), k.stays ? 1u : 0u) << k.label << " " << k.maxRatio;
    }
}

TEST(ObjectMerging, MergesCloseFragmentsOnly)
{
    struct Case
    {
        const char* name;
        int x2, y2, side2, depth2;
        bool merged;
    };
    // First object: 40 x 40 pixels at (100, 100), 2500 mm (about 190 mm square).
    const Case cases[] = {
        {"justBelow", 100, 145, 40, 2550, true},
        {"belowWithADepthGapOf501", 100, 145, 40, 3001, false},
        {"farBelow", 100, 300, 40, 2500, false},
        {"besideFarAway", 300, 100, 40, 2500, false},
        {"overlapping", 120, 110, 40, 2600, true},
        // Means more than 200 mm apart: the image boxes must overlap by 20 %
        // and the depths differ by at most 300 mm.
        {"wideBesideOverlapping", 110, 100, 120, 2600, true},
        {"wideBesideOverlappingDeeperBy301", 110, 100, 120, 2801, false},
        {"besideTouchingNotOverlapping", 150, 100, 40, 2500, false},
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth, labels;
        depth.init(640, 480, 0);
        labels.init(640, 480, 2);
        std::list<DepthObj> objs{square(101, 100, 100, 40, 2500, depth, labels),
                                 square(102, k.x2, k.y2, k.side2, k.depth2, depth, labels)};
        const int total = objs.front().count + objs.back().count;
        merging::mergeCloseObjs(kCal, labels, objs);
        ASSERT_EQ(objs.size(), k.merged ? 1u : 2u) << k.name;
        if (k.merged) {
            EXPECT_EQ(objs.front().count, total);
            EXPECT_TRUE(segmentation::isGoodObjIds(labels, objs)) << k.name;
            EXPECT_EQ(labels.get(k.x2 + k.side2 - 1, k.y2 + k.side2 - 1), 101);
        }
    }
    // A full-size object (taller than 1400 mm) neither absorbs nor is absorbed.
    DepthObj tall, small;
    tall.worldBbox = Rect(0, -800, 400, 700);
    small.worldBbox = Rect(0, 700, 400, 900);
    EXPECT_TRUE(merging::isNormalSizeObj(tall));
    EXPECT_FALSE(merging::isNormalSizeObj(small));
    small.worldBbox = Rect(0, -1500, 400, 700);
    EXPECT_TRUE(merging::isTooBigTotalSize(tall, small)) << "union taller than 2100 mm";
}

TEST(ObjectMerging, JoinsPiecesOfOneBodyPartedByWhatLiesBetween)
{
    // Two pieces of 40 x 40 pixels at 3200 mm (about 240 mm square) side by
    // side in a room learnt at 3400 mm, with a strip of columns from 80 on
    // between them: their mean columns lie farther apart than close merging
    // reaches and their boxes do not overlap.
    struct Case
    {
        const char* name;
        int gap;          // columns between the pieces
        int stripDepth;   // depth seen between them
        int stripBg;      // learnt background depth there
        int stripFg;      // foreground label there (1 foreground, 2 background)
        int secondDepth;  // depth of the second piece
        bool stripObject; // the strip is an object of its own
        bool merged;
    };
    const Case cases[] = {
        {"chairLegInFront", 5, 3050, 3050, 2, 3200, false, true},
        {"strippedBodyOverTheSeat", 12, 3300, 3400, 1, 3200, false, true},
        {"noReadingsBetween", 3, 0, 3400, 2, 3200, false, true},
        {"roomSeenBetween", 5, 3400, 3400, 2, 3200, false, false},
        {"ghostSeenBetween", 5, 3600, 3400, 1, 3200, false, false},
        {"gapWiderThan300mm", 60, 3050, 3050, 2, 3200, false, false},
        {"depthsApartBy320", 5, 3050, 3050, 2, 3520, false, false},
        {"someoneElseInFront", 5, 2600, 3400, 1, 3200, true, false},
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth, labels, fg, learnt;
        depth.init(200, 150, 3400);
        labels.init(200, 150, 2);
        fg.init(200, 150, 2);
        learnt.init(200, 150, 3400);
        for (int r = 50; r < 110; ++r)
            for (int c = 80; c < 80 + k.gap; ++c) {
                depth.set(c, r, k.stripDepth);
                learnt.set(c, r, k.stripBg);
                fg.set(c, r, k.stripFg);
            }
        resegmentation::DepthBackground bg;
        learnFlat(bg, learnt);
        std::list<DepthObj> objs{square(101, 40, 60, 40, 3200, depth, labels),
                                 square(102, 80 + k.gap, 60, 40, k.secondDepth, depth, labels)};
        if (k.stripObject)
            objs.push_back(block(103, 80, 50, k.gap, 60, k.stripDepth, depth, labels));
        for (int r = 0; r < 150; ++r)
            for (int c = 0; c < 200; ++c)
                if (labels.get(c, r) > 100)
                    fg.set(c, r, 1);
        const std::size_t before = objs.size();
        std::list<DepthObj> closeOnly = objs;
        TOMatrix<int> closeLabels = labels;
        merging::mergeCloseObjs(kCal, closeLabels, closeOnly);
        ASSERT_EQ(closeOnly.size(), before) << k.name << ": close merging alone leaves the pieces apart";
        merging::mergeBridgedObjs(kCal, bg, fg, depth, labels, objs);
        ASSERT_EQ(objs.size(), k.merged ? before - 1 : before) << k.name;
        if (k.merged) {
            EXPECT_EQ(objs.front().count, 2 * 40 * 40) << k.name;
            EXPECT_EQ(labels.get(80 + k.gap + 39, 99), 101) << k.name;
            EXPECT_TRUE(segmentation::isGoodObjIds(labels, objs)) << k.name;
        }
    }
}

TEST(ObjectMerging, AbsorbedPersonPartGivesItsContour)
{
    TOMatrix<int> depth, labels;
    depth.init(200, 200, 0);
    labels.init(200, 200, 2);
    DepthObj a = square(101, 10, 10, 20, 2000, depth, labels);
    DepthObj b = square(102, 10, 32, 20, 2000, depth, labels);
    b.isPerson = true;
    const std::vector<Pos> personBorder = b.border;
    merging::mergeObjs(kCal, a, b, labels);
    EXPECT_EQ(a.border, personBorder);
    EXPECT_EQ(a.bbox, Rect(10, 10, 29, 51));
    EXPECT_EQ(a.count, 800);
    EXPECT_NEAR(a.meanY, 30.5f, 1e-4);
}

TEST(ObjectCleaning, ResegmentationThresholds)
{
    // Background at 3000 mm; the object's standard area equals its pixel
    // count at 3000 mm. Rows of the 150-pixel-wide object are drawn in bands.
    struct Band
    {
        int rows, depth;
    };
    struct Case
    {
        const char* name;
        std::vector<Band> bands;
        int dropPixels;       // taken off the end of the pixel list
        Rect worldBox;        // 1000 x 2100 mm counts as a big box
        bool replaced;
        int piecePixels;      // of the single piece, when replaced
    };
    const Rect big(0, 0, 1000, 2100), small(0, 0, 900, 1700);
    const Case cases[] = {
        {"smallAreaBigBoxUntouched", {{80, 2000}, {20, 2900}}, 1, big, false, 0},
        {"area15000Examined", {{80, 2000}, {20, 2900}}, 0, big, true, 12000},
        {"retriedAt175", {{46, 2600}, {14, 2700}, {40, 2900}}, 0, small, true, 9000},
        {"fewerThanATenthNearBackground", {{92, 2000}, {8, 2900}}, 0, small, false, 0},
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth, labels;
        depth.init(200, 150, 3000);
        labels.init(200, 150, 2);
        resegmentation::DepthBackground bg;
        learnFlat(bg, depth);
        DepthObj o;
        o.curObjId = 101;
        int row = 10;
        for (const Band& b : k.bands)
            for (int r = 0; r < b.rows; ++r, ++row)
                for (int c = 20; c < 170; ++c)
                    segmentation::addPixel(DepthPix(c, row, b.depth), o);
        for (int i = 0; i < k.dropPixels; ++i) {
            o.pixels.pop_back();
            --o.count;
        }
        o.pos3D.z = 3000;
        o.worldBbox = k.worldBox;
        o.timestamp = 77;
        std::list<DepthObj> pieces;
        EXPECT_EQ(resegmentation::turnOffUnreliablePoints(kCal, 350, bg, o, pieces), k.replaced) << k.name;
        if (k.replaced) {
            ASSERT_EQ(pieces.size(), 1u) << k.name;
            EXPECT_EQ(pieces.front().count, k.piecePixels) << k.name;
            EXPECT_EQ(pieces.front().timestamp, 77u);
            EXPECT_EQ(pieces.front().bbox.xTop, 20) << "back in image coordinates";
            EXPECT_EQ(pieces.front().bbox.yTop, 10);
        } else {
            EXPECT_TRUE(pieces.empty());
        }
    }
}

TEST(ObjectSplitting, PixelsGoToTheNearestHead)
{
    // Two people side by side at 3 m, touching: one region of 100 x 300 pixels.
    TOMatrix<int> depth, labels;
    depth.init(640, 480, 0);
    labels.init(640, 480, 2);
    DepthObj both = square(101, 200, 100, 100, 3000, depth, labels);
    for (int r = 200; r < 400; ++r)
        for (int c = 200; c < 300; ++c)
            segmentation::addPixel(DepthPix(c, r, 3000), both);
    auto headAt = [](int col, int row) {
        HeadCenter h;
        h.pos = Pos(col, row);
        h.pos3D = Geometry::Pos3D(float((col - 320) * 3000 / 525), float((row - 240) * 3000 / 525), 3000);
        h.score = 1;
        return h;
    };
    std::list<DepthObj> pieces;
    EXPECT_FALSE(headResegmentation::splitByHeads(kCal, {headAt(225, 110)}, both, pieces));
    EXPECT_TRUE(pieces.empty());
    ASSERT_TRUE(headResegmentation::splitByHeads(kCal, {headAt(224, 110), headAt(275, 110)}, both, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    for (const DepthObj& p : pieces) {
        const bool left = p.bbox.xTop == 200;
        EXPECT_EQ(p.bbox.xBottom, left ? 249 : 299);
        EXPECT_EQ(p.bbox.yTop, 100);
        EXPECT_EQ(p.bbox.yBottom, 399);
        EXPECT_EQ(p.count, 50 * 300);
    }
}

TEST(ObjectSplitting, OnePiecePerHead)
{
    // One object drawn as blocks of pixels at one depth each, split between
    // heads placed on it.
    struct Block
    {
        int x0, y0, x1, y1, depth;
    };
    auto head = [](int col, int row, int depth) {
        HeadCenter h;
        h.pos = Pos(col, row);
        h.pos3D = Geometry::Pos3D(float((col - 320) * depth / 525), float((row - 240) * depth / 525), float(depth));
        h.score = 1;
        return h;
    };
    const Block a{200, 100, 249, 279, 3000};      // the nearer person
    const Block hip{200, 280, 249, 299, 3100};    // their hips
    const Block front{200, 300, 225, 399, 3000};  // the leg in front
    const Block b{260, 100, 309, 399, 3400};      // the person beside, further off
    const Block leg{240, 300, 251, 399, 3300};    // the leg behind, nearer on the floor to the other's head
    const Block behind{228, 300, 236, 399, 4400}; // someone far behind, seen between the legs
    const Block back{226, 300, 239, 399, 3150};   // the nearer person's other leg, a step back
    const Block beside{240, 300, 251, 399, 3400}; // a leg of the one further off, seen beside it
    const Block stray{400, 300, 419, 399, 3400};
    // Someone seen between a nearer person's legs, with a head of their own.
    const Block body{200, 100, 299, 249, 2500}, left{200, 250, 239, 399, 2500}, right{270, 250, 299, 399, 2500};
    const Block between{240, 250, 269, 399, 4000};
    // The same second person framed by a larger part further off, nearer on
    // the floor to that person's head, whose box holds the head too.
    const Block nearer{200, 100, 299, 199, 2500};
    const Block frameLeft{215, 240, 239, 399, 4400}, frameTop{240, 240, 269, 249, 4400},
        frameRight{270, 240, 294, 399, 4400};
    const std::vector<HeadCenter> two{head(224, 110, 3000), head(285, 110, 3400)};
    const struct Case {
        const char* name;
        std::vector<Block> blocks;
        std::vector<HeadCenter> heads;
        std::vector<Rect> boxes; // the pieces' image boxes, people first
    } cases[] = {
        {"a leg cut off from its body joins the person it touches",
         {a, hip, front, b, leg},
         two,
         {Rect(200, 100, 251, 399), Rect(260, 100, 309, 399)}},
        {"a leg seen beside the nearer person's and behind it stays with its own head",
         {a, hip, front, back, b, beside},
         two,
         {Rect(200, 100, 249, 399), Rect(240, 100, 309, 399)}},
        {"a part in a person's box that touches nobody stays a piece",
         {a, hip, front, b, behind},
         two,
         {Rect(200, 100, 249, 399), Rect(260, 100, 309, 399), Rect(228, 300, 236, 399)}},
        {"a part apart from everybody stays a piece",
         {a, hip, front, b, stray},
         two,
         {Rect(200, 100, 249, 399), Rect(260, 100, 309, 399), Rect(400, 300, 419, 399)}},
        {"a second person inside the other's box stays a person",
         {body, left, right, between},
         {head(250, 110, 2500), head(255, 260, 4000)},
         {Rect(200, 100, 299, 399), Rect(240, 250, 269, 399)}},
        {"a person is the part that holds the head, not a larger one around it",
         {nearer, between, frameLeft, frameTop, frameRight},
         {head(250, 110, 2500), head(255, 260, 4000)},
         {Rect(200, 100, 299, 199), Rect(240, 250, 269, 399), Rect(215, 240, 294, 399)}},
    };
    for (const Case& c : cases) {
        DepthObj obj;
        obj.timestamp = 5;
        int count = 0;
        for (const Block& k : c.blocks)
            for (int r = k.y0; r <= k.y1; ++r)
                for (int col = k.x0; col <= k.x1; ++col, ++count)
                    segmentation::addPixel(DepthPix(col, r, k.depth), obj);
        std::list<DepthObj> pieces;
        ASSERT_TRUE(headResegmentation::splitByHeads(kCal, c.heads, obj, pieces)) << c.name;
        ASSERT_EQ(pieces.size(), c.boxes.size()) << c.name;
        int total = 0;
        auto box = c.boxes.begin();
        for (const DepthObj& p : pieces) {
            EXPECT_EQ(p.bbox, *box++) << c.name;
            EXPECT_EQ(p.count, int(p.pixels.size())) << c.name;
            EXPECT_EQ(p.timestamp, 5u) << c.name;
            total += p.count;
        }
        EXPECT_EQ(total, count) << c.name << ": no pixel lost";
    }
    // The head further off without a body of its own: the leg beside and
    // behind the nearer person has no one else to join, so it joins them and
    // nothing is split.
    DepthObj alone;
    for (const Block& k : {a, hip, front, back, beside})
        for (int r = k.y0; r <= k.y1; ++r)
            for (int col = k.x0; col <= k.x1; ++col)
                segmentation::addPixel(DepthPix(col, r, k.depth), alone);
    std::list<DepthObj> pieces;
    EXPECT_FALSE(headResegmentation::splitByHeads(kCal, two, alone, pieces)) << pieces.size() << " pieces";
}

TEST(ObjectSplitting, HeadlessPieceBesideAWholeBodyJoinsIt)
{
    // Objects drawn as blocks of pixels at one depth each.
    using Block = PieceBlock;
    const Block body{101, 200, 60, 235, 379, 3000};   // 1.8 m tall at 3 m: full size
    const Block leg{102, 236, 300, 251, 379, 3350};    // the far leg, 350 mm behind the body
    const Block near{103, 252, 60, 287, 379, 3300};    // another whole body, beside the leg
    const Block farOff{102, 236, 300, 251, 379, 3600}; // 600 mm behind: nearer to nobody
    const Block seated{101, 200, 200, 235, 379, 3000}; // 1 m tall: not full size
    const PieceCase cases[] = {
        {"a headless piece beside a whole body joins it", {body, leg}, {}, {{101, 36 * 320 + 16 * 80}}},
        {"the same piece with a head is a second person", {body, leg}, {102}, {{101, 36 * 320}, {102, 16 * 80}}},
        {"a piece farther behind than the merging reaches stays", {body, farOff}, {}, {{101, 36 * 320}, {102, 16 * 80}}},
        {"beside a body that is not full size the merging decides", {seated, leg}, {}, {{101, 36 * 180}, {102, 16 * 80}}},
        {"between two bodies a piece joins the nearer in depth",
         {body, leg, near},
         {},
         {{101, 36 * 320}, {103, 36 * 320 + 16 * 80}}},
    };
    for (const PieceCase& c : cases)
        expectJoined(c, false, nullptr, c.left, c.name);
}

TEST(ObjectSplitting, HeadlessPieceJoinsTheBodyWhereTheyMeetInDepth)
{
    // Pixels of no block have no reading unless a block with identifier 0
    // gives them one.
    using Block = PieceBlock;
    const Block body{101, 200, 60, 235, 379, 3000, 0}; // 1.8 m tall at 3 m: full size
    // A leg stretched back in a stride, parted from the hip by a column
    // without readings: 250 mm behind the hip where they meet, its mean
    // 645 mm behind the body's.
    const Block leg{102, 237, 300, 252, 379, 3250, 10};
    const Block roomBetween{0, 236, 60, 236, 379, 5000, 0}; // the room seen between them
    const Block chair{102, 237, 250, 262, 379, 3700, 0};    // 700 mm behind the person
    const Block table{102, 237, 300, 560, 340, 3000, 0};    // 1.85 m long, at the person's depth
    const Block beside{102, 237, 60, 272, 379, 3000, 0};    // a second whole body
    // The same contact from a piece rising above the body's mid-height: more
    // than a leg (someone further off, seen beside the body).
    const Block aboveMidHeight{102, 237, 200, 252, 340, 3250, 10};
    const int bodyCount = 36 * 320, legCount = 16 * 80;
    // A level camera 0.8 m above the floor (camera y points down): the
    // body's lowest row stands on the floor.
    const std::vector<double> floor{0.0, 1.0, 0.0, -800.0};
    const PieceCase cases[] = {
        {"a leg meeting the hip across missing readings joins", {body, leg}, {}, {{101, bodyCount + legCount}}},
        {"with the room seen between them the leg stays", {body, roomBetween, leg}, {}, {{101, bodyCount}, {102, legCount}}},
        {"the same piece with a head is a second person", {body, leg}, {102}, {{101, bodyCount}, {102, legCount}}},
        {"a chair 700 mm behind the person stays", {body, chair}, {}, {{101, bodyCount}, {102, 26 * 130}}},
        {"a table beside the person is longer than one person", {body, table}, {}, {{101, bodyCount}, {102, 324 * 41}}},
        {"two whole bodies side by side stay apart", {body, beside}, {}, {{101, bodyCount}, {102, bodyCount}}},
        {"a piece rising above the body's mid-height stays apart", {body, aboveMidHeight}, {},
         {{101, bodyCount}, {102, 16 * 141}}},
    };
    for (const PieceCase& c : cases)
        for (const bool withDepth : {true, false}) {
            // Without the depth map and the floor only the merging's
            // closeness test is asked, and it finds the leg's mean depth too
            // far behind.
            const std::vector<std::pair<int, int>> apart{{101, bodyCount}, {102, legCount}};
            const auto& left = !withDepth && c.left.size() == 1 ? apart : c.left;
            expectJoined(c, withDepth, withDepth ? &floor : nullptr, left,
                         std::string(c.name) + (withDepth ? "" : ", without the depth map"));
        }
}

TEST(ObjectSplitting, ALegSeenBelowWhatHidesTheThighJoinsItsBody)
{
    // Pixels of no block have no reading unless a block with identifier 0
    // gives them one.
    using Block = PieceBlock;
    // A person 1.3 m tall walking behind a chair, seen by a level camera
    // 0.8 m above the floor: the upper body at 3 m (783 mm of image box at
    // its mean depth, under full size) and, below the seat in front, the
    // lower leg 100 mm behind it, 357 mm above the floor at its top.
    const Block body{101, 200, 153, 235, 290, 3000};
    const Block seat{0, 190, 291, 250, 314, 2600};
    const Block leg{102, 210, 315, 225, 379, 3100};
    const Block legFarBehind{102, 210, 315, 225, 379, 3600}; // beyond the merging's 500 mm
    const Block legBeside{102, 240, 315, 255, 379, 3100};    // beside the body's columns, not under them
    // Under a lower object (857 mm above the floor) the same piece, 446 mm
    // at its top, rises above that object's mid-height.
    const Block lowBody{101, 200, 230, 235, 290, 3000};
    const Block lowSeat{0, 190, 291, 250, 299, 2600};
    const Block pieceAboveMid{102, 210, 300, 225, 379, 3100};
    const int bodyCount = 36 * 138, legCount = 16 * 65;
    const std::vector<double> floor{0.0, 1.0, 0.0, -800.0};
    const PieceCase cases[] = {
        {"a leg below the seat joins the body above it", {body, seat, leg}, {}, {{101, bodyCount + legCount}}},
        {"the same leg with a head is a second person", {body, seat, leg}, {102}, {{101, bodyCount}, {102, legCount}}},
        {"a leg farther behind than the merging reaches stays", {body, seat, legFarBehind}, {},
         {{101, bodyCount}, {102, legCount}}},
        {"a piece beside the body's columns stays", {body, seat, legBeside}, {}, {{101, bodyCount}, {102, legCount}}},
        {"a piece above the mid-height of the object over it stays", {lowBody, lowSeat, pieceAboveMid}, {},
         {{101, 36 * 61}, {102, 16 * 80}}},
    };
    for (const PieceCase& c : cases)
        for (const bool withFloor : {true, false}) {
            // Without the floor nothing tells the leg from a body: only the
            // merging decides, and the body is not full size.
            const std::vector<std::pair<int, int>> apart{{101, bodyCount}, {102, legCount}};
            const auto& left = !withFloor && c.left.size() == 1 ? apart : c.left;
            expectJoined(c, true, withFloor ? &floor : nullptr, left,
                         std::string(c.name) + (withFloor ? "" : ", without the floor"));
        }
}

TEST(ObjectSplitting, OnePersonBehindAnotherCountsAsWide)
{
    // 40 x 40 pixels at 4 m (300 mm across); `far` of every 100 pixels
    // `behind` millimetres farther.
    auto object = [](int far, int behind) {
        TOMatrix<int> depth, labels;
        depth.init(640, 480, 0);
        labels.init(640, 480, 2);
        DepthObj o = square(101, 300, 100, 40, 4000, depth, labels);
        DepthObj drawn;
        drawn.worldBbox = o.worldBbox;
        int i = 0;
        for (const DepthPix& p : o.pixels)
            segmentation::addPixel(DepthPix(p.x, p.y, i++ % 100 < far ? 4000 + behind : 4000), drawn);
        return drawn;
    };
    EXPECT_LT(headResegmentation::floorExtent(object(0, 0)), headResegmentation::kMinWidth) << "one person";
    EXPECT_GE(headResegmentation::floorExtent(object(50, 800)), 800) << "a second person behind";
    EXPECT_LT(headResegmentation::floorExtent(object(2, 2000)), headResegmentation::kMinWidth) << "stray far pixels";
}

TEST(ObjectSplitting, HeadAndBodyOfOnePersonAreNotTwoPeople)
{
    // A camera 2.3 m up, a person walking away from it about 5 m off: the
    // head at (300, 60) is 4.9 m along the view; a point lower on the body
    // lies further along the view, so that it seems half a metre off "on
    // the floor".
    auto at = [](int col, int row, float x, float z) {
        HeadCenter h;
        h.pos = Pos(col, row);
        h.pos3D = Geometry::Pos3D(x, float((row - 240) * int(z) / 525), z);
        h.score = 1;
        return h;
    };
    DepthObj object;
    object.bbox = Rect(270, 40, 340, 260);
    auto previous = [&object](HeadCenter where, bool withHead) {
        DepthObj p;
        p.isPerson = true;
        p.bbox = object.bbox;
        p.meanX = float(where.pos.x);
        p.meanY = float(where.pos.y);
        p.pos3D = where.pos3D;
        if (withHead)
            p.headCenter = where;
        return p;
    };
    const HeadCenter head = at(300, 60, -190, 4900);
    const struct Case {
        const char* name;
        HeadCenter other;
        bool twoPeople;
    } cases[] = {
        {"the body's centre under the head", at(300, 150, -190, 5400), false},
        {"a point on the body a little aside", at(310, 146, -90, 5360), false},
        {"a head further off, higher in the image (one behind the other)", at(300, 40, -190, 5600), true},
        {"a person beside, across the view", at(335, 70, 290, 5000), true},
        {"beside and lower, across the view", at(335, 150, 290, 5400), true},
        {"a head close by on the floor", at(302, 62, -150, 5000), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(headResegmentation::isNewPerson(c.other, {head}), c.twoPeople) << c.name;
        EXPECT_EQ(headResegmentation::isNewPerson(head, {c.other}), c.twoPeople) << c.name << ", either way";
        std::vector<HeadCenter> heads{head};
        headResegmentation::addPreviousPeople(object, {previous(c.other, true)}, heads);
        EXPECT_EQ(heads.size(), c.twoPeople ? 2u : 1u) << c.name << ", a previous head";
        heads = {head};
        headResegmentation::addPreviousPeople(object, {previous(c.other, false)}, heads);
        EXPECT_EQ(heads.size(), headResegmentation::isApart(c.other, {head}) ? 2u : 1u)
            << c.name << ", a previous centre: apart on the floor only";
    }
    DepthObj elsewhere = previous(at(300, 150, -190, 5400), true);
    elsewhere.bbox = Rect(290, 120, 320, 250);
    std::vector<HeadCenter> beside{head};
    headResegmentation::addPreviousPeople(object, {elsewhere}, beside);
    EXPECT_EQ(beside.size(), 2u) << "a previous person whose box did not hold this head is someone else";
    std::vector<HeadCenter> none;
    headResegmentation::addPreviousPeople(object, {previous(at(400, 150, 1000, 5400), false)}, none);
    EXPECT_TRUE(none.empty()) << "outside the object's box";
    headResegmentation::addPreviousPeople(object, {previous(at(300, 150, -190, 5400), false)}, none);
    EXPECT_EQ(none.size(), 1u) << "without a head the centre stands for the person";
}

namespace {

// People as boxes standing on the floor (a body and a head on top), seen by
// a camera `camHeight` millimetres up looking `tilt` degrees down: each
// pixel of a 640 x 480 frame reads the nearest box its ray meets. World
// millimetres: x across the view, y along it on the floor, z up; the camera
// stands over the origin.
struct Standing
{
    double x, y, height;
    double breadth = 450; // across the shoulders
};

struct RoomView
{
    double camHeight, tilt;
    DepthObj obj;
    std::vector<int> who = std::vector<int>(640 * 480, -1); // per image position, the person it shows
    std::vector<HeadCenter> heads;

    RoomView(double height, double tiltDegrees, const std::vector<Standing>& people)
        : camHeight(height), tilt(tiltDegrees * std::acos(-1.0) / 180.0)
    {
        const double s = std::sin(tilt), c = std::cos(tilt);
        // The camera's axes in the world: x to the right, y down the image,
        // z along the view.
        const double ax[3] = {1, 0, 0}, ay[3] = {0, -s, -c}, az[3] = {0, c, -s};
        struct Box
        {
            double lo[3], hi[3];
            int person;
        };
        std::vector<Box> boxes;
        for (std::size_t i = 0; i < people.size(); ++i) {
            const Standing& p = people[i];
            boxes.push_back(
                {{p.x - p.breadth / 2, p.y - 125, 0}, {p.x + p.breadth / 2, p.y + 125, p.height - 250}, int(i)});
            boxes.push_back({{p.x - 100, p.y - 100, p.height - 250}, {p.x + 100, p.y + 100, p.height}, int(i)});
            // The head's top, where the head search places it.
            const double w[3] = {p.x, p.y, p.height - camHeight};
            HeadCenter h;
            h.pos3D = Geometry::Pos3D(float(w[0] * ax[0] + w[1] * ax[1] + w[2] * ax[2]),
                                      float(w[0] * ay[0] + w[1] * ay[1] + w[2] * ay[2]),
                                      float(w[0] * az[0] + w[1] * az[1] + w[2] * az[2]));
            h.pos = Pos(int(kCal.cx + kCal.fx * h.pos3D.x / h.pos3D.z), int(kCal.cy + kCal.fy * h.pos3D.y / h.pos3D.z));
            h.score = 1;
            heads.push_back(h);
        }
        for (int r = 0; r < 480; ++r)
            for (int col = 0; col < 640; ++col) {
                const double dc[3] = {(col - kCal.cx) / kCal.fx, (r - kCal.cy) / kCal.fy, 1.0};
                double d[3];
                for (int k = 0; k < 3; ++k)
                    d[k] = dc[0] * ax[k] + dc[1] * ay[k] + dc[2] * az[k];
                const double o[3] = {0, 0, camHeight};
                double nearest = 1e9;
                int hit = -1;
                for (const Box& b : boxes) {
                    double t0 = 0, t1 = 1e9;
                    for (int k = 0; k < 3 && t0 <= t1; ++k) {
                        if (std::fabs(d[k]) < 1e-12) {
                            if (o[k] < b.lo[k] || o[k] > b.hi[k])
                                t1 = -1;
                            continue;
                        }
                        const double ta = (b.lo[k] - o[k]) / d[k], tb = (b.hi[k] - o[k]) / d[k];
                        t0 = std::max(t0, std::min(ta, tb));
                        t1 = std::min(t1, std::max(ta, tb));
                    }
                    if (t0 <= t1 && t0 < nearest) {
                        nearest = t0;
                        hit = b.person;
                    }
                }
                if (hit < 0)
                    continue;
                // The ray's parameter is the depth: its step along the view is 1.
                segmentation::addPixel(DepthPix(col, r, int(std::lround(nearest))), obj);
                who[std::size_t(col + 640 * r)] = hit;
            }
        segmentation::update3dPosCentroid(kCal, obj);
        std::list<DepthObj> one{obj};
        segmentation::computeWorldBBox(kCal, one);
        obj = one.front();
    }

    // a x + b y + c z + d = 0 in camera millimetres.
    std::vector<double> floor() const { return {0.0, -std::cos(tilt), -std::sin(tilt), camHeight}; }
};

} // namespace

TEST(ObjectSplitting, APairIsWideWhateverItsAngleToTheView)
{
    // Two people 0.5 m apart, centre to centre, 3.5 m off: their line
    // across the view, nearly along it, or along it (one behind the other).
    const struct Case {
        const char* name;
        double tilt;
        std::vector<Standing> people;
    } pairs[] = {
        {"side by side across the view", 25, {{-250, 3500, 1750}, {250, 3500, 1650}}},
        {"nearly one behind the other, a level camera", 5, {{-65, 3258, 1750}, {65, 3742, 1650}}},
        {"one behind the other, a camera looking down", 40, {{0, 3250, 1750}, {0, 3750, 1650}}},
    };
    for (const Case& c : pairs) {
        const RoomView view(2500, c.tilt, c.people);
        EXPECT_TRUE(headResegmentation::isWide(kCal, view.floor(), view.obj))
            << c.name << ": across " << headResegmentation::floorExtent(view.obj) << ", on the floor "
            << headResegmentation::planeExtent(kCal, view.floor(), view.obj);
    }
    // On the floor one person is narrow whatever the camera's tilt (the
    // depth spread of one seen from above is not: floorExtent).
    for (const double tilt : {5.0, 25.0, 45.0}) {
        const RoomView one(2500, tilt, {{0, 3000, 1750}});
        EXPECT_LT(headResegmentation::planeExtent(kCal, one.floor(), one.obj), headResegmentation::kMinWidth) << tilt;
        EXPECT_GT(headResegmentation::planeExtent(kCal, one.floor(), one.obj), 300) << tilt;
    }
    const RoomView pair(2500, 25, pairs[0].people);
    EXPECT_EQ(headResegmentation::planeExtent(kCal, {}, pair.obj), 0) << "without a floor plane";
}

TEST(ObjectSplitting, EachPixelGoesToTheHeadAboveItOnTheFloor)
{
    // Seen from above, a body's lower part lies further along the view than
    // its head, towards a person standing behind and aside.
    const struct Case {
        const char* name;
        double tilt;
        std::vector<Standing> people;
    } cases[] = {
        {"one behind the other, half aside", 35, {{0, 3000, 1750}, {250, 3433, 1650}}},
        {"the taller behind", 35, {{0, 3000, 1600}, {300, 3400, 1850}}},
        {"side by side across the view", 25, {{-250, 3000, 1750}, {250, 3000, 1650}}},
    };
    for (const Case& c : cases) {
        const RoomView view(2500, c.tilt, c.people);
        std::list<DepthObj> pieces;
        ASSERT_TRUE(headResegmentation::splitByHeads(kCal, view.heads, view.obj, pieces, view.floor())) << c.name;
        ASSERT_GE(pieces.size(), 2u) << c.name;
        std::vector<int> shown(c.people.size(), 0);
        for (int w : view.who)
            if (w >= 0)
                ++shown[std::size_t(w)];
        auto piece = pieces.begin();
        for (std::size_t i = 0; i < c.people.size(); ++i, ++piece) {
            int own = 0, other = 0;
            for (const DepthPix& p : piece->pixels)
                ++(view.who[std::size_t(p.x + 640 * p.y)] == int(i) ? own : other);
            EXPECT_EQ(other, 0) << c.name << ": person " << i << "'s piece holds no one else";
            EXPECT_EQ(own, shown[i]) << c.name << ": person " << i << "'s piece holds all of them";
        }
    }
}

TEST(ObjectSplitting, HeadsAreApartByTheirDistanceOnTheFloor)
{
    // A camera looking down foreshortens the distance along the view: two
    // heads 400 mm apart one behind the other are 283 mm apart in camera z
    // under a 45 degree tilt.
    const struct Case {
        const char* name;
        double tilt;
        std::vector<Standing> people;
        bool apart;
    } cases[] = {
        {"one behind the other, 400 mm", 45, {{0, 3000, 1750}, {0, 3400, 1750}}, true},
        {"a shorter one behind, 400 mm", 45, {{0, 3000, 1750}, {0, 3400, 1450}}, true},
        {"side by side, 400 mm", 45, {{-200, 3000, 1750}, {200, 3000, 1650}}, true},
        {"one behind the other, 250 mm", 45, {{0, 3000, 1750}, {0, 3250, 1450}}, false},
        {"one behind the other, 400 mm, a level camera", 0, {{0, 3000, 1750}, {0, 3400, 1750}}, true},
    };
    for (const Case& c : cases) {
        const RoomView view(2500, c.tilt, c.people);
        EXPECT_EQ(headResegmentation::isApart(view.heads[1], {view.heads[0]}, view.floor()), c.apart) << c.name;
        EXPECT_EQ(headResegmentation::isNewPerson(view.heads[1], {view.heads[0]}, view.floor()), c.apart) << c.name;
    }
}

TEST(ObjectSplitting, AHeadBetweenTwoHeldPeopleGivesWayToThem)
{
    // Two people 5 m off, one 500 mm behind the other and half aside, split
    // last frame (the tops of their pieces are held). A head point placed on
    // the neck of the one behind, at a depth mixed from both, lies within
    // kMinHeadDistance of each of them on the floor.
    const RoomView view(2500, 20, {{0, 5500, 1650}, {250, 5000, 1620}});
    const double t = 20 * std::acos(-1.0) / 180.0, s = std::sin(t), c = std::cos(t);
    auto at = [&](double x, double y, double z) {
        HeadCenter h;
        h.pos3D = Geometry::Pos3D(float(x), float(-s * y - c * (z - 2500)), float(c * y - s * (z - 2500)));
        h.pos = Pos(int(kCal.cx + kCal.fx * h.pos3D.x / h.pos3D.z), int(kCal.cy + kCal.fy * h.pos3D.y / h.pos3D.z));
        h.score = 1;
        return h;
    };
    const std::vector<HeadCenter>& held = view.heads;
    ASSERT_TRUE(headResegmentation::holdsSplit(kCal, view.floor(), view.obj, held));
    const HeadCenter between = at(125, 5250, 1400);
    for (const HeadCenter& h : held)
        ASSERT_FALSE(headResegmentation::isNewPerson(h, {between}, view.floor()));

    std::vector<HeadCenter> heads{between};
    headResegmentation::addHeldHeads(kCal, view.obj, held, heads, view.floor());
    ASSERT_EQ(heads.size(), 2u) << "the two people, not the head between them";
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(heads[i].pos.x, held[i].pos.x);
        EXPECT_EQ(heads[i].pos.y, held[i].pos.y);
    }
    std::list<DepthObj> pieces;
    EXPECT_TRUE(headResegmentation::splitByHeads(kCal, heads, view.obj, pieces, view.floor()));

    // A head on one of them stays, and the other is added beside it.
    for (std::size_t k = 0; k < 2; ++k) {
        std::vector<HeadCenter> own{held[k]};
        own[0].pos3D.z += 40;
        headResegmentation::addHeldHeads(kCal, view.obj, held, own, view.floor());
        ASSERT_EQ(own.size(), 2u) << k;
        EXPECT_EQ(own[0].pos3D.z, held[k].pos3D.z + 40) << k;
        EXPECT_EQ(own[1].pos.y, held[1 - k].pos.y) << k;
    }
    // One person held: a head beside it stays, whatever it is.
    std::vector<HeadCenter> one{between};
    headResegmentation::addHeldHeads(kCal, view.obj, {held[0]}, one, view.floor());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].pos.y, between.pos.y);
}

TEST(ObjectSplitting, AFarPersonInFragmentsIsJoinedBeforeItsSizeIsJudged)
{
    // 5.5 m off, half hidden behind someone 5 m off: the head and the
    // shoulder of the one behind are fragments each smaller than a piece may
    // be (no readings at the neck between them). The nearer one's edge
    // column reads depths mixed from both. A fragment far from both people
    // stays too small to be a piece.
    DepthObj obj;
    const auto fill = [&obj](int x0, int x1, int y0, int y1, int depth) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                segmentation::addPixel(DepthPix(x, y, depth), obj);
    };
    fill(301, 340, 165, 330, 5000); // the nearer person
    fill(300, 300, 170, 199, 5220); // their edge, mixed
    fill(270, 299, 170, 181, 5500); // the head behind
    fill(270, 299, 186, 199, 5500); // the shoulder behind
    fill(250, 253, 300, 304, 5500); // a stray fragment
    segmentation::update3dPosCentroid(kCal, obj);
    std::list<DepthObj> one{obj};
    segmentation::computeWorldBBox(kCal, one);
    obj = one.front();
    const auto head = [](int x, int y, int depth) {
        HeadCenter h;
        h.pos = Pos(x, y);
        h.pos3D = Geometry::Pos3D(float(depth * (x - kCal.cx) / kCal.fx), float(depth * (y - kCal.cy) / kCal.fy),
                                  float(depth));
        h.score = 1;
        return h;
    };
    const std::vector<HeadCenter> heads{head(320, 170, 5000), head(278, 175, 5500)};

    DepthPixList behind;
    for (const DepthPix& p : obj.pixels)
        if (p.depth == 5500 && p.y < 250)
            behind.push_back(p);
    std::list<DepthObj> fragments;
    resegmentation::extractAllObjs(kCal, behind, fragments);
    ASSERT_EQ(fragments.size(), 2u);
    for (const DepthObj& f : fragments)
        ASSERT_TRUE(resegmentation::isSmallObj(kCal, f)) << f.count;

    std::list<DepthObj> pieces;
    ASSERT_TRUE(headResegmentation::splitByHeads(kCal, heads, obj, pieces));
    ASSERT_EQ(pieces.size(), 2u) << "the stray fragment is no piece";
    const DepthObj& back = pieces.back();
    EXPECT_EQ(back.count, 30 * 12 + 30 * 14) << "head and shoulder";
    EXPECT_EQ(back.bbox.yTop, 170);
    EXPECT_EQ(back.bbox.yBottom, 199);
    EXPECT_EQ(pieces.front().count, 40 * 166 + 30);
}

TEST(ObjectSplitting, AHeadCandidateTakesTheDepthOfItsObjectAroundIt)
{
    // A camera 2.5 m up looking down at people 4 m off. The head search reads
    // its candidates' depth at one pixel of the depth map: on the outline of
    // a head that may be a reading mixed with the room behind it, here 300 mm
    // beyond the head, while a second candidate sits on the chest in front.
    const auto reading = [](const RoomView& view, Pos at) {
        for (const DepthPix& p : view.obj.pixels)
            if (p.x == at.x && p.y == at.y)
                return p.depth;
        return 0;
    };
    const auto candidate = [](Pos at, int depth) {
        HeadCenter c;
        c.pos = at;
        c.pos3D = Geometry::Pos3D(float(depth * (at.x - kCal.cx) / kCal.fx), float(depth * (at.y - kCal.cy) / kCal.fy),
                                  float(depth));
        return c;
    };
    const RoomView one(2500, 27, {{0, 4000, 1780}});
    const Pos top(one.heads[0].pos.x, one.heads[0].pos.y + 3), chest(top.x - 22, top.y + 45);
    ASSERT_GT(reading(one, top), 0);
    ASSERT_GT(reading(one, chest), 0);
    ASSERT_EQ(one.who[std::size_t(chest.x + 640 * chest.y)], 0);
    const HeadCenter mixed = candidate(top, reading(one, top) + 300), onChest = candidate(chest, reading(one, chest));
    ASSERT_TRUE(headResegmentation::isApart(onChest, {mixed}, one.floor()))
        << "as read, the two points of one person measure as far apart as two people";
    const HeadCenter placed = headResegmentation::atOwnDepth(kCal, one.obj, mixed);
    EXPECT_NEAR(placed.pos3D.z, reading(one, top), 60);
    EXPECT_EQ(placed.pos.x, mixed.pos.x);
    EXPECT_EQ(placed.pos.y, mixed.pos.y);
    EXPECT_FALSE(headResegmentation::isApart(headResegmentation::atOwnDepth(kCal, one.obj, onChest), {placed},
                                             one.floor()));

    // Two people's heads stay apart, each at its own depth, also the nearer
    // and shorter one seen against the other's body.
    const struct Case {
        const char* name;
        std::vector<Standing> people;
    } pairs[] = {
        {"side by side", {{-250, 4000, 1750}, {250, 4000, 1650}}},
        {"a shorter one in front, half aside", {{0, 4000, 1850}, {150, 3550, 1500}}},
    };
    for (const Case& c : pairs) {
        const RoomView view(2500, 27, c.people);
        std::vector<HeadCenter> heads;
        for (const HeadCenter& h : view.heads) {
            const Pos at(h.pos.x, h.pos.y + 3);
            ASSERT_GT(reading(view, at), 0) << c.name;
            heads.push_back(headResegmentation::atOwnDepth(kCal, view.obj, candidate(at, reading(view, at))));
        }
        EXPECT_TRUE(headResegmentation::isApart(heads[1], {heads[0]}, view.floor())) << c.name;
    }

    // No pixel of the object near the candidate: it stays as read.
    const HeadCenter away = candidate(Pos(20, 20), 3000);
    EXPECT_EQ(headResegmentation::atOwnDepth(kCal, one.obj, away).pos3D.z, 3000.f);
}

TEST(ObjectSplitting, ASeatedPersonsCentreIsNoSecondPerson)
{
    // A camera 2.5 m up looking 30 degrees down; world millimetres as in
    // RoomView. Seated and facing the camera, a person's centre (thighs,
    // knees and trunk) lies about 400 mm ahead of the head on the floor and
    // 700 mm below it: straight below it in the image, at the head's depth.
    const double t = 30 * std::acos(-1.0) / 180.0, s = std::sin(t), c = std::cos(t);
    const std::vector<double> floor{0.0, -c, -s, 2500.0};
    auto at = [&](double x, double y, double z) {
        HeadCenter h;
        h.pos3D = Geometry::Pos3D(float(x), float(-s * y - c * (z - 2500)), float(c * y - s * (z - 2500)));
        h.pos = Pos(int(kCal.cx + kCal.fx * h.pos3D.x / h.pos3D.z), int(kCal.cy + kCal.fy * h.pos3D.y / h.pos3D.z));
        return h;
    };
    HeadCenter head = at(0, 3000, 1250);
    head.score = 1;
    DepthObj object;
    object.bbox = Rect(head.pos.x - 120, head.pos.y - 10, head.pos.x + 120, head.pos.y + 200);
    const struct Case {
        const char* name;
        HeadCenter centre;
        bool secondPerson;
    } cases[] = {
        {"the seated person's own centre", at(0, 2597, 552), false},
        {"someone beside, 500 mm across", at(500, 3000, 900), true},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(headResegmentation::isApart(k.centre, {head}, floor)) << k.name << ": apart on the floor";
        DepthObj p;
        p.isPerson = true;
        p.bbox = object.bbox;
        p.meanX = float(k.centre.pos.x);
        p.meanY = float(k.centre.pos.y);
        p.pos3D = k.centre.pos3D;
        std::vector<HeadCenter> heads{head};
        headResegmentation::addPreviousPeople(object, {p}, heads, floor);
        EXPECT_EQ(heads.size(), k.secondPerson ? 2u : 1u) << k.name;
    }
}

TEST(ObjectSplitting, AHeadJustAboveItsBodyStillHasItsPiece)
{
    // A held head is the top of last frame's outline: the person may show a
    // pixel or two lower now. The taller one stands behind, 400 mm back, so
    // that the bodies meet across a depth step the segmentation does not
    // part; a piece of the back person without their head would join the
    // front one and the split would fail.
    const RoomView view(2500, 35, {{0, 3000, 1600}, {100, 3400, 1850}});
    int top = 480;
    for (const DepthPix& p : view.obj.pixels)
        if (view.who[std::size_t(p.x + 640 * p.y)] == 1)
            top = std::min(top, int(p.y));
    const long reach = long(float(headResegmentation::kHeadRadius) * kCal.fy / view.heads[1].pos3D.z);
    std::vector<int> shown(2, 0);
    for (int w : view.who)
        if (w >= 0)
            ++shown[std::size_t(w)];
    for (const int above : {0, 2, int(reach)}) {
        std::vector<HeadCenter> heads = view.heads;
        heads[1].pos.y = top - above;
        std::list<DepthObj> pieces;
        ASSERT_TRUE(headResegmentation::splitByHeads(kCal, heads, view.obj, pieces, view.floor()))
            << above << " pixels above the top";
        ASSERT_EQ(pieces.size(), 2u) << above;
        auto piece = pieces.begin();
        for (int i = 0; i < 2; ++i, ++piece) {
            int own = 0, other = 0;
            for (const DepthPix& p : piece->pixels)
                ++(view.who[std::size_t(p.x + 640 * p.y)] == i ? own : other);
            EXPECT_EQ(other, 0) << above << " pixels above: person " << i;
            EXPECT_EQ(own, shown[std::size_t(i)]) << above << " pixels above: person " << i;
        }
    }
}

TEST(ObjectSplitting, ALegUnderItsHeadOnTheFloorJoinsItsBody)
{
    // A camera 2.5 m up looking 40 degrees down sees the person behind as
    // two pieces: head and shoulders above 1.1 m, and one leg below 0.6 m
    // (the thigh hidden by the person in front). Seen from above the leg
    // lies far further along the view than the head and shoulders, though
    // it stands under them on the floor.
    // Labels: 101 the head and shoulders of the person at 2.6 m, 102 one leg
    // (left half, below 0.6 m) of whoever `legOf` names, 103 the person in
    // front, whole, with a head.
    const auto draw = [](const RoomView& view, int legOf, TOMatrix<int>& labels, TOMatrix<int>& depth,
                         std::list<DepthObj>& objs, std::vector<std::pair<int, int>>& counts) {
        labels.init(640, 480, 2);
        depth.init(640, 480, 0);
        const std::vector<double> floor = view.floor();
        std::map<int, DepthObj> byLabel;
        for (const DepthPix& p : view.obj.pixels) {
            const int who = view.who[std::size_t(p.x + 640 * p.y)];
            const double z = p.depth, x = (p.x - kCal.cx) * z / kCal.fx, y = (p.y - kCal.cy) * z / kCal.fy;
            const double height = floor[0] * x + floor[1] * y + floor[2] * z + floor[3];
            int label = 0;
            if (who == 0)
                label = 103;
            else if (who == 1 && height > 1100)
                label = 101;
            else if (who == legOf && height < 600 && x < view.heads[std::size_t(who)].pos3D.x)
                label = 102;
            if (label == 0)
                continue;
            DepthObj& o = byLabel[label];
            o.curObjId = label;
            segmentation::addPixel(p, o);
            labels.set(p.x, p.y, label);
            depth.set(p.x, p.y, p.depth);
        }
        objs.clear();
        counts.clear();
        for (auto& [label, o] : byLabel) {
            segmentation::update3dPosCentroid(kCal, o);
            objs.push_back(o);
            counts.emplace_back(label, o.count);
        }
        segmentation::computeWorldBBox(kCal, objs);
    };
    // The person in front stands 900 mm to the left, or 500 mm, where the
    // merging pairs their body with the leg and their mean depth lies nearer
    // to the leg's than that of the head and shoulders.
    const struct Case {
        const char* name;
        double frontX;
        int legOf;
        std::vector<int> withHead;
        bool joins;
    } cases[] = {
        {"the leg under the head joins its head and shoulders", -900, 1, {103}, true},
        {"the same leg with a head is a second person", -900, 1, {102, 103}, false},
        {"the leg of someone 700 mm further back and aside stays", -900, 2, {103}, false},
        {"the leg beside the person in front still joins its own head", -500, 1, {103}, true},
    };
    for (const Case& c : cases) {
        const RoomView view(2500, 40, {{c.frontX, 2300, 1700}, {0, 2600, 1800}, {400, 3300, 1750}});
        const std::vector<double> floor = view.floor();
        TOMatrix<int> labels, depth;
        std::list<DepthObj> objs;
        std::vector<std::pair<int, int>> counts;
        draw(view, c.legOf, labels, depth, objs, counts);
        ASSERT_EQ(objs.size(), 3u) << c.name;
        const DepthObj& body = objs.front();
        const DepthObj& leg = *std::next(objs.begin());
        ASSERT_FALSE(merging::areMeanDepthsClose(body, leg)) << c.name << ": the mean depths lie far apart";
        const auto hasHead = [&c](const DepthObj& o) {
            return std::find(c.withHead.begin(), c.withHead.end(), o.curObjId) != c.withHead.end();
        };
        headResegmentation::joinHeadlessPieces(kCal, hasHead, labels, objs, &depth, &floor);
        if (c.joins)
            expectObjectsLeft(objs, labels, {{101, counts[0].second + counts[1].second}, counts[2]}, c.name);
        else
            expectObjectsLeft(objs, labels, counts, c.name);
    }
}
