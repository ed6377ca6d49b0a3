// The object helpers of the detection's stages that the per-frame chain
// does not call: pixel-list figures, shared-border and total-size tests of
// merging, head tracking scores, the start of a fall and the collision
// probes, the older flat-noise and ghost-border tests, the edge splitter,
// the simple head features, the background model's halves and the head
// model reader, on small drawn maps.

#include "Correspondence.h"
#include "DepthSegmentation.h"
#include "DistanceHeadFeatureExtractor.h"
#include "GhostRemoval.h"
#include "HeadFeatureModels.h"
#include "HeadTemplateFile.h"
#include "Motion.h"
#include "MultiThreadDepthBgSub.h"
#include "ObjectMerging.h"
#include "Resegmentation.h"
#include "SimpleHeadFeatureExtractor.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include <unistd.h>

namespace {

const CalibrationParameter kCal; // fx 594.2, fy 591.0, cx 339.3, cy 242.7

using Background = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

// A block of pixels at `depth`, written into the maps (when given) and made
// an object with its box in millimetres and its centroid.
DepthObj block(int id, int x0, int y0, int x1, int y1, int depth, TOMatrix<int>* depthMap = nullptr,
               TOMatrix<int>* labels = nullptr)
{
    DepthObj o;
    o.curObjId = id;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            segmentation::addPixel(DepthPix(x, y, depth), o);
            if (depthMap)
                depthMap->set(x, y, depth);
            if (labels)
                labels->set(x, y, id);
        }
    std::list<DepthObj> one{o};
    segmentation::computeWorldBBox(kCal, one);
    segmentation::update3dPosCentroid(kCal, one.front());
    return one.front();
}

// A background model that learnt `depth` (its messages kept off the output).
void learn(Background& bg, const TOMatrix<int>& depth)
{
    std::streambuf* old = std::cout.rdbuf();
    std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    bg.initBackground(depth);
    std::cout.rdbuf(old);
}

TOMatrix<int> filled(int w, int h, int value)
{
    TOMatrix<int> m;
    m.init(w, h, value);
    return m;
}

} // namespace

// ------------------------------------------------------------------ segmentation

TEST(SegmentationHelpers, FiguresOfAPixelListAndItsSymmetricCore)
{
    // A 5 x 5 block at 1000 mm and one stray pixel at (30, 12), 4000 mm.
    DepthPixList pixels;
    for (int y = 10; y <= 14; ++y)
        for (int x = 10; x <= 14; ++x)
            pixels.emplace_back(x, y, 1000);
    pixels.emplace_back(30, 12, 4000);
    int meanDepth = 0, count = 0, meanX = 0, meanY = 0;
    double total = 0;
    Rect box;
    segmentation::computeInitialObjInfo(pixels, meanDepth, total, count, meanX, meanY, box);
    EXPECT_EQ(count, 26);
    EXPECT_DOUBLE_EQ(total, 29000);
    EXPECT_EQ(meanDepth, 1115);
    EXPECT_EQ(meanX, 12);
    EXPECT_EQ(meanY, 12);
    EXPECT_EQ(box, Rect(10, 10, 30, 14));
    // The box made symmetric around (12, 12) drops the stray pixel.
    segmentation::computeObjInfo(pixels, meanDepth, total, count, meanX, meanY, box);
    EXPECT_EQ(pixels.size(), 25u);
    EXPECT_EQ(count, 25);
    EXPECT_EQ(meanDepth, 1000);
    EXPECT_EQ(box, Rect(10, 10, 14, 14));
    segmentation::computeMeanDepth(pixels, meanDepth);
    EXPECT_EQ(meanDepth, 1000);
    segmentation::computeMeanDepth({}, meanDepth);
    EXPECT_EQ(meanDepth, 0);
    segmentation::computeInitialObjInfo({}, meanDepth, total, count, meanX, meanY, box);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(box, Rect(-1, -1, -1, -1));

    Rect r(0, 2, 20, 6);
    segmentation::adjustRect(5, 5, r);
    EXPECT_EQ(r, Rect(0, 4, 10, 6));

    // Boxes in millimetres at most 100 wide or 500 high go.
    std::list<DepthObj> objs(3);
    auto it = objs.begin();
    (it++)->worldBbox = Rect(0, 0, 100, 600);
    (it++)->worldBbox = Rect(0, 0, 101, 501);
    it->worldBbox = Rect(0, 0, 300, 500);
    segmentation::eliminateSmallObj(100, 500, objs);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().worldBbox.xBottom, 101);

    // 200 mm at 2000 mm are 59 rows.
    struct Case
    {
        int depth, count;
        bool small;
    };
    for (const Case& k : {Case{2000, 58, true}, Case{2000, 59, false}, Case{4000, 29, false}, Case{0, 1000, true}})
        EXPECT_EQ(segmentation::isSmallRegion(kCal, k.depth, k.count), k.small) << k.depth << " " << k.count;
    DepthObj a, b;
    a.count = 3;
    b.count = 4;
    EXPECT_TRUE(segmentation::compareSize(a, b));
    EXPECT_FALSE(segmentation::compareSize(b, a));

    std::vector<std::vector<cv::Point>> contours(3);
    contours[0].resize(3);
    contours[1].resize(5);
    contours[2].resize(5);
    EXPECT_EQ(segmentation::findLongestContour(contours), &contours[1]);
    EXPECT_EQ(segmentation::findLongestContour({}), nullptr);
}

// ---------------------------------------------------------------------- merging

TEST(MergingHelpers, SharedBorderAndTotalSize)
{
    // Two 10 x 30 blocks side by side; 34 of the left one's contour points
    // have the right one 3 pixels across (its right column and two points on
    // each of its top and bottom rows).
    struct Case
    {
        int depthStep;   // of the right block
        int mmPerPixel;  // of the left block's boxes
        bool close;
    };
    for (const Case& k : {Case{0, 7, true}, Case{199, 7, true}, Case{200, 7, false}, Case{0, 5, false}}) {
        TOMatrix<int> depth = filled(60, 50, 0), labels = filled(60, 50, 2);
        DepthObj a = block(101, 10, 10, 19, 39, 2000, &depth, &labels);
        DepthObj b = block(102, 20, 10, 29, 39, 2000 + k.depthStep, &depth, &labels);
        segmentation::constructBorder(a);
        segmentation::constructBorder(b);
        a.worldBbox = Rect(0, 0, 9 * k.mmPerPixel, 29 * k.mmPerPixel);
        int count = 0;
        merging::computeCloseBorderPixelCount(labels, depth, a, b, count);
        EXPECT_EQ(count, k.depthStep < 200 ? 34 : 0) << k.depthStep;
        EXPECT_EQ(merging::isCloseBorder(labels, depth, a, b), k.close) << k.depthStep << " " << k.mmPerPixel;
    }
    // Standard areas (pixel counts at 3000 mm) above 15000 together.
    DepthObj a, b;
    a.pos3D.z = b.pos3D.z = 3000;
    a.worldBbox = b.worldBbox = Rect(0, 0, 500, 900);
    a.count = 8000;
    for (int n : {7000, 7001}) {
        b.count = n;
        EXPECT_EQ(merging::isTooBigTotalArea(a, b), n > 7000) << n;
        EXPECT_EQ(merging::isTotalTooBig(a, b), n > 7000) << n;
    }
    b.count = 100;
    b.worldBbox = Rect(0, 1000, 500, 2200); // together 2200 mm high
    EXPECT_TRUE(merging::isTotalTooBig(a, b));
}

// ------------------------------------------------------------- head tracking scores

TEST(HeadTracking, SizeAndPositionScoresAndThePredictedHead)
{
    struct Size
    {
        float a, b, score;
    };
    for (const Size& k : {Size{100, 100, 0.4f}, Size{100, 105, 0.2f}, Size{100, 110, 0.00004f},
                          Size{100, 111, 0.00004f}, Size{0, 50, 0.00004f}}) {
        HeadCenter a, b;
        a.radius = k.a;
        b.radius = k.b;
        float s = -1;
        Correspondence::computeSizeScore(a, b, s);
        EXPECT_NEAR(s, k.score, 1e-6) << k.a << " " << k.b;
    }
    struct Position
    {
        Geometry::Pos3D offset;
        float score;
    };
    for (const Position& k : {Position{{0, 0, 0}, 0.5f}, Position{{500, 0, 0}, (0.5f + 2) / 6},
                              Position{{0, -1001, 2000}, (1 + 0.0001f * 2) / 6}}) {
        HeadCenter h;
        h.pos3D = Geometry::Pos3D(10, 20, 2000);
        const Geometry::Pos3D predicted(10 + k.offset.x, 20 + k.offset.y, 2000 + k.offset.z);
        float s = -1;
        Correspondence::computePositionScore(kCal, TOMatrix<int>(), DepthObj(), predicted, h, s);
        EXPECT_NEAR(s, k.score, 1e-6) << k.offset.x << " " << k.offset.y << " " << k.offset.z;
    }
    DepthObj obj;
    obj.timestamp = 1000;
    obj.headCenter.pos3D = Geometry::Pos3D(0, -500, 2000);
    obj.headMotion.speed = Geometry::Pos3D(100, -50, 0);
    Geometry::Pos3D p;
    Correspondence::computePredictedHeadPosition(obj, 1500, p);
    EXPECT_EQ(p, Geometry::Pos3D(50, -525, 2000));
    Correspondence::computePredictedHeadPosition(obj, 500, p); // a time before the object's
    EXPECT_EQ(p, Geometry::Pos3D(-50, -475, 2000));

    std::list<DepthObj> objs(2);
    objs.front().bbox = Rect(1, 2, 3, 4);
    std::ostringstream out;
    Correspondence::printObjBbox(objs, out);
    EXPECT_EQ(out.str(), "\n xTop, yTop, xBottom, yBottom: 1 2 3 4\n xTop, yTop, xBottom, yBottom: -1 -1 -1 -1");
}

// ------------------------------------------------------------ falls and collisions

TEST(FallAndCollision, StartOfAFallAndTheBaseOfTheBody)
{
    TOMatrix<int> depth = filled(400, 300, 2000), labels = filled(400, 300, 2);
    struct Case
    {
        const char* name;
        std::vector<Pos> border;
        bool found;
    };
    const Case cases[] = {
        // Lower points: (20, 30) and (10, 30) tie at 125, the first wins.
        {"farthest lower point", {{10, 10}, {20, 10}, {20, 30}, {10, 30}, {15, 31}}, true},
        {"nothing below the mean row", {{10, 10}, {20, 10}}, false},
        {"no contour", {}, false},
    };
    for (const Case& k : cases) {
        DepthObj obj;
        obj.meanX = 15.5f;
        obj.meanY = 20;
        obj.border = k.border;
        obj.centroidHeadAngle = 0.9f;
        obj.headCenter.pos3D = Geometry::Pos3D(0, -500, 2000);
        EXPECT_EQ(ObjMotion::setupStartingFallingState(kCal, labels, depth, obj), k.found) << k.name;
        EXPECT_EQ(obj.isPotentialFalling, k.found) << k.name;
        if (!k.found) {
            EXPECT_EQ(obj.fallingDescription.startingFarthestPoint, Pos(-1, -1)) << k.name;
            continue;
        }
        const FallingDescription& f = obj.fallingDescription;
        const Geometry::Pos3D q(float(2000 * (20 - 339) / 594), float(2000 * (30 - 242) / 591), 2000);
        EXPECT_EQ(f.startingFarthestPoint, Pos(20, 30));
        EXPECT_EQ(f.startingFarthestPoint3D, q);
        EXPECT_FLOAT_EQ(f.startingAngle, 0.9f);
        EXPECT_EQ(f.startingHeadPos, obj.headCenter.pos3D);
        EXPECT_NEAR(f.startingHeadFootDist, std::hypot(q.x, q.y + 500), 1e-3);
        EXPECT_EQ(obj.curFallingDescription.startingFarthestPoint, f.startingFarthestPoint);
    }

    // The base: contour points on the far side of the centroid from the head
    // (rows below the principal point here).
    DepthObj obj;
    obj.pos3D = Geometry::Pos3D(0, 0, 2000);
    obj.headCenter.pos3D = Geometry::Pos3D(0, -500, 2000);
    obj.border = {Pos(100, 200), Pos(100, 250), Pos(120, 260)};
    Geometry::Pos3D base(1, 2, 3);
    EXPECT_FALSE(ObjMotion::computeBaseCentroid(kCal, depth, obj, base)); // no head candidates
    EXPECT_EQ(base, Geometry::Pos3D(1, 2, 3));
    obj.headCenters.emplace_back();
    ASSERT_TRUE(ObjMotion::computeBaseCentroid(kCal, depth, obj, base));
    EXPECT_FLOAT_EQ(base.x, (2000 * (100 - 339) / 594 + 2000 * (120 - 339) / 594) / 2.0f);
    EXPECT_FLOAT_EQ(base.y, (2000 * 8 / 591 + 2000 * 18 / 591) / 2.0f);
    obj.border = {Pos(100, 200)};
    EXPECT_FALSE(ObjMotion::computeBaseCentroid(kCal, depth, obj, base));
}

TEST(FallAndCollision, HeadAgainstTheLearntBackground)
{
    // Head centre (50, 50) at 2000 mm, radius 25 (probes 30 pixels out); the
    // background is at 3000 mm except for a wall from column 75 on.
    struct Case
    {
        int wall, headDepth;
        bool colliding;
    };
    for (const Case& k : {Case{2100, 2000, true}, Case{2299, 2000, true}, Case{2300, 2000, false},
                          Case{2000, 2000, false}, Case{2100, 0, false}}) {
        TOMatrix<int> bgDepth = filled(100, 100, 3000);
        for (int y = 0; y < 100; ++y)
            for (int x = 75; x < 100; ++x)
                bgDepth.set(x, y, k.wall);
        Background bg;
        learn(bg, bgDepth);
        TOMatrix<int> depth = filled(100, 100, 0), labels = filled(100, 100, 2);
        depth.set(50, 50, k.headDepth);
        DepthObj obj;
        obj.headCenter.pos = Pos(50, 50);
        obj.headCenter.radius = 25;
        EXPECT_EQ(ObjMotion::isCollidingPositionNew(kCal, bg, Geometry::Pos3D(), labels, depth, obj), k.colliding)
            << k.wall << " " << k.headDepth;
        ObjMotion::checkCollisionNew(kCal, bg, labels, depth, obj);
        EXPECT_EQ(obj.isColliding, k.colliding);
    }

    // From the middle of (10, 10)-(30, 10) back to (10, 10): pixels of
    // another region whose background lies more than 30 mm behind 2000 mm.
    for (int bgAt : {2031, 2030}) {
        Background bg;
        learn(bg, filled(40, 20, bgAt));
        TOMatrix<int> labels = filled(40, 20, 101);
        for (int x = 15; x < 40; ++x)
            labels.set(x, 10, 102);
        DepthObj obj;
        obj.curObjId = 101;
        EXPECT_EQ(ObjMotion::isCollidingPoint(kCal, Pos(10, 10), Pos(30, 10), bg, labels, labels, 2000, obj),
                  bgAt > 2030);
    }

    // At the head position predicted dt later: the head (projecting to about
    // (20, 20)) is against a background at 2050 mm now, and 500 mm nearer
    // the camera, out of the image, half a second later.
    Background bg;
    learn(bg, filled(60, 60, 2050));
    DepthObj obj;
    obj.timestamp = 1000;
    obj.headCenter.pos3D = Geometry::Pos3D(-1074, -751, 2000);
    obj.headCenter.radius = 100;
    obj.headMotion.speed = Geometry::Pos3D(0, 0, -1000);
    obj.isColliding = true;
    ObjMotion::checkCollision(kCal, bg, std::uint64_t(0), obj); // no head candidates: nothing
    EXPECT_TRUE(obj.isColliding);
    obj.headCenters.emplace_back();
    for (std::uint64_t dt : {0, 500}) {
        ObjMotion::checkCollision(kCal, bg, dt, obj);
        EXPECT_EQ(obj.isColliding, dt == 0) << dt;
    }
}

// ------------------------------------------------------------ flat noise and ghosts

TEST(NoiseHelpers, OlderFlatNoiseAndGhostBorderTests)
{
    TOMatrix<int> depth = filled(130, 100, 3000);
    Background bg;
    learn(bg, depth);
    // Flat: less than t = 300 mm in front of the background or less than
    // 400 mm behind it.
    struct Pixel
    {
        int depth;
        bool flat;
    };
    for (const Pixel& k : {Pixel{2950, true}, Pixel{2701, true}, Pixel{2700, false}, Pixel{3399, true},
                           Pixel{3400, false}, Pixel{3000, false}}) {
        depth.set(5, 5, k.depth);
        EXPECT_EQ(ghosts::isFlat(bg, depth, DepthPix(5, 5, k.depth), 300), k.flat) << k.depth;
    }
    // A small flat patch, a 70 x 70 block at 2000 mm and a 30 x 30 one there
    // (fewer pixels than four 200 mm squares' worth): only the big block stays.
    std::list<DepthObj> objs = {block(101, 0, 0, 9, 9, 2950, &depth), block(102, 40, 10, 109, 79, 2000, &depth),
                                block(103, 0, 60, 29, 89, 2000, &depth)};
    ghosts::eliminateFlatNoiseOld(kCal, 300, bg, depth, objs);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().curObjId, 102);

    // Ghost border points: a neighbour in another region less than 5 mm away.
    TOMatrix<int> labels = filled(5, 3, 7);
    TOMatrix<int> d = filled(5, 3, 1000);
    labels.set(2, 1, 8);
    d.set(2, 1, 1004);
    EXPECT_TRUE(ghosts::isGhostBorderPoint(7, Pos(2, 1), Pos(1, 1), d, labels));
    EXPECT_FALSE(ghosts::isGhostBorderPoint(7, Pos(0, 1), Pos(1, 1), d, labels)); // same region
    EXPECT_TRUE(ghosts::isHorizontalGhostBorderPoint(7, Pos(1, 1), d, labels, 5));
    EXPECT_TRUE(ghosts::isVerticalGhostBorderPoint(7, Pos(2, 1), d, labels, 3));
    EXPECT_FALSE(ghosts::isHorizontalGhostBorderPoint(7, Pos(0, 1), d, labels, 5)); // on the left edge
    EXPECT_FALSE(ghosts::isVerticalGhostBorderPoint(7, Pos(2, 0), d, labels, 3));   // on the top edge
    EXPECT_TRUE(ghosts::isGhostBorderPoint(7, Pos(1, 1), d, labels, 5, 3));
    d.set(2, 1, 1005);
    EXPECT_FALSE(ghosts::isGhostBorderPoint(7, Pos(1, 1), d, labels, 5, 3));
}

// ------------------------------------------------------------- edge splitter

TEST(ResegmentationHelpers, BigObjectsSplitAlongDepthEdges)
{
    // Two 40 x 40 blocks side by side at about 6 m (standard area above
    // 9999), 400 mm apart in depth or not, as one object; a small object
    // beside them.
    struct Case
    {
        int rightDepth;
        bool split;
    };
    for (const Case& k : {Case{6400, true}, Case{6000, false}}) {
        TOMatrix<int> depth = filled(100, 60, 0), labels = filled(100, 60, 2);
        DepthObj big = block(101, 10, 10, 49, 49, 6000, &depth, &labels);
        const DepthObj right = block(101, 50, 10, 89, 49, k.rightDepth, &depth, &labels);
        for (const DepthPix& p : right.pixels)
            segmentation::addPixel(p, big);
        segmentation::update3dPosCentroid(kCal, big);
        big.timestamp = 42;
        std::list<DepthObj> objs = {big, block(102, 95, 55, 97, 57, 6000, &depth, &labels)};
        resegmentation::splitBigObjs(kCal, depth, labels, objs);
        if (!k.split) {
            ASSERT_EQ(objs.size(), 2u);
            EXPECT_EQ(objs.front().count, 3200);
            EXPECT_EQ(labels.get(30, 30), 101);
            continue;
        }
        // The pieces keep their pixels off the edges, take the identifiers
        // after the largest left in the list, and the removed edge pixels 2.
        ASSERT_EQ(objs.size(), 3u);
        auto piece = std::next(objs.begin());
        EXPECT_EQ(piece->curObjId, 103);
        EXPECT_EQ(piece->count, 36 * 36);
        EXPECT_EQ(piece->timestamp, 42u);
        EXPECT_EQ(std::next(piece)->curObjId, 104);
        EXPECT_EQ(labels.get(30, 30), 103);
        EXPECT_EQ(labels.get(70, 30), 104);
        EXPECT_EQ(labels.get(49, 30), 2);
        EXPECT_TRUE(segmentation::isGoodObjIds(labels, objs));
    }
    // Too small to be examined.
    DepthObj small = block(101, 10, 10, 49, 49, 3000);
    std::list<DepthObj> pieces;
    EXPECT_FALSE(resegmentation::isSplitObjSuccessful(kCal, filled(100, 60, 3000), small, pieces));

    struct Ids
    {
        std::vector<int> ids;
        int first;
    };
    for (const Ids& k : {Ids{{}, 101}, Ids{{150, 120}, 151}, Ids{{50}, 101}}) {
        std::list<DepthObj> objs(k.ids.size());
        auto it = objs.begin();
        for (int id : k.ids)
            (it++)->curObjId = id;
        int first = 0;
        resegmentation::getStartingId(objs, first);
        EXPECT_EQ(first, k.first);
    }
}

// ------------------------------------------------------------------ head features

TEST(HeadFeatureHelpers, DepthClassesRelativeToTheHead)
{
    // One row: the sample at column 0, the head at column 20 and 2000 mm, so
    // the outer test looks at columns 0, 2 and 4.
    skeleton::Position head;
    head.col = 20;
    head.line = 0;
    head.pos3d.z = 2000;
    DepthObj obj;
    obj.curObjId = 7;
    struct Case
    {
        int d0, d2, d4;
        bool onObject;
        float inner, shoulder, outer;
    };
    const Case cases[] = {
        {2300, 0, 0, true, -0.5f, -1, 1},      // far behind the head
        {2100, 2300, 0, true, -0.25f, 1, 1},   // behind, a tenth of the way deeper still
        {1700, 1500, 1500, true, 1, 0.5f, -1}, // in front
        {2199, 0, 0, true, -0.25f, 1, 0}, // in front, then no depth: the best of -1 and 0
        {2500, 0, 0, false, -1, -1, 1},
        {0, 1500, 0, false, 0, 0, 0}, // no depth: the best of 0 and -1
    };
    for (const Case& k : cases) {
        TOMatrix<int> depth = filled(21, 1, 0), labels = filled(21, 1, 7);
        depth.set(0, 0, k.d0);
        depth.set(2, 0, k.d2);
        depth.set(4, 0, k.d4);
        if (!k.onObject)
            labels.set(0, 0, 2);
        float inner = 9, shoulder = 9, outer = 9;
        HeadFeatures::extractInner(kCal, Pos(0, 0), obj, depth, labels, head, inner);
        HeadFeatures::extractShoulder(kCal, Pos(0, 0), obj, depth, labels, head, shoulder);
        HeadFeatures::extractOuter(kCal, Pos(0, 0), obj, depth, labels, head, outer);
        EXPECT_FLOAT_EQ(inner, k.inner) << k.d0 << " " << k.onObject;
        EXPECT_FLOAT_EQ(shoulder, k.shoulder) << k.d0 << " " << k.onObject;
        EXPECT_FLOAT_EQ(outer, k.outer) << k.d0 << " " << k.d2 << " " << k.d4;
    }
    // Beyond 4000 mm the inner band is 300 mm (250 mm behind is not far).
    TOMatrix<int> depth = filled(1, 1, 4750), labels = filled(1, 1, 7);
    head.pos3d.z = 4500;
    float inner = 9;
    HeadFeatures::extractInner(kCal, Pos(0, 0), obj, depth, labels, head, inner);
    EXPECT_FLOAT_EQ(inner, -0.25f);

    // The two extractors on a 28-position template placed on an object.
    const HeadFeaturePos t = fixtureTemplate();
    TOMatrix<int> d = filled(60, 80, 0), l = filled(60, 80, 2);
    DepthObj person = block(101, 20, 10, 40, 79, 2000, &d, &l);
    head = skeleton::Position();
    head.col = 30;
    head.line = 20;
    head.pos3d = Geometry::Pos3D(-1000, -700, 2000);
    std::list<float> simple, distance, expected{1};
    // The simple extractor writes its placed template into the working
    // folder: a folder of the test's own, not wherever the test runs from.
    const std::filesystem::path from = std::filesystem::current_path();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vyr-head-features-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    SimpleHeadFeatureExtractor().extractHeadFeatures(kCal, t, person, d, l, head, simple);
    std::filesystem::current_path(from);
    DistanceHeadFeatureExtractor().extractHeadFeatures(kCal, t, person, d, l, head, distance);
    HeadFeatures::extractDistanceHeadFeatures(kCal, t, person, d, l, head, expected);
    EXPECT_EQ(distance, expected);
    ASSERT_EQ(simple.size(), 28u);
    const std::set<float> classes = {-1, -0.5f, -0.25f, 0, 0.5f, 1};
    for (float v : simple)
        EXPECT_EQ(classes.count(v), 1u) << v;
    std::ifstream placed(folder / "rotatedHeadFeaturePos.txt");
    std::string first, second, third;
    placed >> first >> second >> third;
    placed.close();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(first + " " + second + " " + third, "inner: size: 10");
}

// --------------------------------------------------- background halves, head models

TEST(DetectorHelpers, BackgroundHalvesAndHeadModelBlocks)
{
    // 15 pixels: the started thread takes the first 7, the caller 8 from index 7.
    DepthBgSub::MultiThreadDepthBgSub model;
    TOMatrix<int> depth = filled(5, 3, 1000), labels, codes = filled(5, 3, 0);
    ASSERT_TRUE(model.detectAll(depth, labels));
    DepthBgSub::MultiThreadDepthBgSub::DetectThreadVar v;
    model.computeDetectThreadVar(depth, labels, v);
    EXPECT_EQ(v.h, 7u);
    EXPECT_EQ(v.rest, 8u);
    EXPECT_EQ(v.depth[0], depth.data.data());
    EXPECT_EQ(v.depth[1], depth.data.data() + 7);
    EXPECT_EQ(v.labels[1], labels.data.data() + 7);
    EXPECT_EQ(v.pixels[1], 7u);
    DepthBgSub::MultiThreadDepthBgSub::UpdateThreadVar u;
    model.computeUpdateThreadVar(codes, u);
    EXPECT_EQ(u.h + u.rest, 15u);
    EXPECT_EQ(u.codes[1], codes.data.data() + 7);
    EXPECT_EQ(u.pixels[0], 0u);

    // One head feature model block as the head-model file holds it.
    std::istringstream good("nOuterCoverage mu: 28 std: 2 cutoffThreshold: 3 nInnerCoverage mu: 32 std: 1 "
                            "cutoffThreshold: 3 distance mu: 0 std: 100 cutoffThreshold: 5 colorDistance mu: 0 "
                            "std: 1 cutoffThreshold: 5");
    LabelReader in(good, "good block");
    HeadFeatureModels m;
    ASSERT_TRUE(loadSingleHeadModel(in, m));
    EXPECT_FLOAT_EQ(m.nOuterCoverage.std, 2);
    EXPECT_FLOAT_EQ(m.distance.std, 100);
    EXPECT_FLOAT_EQ(m.computeLogLikelihood(28, 32, 0, 0), 0);
    EXPECT_FLOAT_EQ(m.computeLogLikelihood(26, 32, 100, 0), -1);
    std::istringstream bad("nOuterCoverage: mu: 1 std: 1 cutoffThreshold: 1");
    LabelReader badIn(bad, "bad block");
    HeadFeatureModels kept = m;
    EXPECT_FALSE(loadSingleHeadModel(badIn, kept));
    EXPECT_FLOAT_EQ(kept.nOuterCoverage.mu, 28);
}
