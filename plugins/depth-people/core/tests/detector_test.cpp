// The per-frame detector: warm-up, whole-scene change, the update rule of the
// background, the median search on label rows, and the model loaders' faults.

#include "CDetectDepthObjs.h"
#include "DepthImageFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <functional>

namespace {

std::string tempPath(const std::string& name)
{
    return ::testing::TempDir() + "/" + name;
}

// A 640 x 480 frame: a wall at 3500 mm with blocks at their own depth.
struct Block
{
    int x0, y0, x1, y1, depth;
};

DepthFrame frameWith(std::initializer_list<Block> blocks, std::uint64_t time = 0)
{
    DepthFrame f;
    f.depthImg.init(640, 480, 3500);
    f.colourImg.initImg(640, 480);
    for (const Block& b : blocks)
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                f.depthImg.set(x, y, b.depth);
    f.timestamp = time;
    return f;
}

// A person-sized block: about 500 x 1700 mm at 2500 mm.
const Block kTall{280, 60, 399, 460, 2500};

TEST(DepthDetector, WarmUpThenObjectsThenWholeSceneChangeRestartsIt)
{
    CDetectDepthObjs d;
    std::list<DepthObj> objs;
    // Frames 1 to 10 learn the room; even a block present then yields nothing.
    for (int i = 0; i < 10; ++i) {
        d.detectObjs(frameWith({}, 1000 + i), objs);
        EXPECT_TRUE(objs.empty()) << "frame " << i + 1;
    }
    EXPECT_EQ(d.getFrameCount(), 10u);
    // Frame 11: the block that walked in is an object with the frame's time.
    d.detectObjs(frameWith({kTall}, 2000), objs);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().timestamp, 2000u);
    EXPECT_NEAR(objs.front().bbox.xTop, kTall.x0, 3);
    EXPECT_NEAR(objs.front().bbox.xBottom, kTall.x1, 3);
    EXPECT_GE(objs.front().objId, 0);

    // Nearly everything in front of the learnt room: the scene changed as a
    // whole, the detector starts learning again.
    d.detectObjs(frameWith({{0, 0, 639, 479, 1200}}), objs);
    EXPECT_TRUE(objs.empty());
    EXPECT_EQ(d.getFrameCount(), 1u);
    for (int i = 0; i < 8; ++i) {
        d.detectObjs(frameWith({{0, 0, 639, 479, 1200}, kTall}), objs);
        EXPECT_TRUE(objs.empty()) << "warm-up frame " << i + 2;
    }
}

TEST(DepthDetector, SmallRegionsAreNoObjects)
{
    CDetectDepthObjs d;
    std::list<DepthObj> objs;
    for (int i = 0; i < 10; ++i)
        d.detectObjs(frameWith({}), objs);
    // 20 x 20 pixels: at most 500 pixels go with the segmentation.
    d.detectObjs(frameWith({{100, 100, 119, 119, 2000}}), objs);
    EXPECT_TRUE(objs.empty());
}

// Someone entering or leaving through the image border shows only a strip
// of themselves: the strip is an object as a region inside the image is,
// with every pixel, whichever border cuts it; only its size decides.
TEST(DepthDetector, RegionsCutByTheImageBorderAreObjectsAsInsideTheImage)
{
    struct Case
    {
        const char* where;
        Block block;
        bool object;
    };
    const Case cases[] = {
        {"inside the image", {300, 200, 307, 279, 2500}, true},
        {"at the left border", {0, 200, 7, 279, 2500}, true},
        {"at the right border", {632, 200, 639, 279, 2500}, true},
        {"at the top border", {300, 0, 379, 7, 2500}, true},
        {"at the bottom border", {300, 472, 379, 479, 2500}, true},
        {"at the right border, 496 pixels", {632, 200, 639, 261, 2500}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        CDetectDepthObjs d;
        std::list<DepthObj> objs;
        for (int i = 0; i < 10; ++i)
            d.detectObjs(frameWith({}), objs);
        d.detectObjs(frameWith({c.block}), objs);
        if (!c.object) {
            EXPECT_TRUE(objs.empty());
            continue;
        }
        ASSERT_EQ(objs.size(), 1u);
        const DepthObj& o = objs.front();
        EXPECT_EQ(o.count, (c.block.x1 - c.block.x0 + 1) * (c.block.y1 - c.block.y0 + 1));
        EXPECT_EQ(o.bbox.xTop, c.block.x0);
        EXPECT_EQ(o.bbox.xBottom, c.block.x1);
        EXPECT_EQ(o.bbox.yTop, c.block.y0);
        EXPECT_EQ(o.bbox.yBottom, c.block.y1);
    }
}

TEST(DepthDetector, ResetReturnsToWarmUp)
{
    CDetectDepthObjs d;
    std::list<DepthObj> objs;
    for (int i = 0; i < 11; ++i)
        d.detectObjs(frameWith({}), objs);
    d.reset();
    EXPECT_EQ(d.getFrameCount(), 0u);
    d.detectObjs(frameWith({kTall}), objs);
    EXPECT_TRUE(objs.empty());
}

TEST(DepthDetector, UpdateRectangleOfPeopleIsWidenedAndClippedToTheFrame)
{
    struct Case
    {
        Rect box;
        Rect expected; // columns and rows written, bounds inclusive
    } cases[] = {
        {{100, 50, 149, 249}, {95, 45, 154, 254}},
        {{2, 3, 20, 30}, {0, 0, 25, 35}},
        {{630, 470, 639, 479}, {625, 465, 639, 479}},
    };
    for (const Case& c : cases) {
        TOMatrix<int> m;
        m.init(640, 480, 0);
        DepthObj person;
        person.bbox = c.box;
        person.isPerson = true;
        DepthObj other = person;
        other.isPerson = false;
        other.bbox = {300, 300, 310, 310};
        DetectUpdate::setNotUpdatePeople({person, other}, m);
        int inside = 0, outside = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool in = x >= c.expected.xTop && x <= c.expected.xBottom && y >= c.expected.yTop &&
                                y <= c.expected.yBottom;
                (in ? inside : outside) += m.get(x, y) == 1;
                if (!in) {
                    EXPECT_EQ(m.get(x, y), 0) << x << "," << y;
                }
            }
        EXPECT_EQ(inside, (c.expected.xBottom - c.expected.xTop + 1) * (c.expected.yBottom - c.expected.yTop + 1));
    }
}

TEST(DepthDetector, GhostPixelsIntegrateInsideTheMatrixOnly)
{
    TOMatrix<int> m;
    m.init(10, 10, 7);
    DepthObj ghost;
    ghost.pixels = {{1, 1, 900}, {9, 9, 900}, {10, 2, 900}, {-1, 0, 900}};
    DepthObj person;
    person.isPerson = true;
    person.bbox = {5, 5, 6, 6};
    DetectUpdate::createUpdateMatrix({person}, {ghost}, m);
    EXPECT_EQ(m.get(1, 1), 2);
    EXPECT_EQ(m.get(9, 9), 2); // the ghost's integrate code wins over the person's box
    EXPECT_EQ(m.get(2, 1), 1);
    EXPECT_EQ(m.get(0, 9), 1);
    EXPECT_EQ(m.get(2, 2), 1);
    m.init(10, 10, 0);
    DetectUpdate::createUpdateMatrix({}, {}, m);
    for (int v : m.data)
        EXPECT_EQ(v, 0);
}

TEST(DepthDetector, UncoveredBackgroundIsLearntAgainWhatMovesBehindItIsNot)
{
    // Labels: 101 an object, 102 a person, 2 background.
    struct Case
    {
        const char* name;
        int frames, label, code, expected;
    } cases[] = {
        {"steadyLongEnough", 30, 101, 0, 2},
        {"steadyOutsideObjects", 30, 2, 0, 2},
        {"steadyOverAPersonsBox", 30, 2, 1, 2},
        {"notYetSteady", 29, 101, 0, 1},
        {"notYetSteadyOutsideObjects", 29, 2, 0, 1},
        {"notYetSteadyOverAGhost", 29, 101, 2, 2},
        {"personNotLongEnough", 89, 102, 1, 1},
        {"personLongEnough", 90, 102, 1, 2},
        {"notBehind", 0, 101, 0, 0},
    };
    for (const Case& c : cases) {
        TOMatrix<int> labels, m;
        labels.init(4, 1, c.label);
        m.init(4, 1, c.code);
        const std::vector<std::uint8_t> frames(4, std::uint8_t(c.frames));
        DetectUpdate::setUncoveredUpdate(frames, 30, 90, labels, {102}, m);
        EXPECT_EQ(m.get(0, 0), c.expected) << c.name;
    }
}

// A still object filling the image box (x0, y0)-(x1, y1) at 3 m.
DepthObj heldTestBox(int x0, int y0, int x1, int y1, bool person)
{
    DepthObj o;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            o.pixels.push_back(DepthPix(x, y, 3000));
    o.bbox = Rect(x0, y0, x1, y1);
    o.isPerson = person;
    return o;
}

TEST(DepthDetector, PiecesOfAPersonStayOutOfLearningWhileTheyStay)
{
    const auto box = heldTestBox;
    // Frame by frame: the objects, and the update code marked at (x, y).
    struct Frame
    {
        std::list<DepthObj> objs;
        int x, y, expected;
    } frames[] = {
        // A lying person, one object (people's boxes are the update
        // matrix's own: nothing is marked here).
        {{box(100, 300, 299, 339, true)}, 200, 320, 0},
        // Cut in two: the feet keep the person, the trunk is held with it.
        {{box(250, 300, 299, 339, true), box(100, 300, 239, 339, false)}, 150, 320, 1},
        // The trunk alone on, still held; an object elsewhere is not.
        {{box(100, 300, 239, 339, false), box(400, 100, 449, 199, false)}, 150, 320, 1},
        {{box(100, 300, 239, 339, false), box(400, 100, 449, 199, false)}, 420, 150, 0},
        // Something mostly outside what was held is not held.
        {{box(200, 300, 399, 339, false)}, 350, 320, 0},
        // And what it leaves behind is held no more.
        {{box(100, 300, 239, 339, false)}, 150, 320, 0},
        // A person walks away from where they stood: what they uncover,
        // seen behind its background (columns from 500 on here), is no
        // piece of them.
        {{box(480, 100, 539, 299, true)}, 0, 0, 0},
        {{box(540, 100, 579, 299, true), box(480, 100, 539, 299, false)}, 500, 200, 0},
        {{box(540, 100, 579, 299, true), box(480, 100, 539, 299, false)}, 490, 200, 0},
    };
    std::vector<std::uint8_t> behind(640 * 480, 0), held;
    for (int y = 0; y < 480; ++y)
        for (int x = 500; x < 540; ++x)
            behind[std::size_t(x + 640 * y)] = 5;
    int i = 0;
    for (Frame& f : frames) {
        TOMatrix<int> m;
        m.init(640, 480, 0);
        DetectUpdate::holdFollowedPieces(f.objs, behind, 1, held, m);
        EXPECT_EQ(m.get(f.x, f.y), f.expected) << "frame " << i;
        ++i;
    }
}

// A person hidden for a while behind someone passing in front (no object of
// theirs in between) shows again and is refused as a person on the cut
// outline: still followed within the frames a held pixel lasts, no longer
// after them; a ghost's pixels (seen behind the background) are never held.
TEST(DepthDetector, PersonHiddenForAMomentIsFollowedWhenShownAgain)
{
    const int kFrames = 30;
    struct Case
    {
        int hiddenFrames;
        bool behind;
        int expected;
    } cases[] = {{0, false, 1}, {10, false, 1}, {kFrames - 1, false, 1}, {kFrames, false, 0}, {60, false, 0},
                 {10, true, 0}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> behind(640 * 480, 0), held;
        if (c.behind)
            std::fill(behind.begin(), behind.end(), std::uint8_t(5));
        TOMatrix<int> m;
        m.init(640, 480, 0);
        DetectUpdate::holdFollowedPieces({heldTestBox(100, 100, 139, 299, true)}, behind, kFrames, held, m);
        for (int f = 0; f < c.hiddenFrames; ++f)
            DetectUpdate::holdFollowedPieces({heldTestBox(300, 100, 339, 299, true)}, behind, kFrames, held, m);
        m.init(640, 480, 0);
        DetectUpdate::holdFollowedPieces({heldTestBox(100, 120, 129, 299, false)}, behind, kFrames, held, m);
        EXPECT_EQ(m.get(110, 200), c.expected) << "hidden " << c.hiddenFrames << (c.behind ? " behind" : "");
    }
}

TEST(DepthDetector, RegionsHoldingHalfAPersonStayOutOfLearning)
{
    TOMatrix<int> m;
    m.init(640, 480, 0);
    DepthObj person;
    person.isPerson = true;
    person.bbox = {100, 100, 139, 199};
    DepthObj other = person;
    other.isPerson = false;
    other.bbox = {400, 100, 439, 199};
    // The person's whole region (legs taken away since) and a region beside
    // it holding less than half of the person's box.
    DetectUpdate::setNotUpdatePeopleRegions({person, other},
                                            {{90, 100, 150, 300}, {135, 50, 300, 120}, {400, 100, 500, 300}}, m);
    EXPECT_EQ(m.get(120, 290), 1);
    EXPECT_EQ(m.get(85, 305), 1); // widened by 5 pixels
    EXPECT_EQ(m.get(250, 60), 0);
    EXPECT_EQ(m.get(450, 250), 0);
}

// A wall with a fine depth texture (+-15 mm), as a sensor measures it: its
// outline is never continuous to the millimetre.
DepthFrame texturedFrameWith(std::initializer_list<Block> blocks)
{
    DepthFrame f = frameWith(blocks);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (f.depthImg.get(x, y) == 3500)
                f.depthImg.set(x, y, 3500 + ((x + y) % 2 ? 15 : -15));
    return f;
}

// A block as kTall at `depth`, its size scaled as the camera sees it there,
// about the same centre.
Block tallAt(int depth)
{
    const int halfW = 60 * 2500 / depth, halfH = 200 * 2500 / depth;
    return Block{340 - halfW, 260 - halfH, 339 + halfW, 260 + halfH, depth};
}

TEST(DepthDetector, GhostOfWhatStoodThereWhileTheRoomWasLearntIsClearedAtOnce)
{
    // The block stands there while the room is learnt, then moves: aside
    // (the wall it hid is uncovered at once), or away from the camera
    // through its place, 25 mm a frame (behind the learnt block, hiding the
    // wall it uncovers around it).
    struct Case
    {
        const char* name;
        std::function<Block(int)> blockAt;
        int foundFrom; // the frame from which the block is found
    } cases[] = {
        {"movesAside", [](int) { return Block{450, 60, 569, 460, 2500}; }, 0},
        // Within the margin of the learnt depth for its first frames.
        {"walksAwayThroughItsPlace", [](int i) { return tallAt(2525 + 25 * i); }, 6},
    };
    for (const Case& k : cases) {
        CDetectDepthObjs d;
        std::list<DepthObj> objs;
        for (int i = 0; i < 120; ++i)
            d.detectObjs(texturedFrameWith({kTall}), objs);
        for (int i = 0; i < 24; ++i) {
            const Block b = k.blockAt(i);
            d.detectObjs(texturedFrameWith({b}), objs);
            bool found = false;
            for (const DepthObj& o : objs) {
                const bool onBlock = o.bbox.xTop >= b.x0 - 5 && o.bbox.xBottom <= b.x1 + 5 &&
                                     o.bbox.yTop >= b.y0 - 5 && o.bbox.yBottom <= b.y1 + 5;
                // The wall uncovered, however its pieces are outlined, is
                // never an object: it hides nothing.
                EXPECT_TRUE(onBlock) << k.name << ", frame " << i << ": object at " << o.bbox.xTop << " "
                                     << o.bbox.yTop << " " << o.bbox.xBottom << " " << o.bbox.yBottom;
                found = found || (onBlock && std::abs(o.bbox.xTop - b.x0) < 5);
            }
            if (i >= k.foundFrom) {
                EXPECT_TRUE(found) << k.name << ", frame " << i;
            }
        }
    }
}

TEST(DepthDetector, ImageToCameraPointInIntegers)
{
    CDetectDepthObjs d;
    d.setCalibrationParams(320.9f, 240.9f, 500.7f, 400.2f); // cx, cy, fx, fy
    const CalibrationParameter c = d.getCalibrationParams();
    EXPECT_FLOAT_EQ(c.fx, 500.7f);
    EXPECT_FLOAT_EQ(c.cy, 240.9f);
    Geometry::Pos3D p;
    d.convertImgPos2WorldPos3d(Pos(330, 230), 2001, p);
    EXPECT_FLOAT_EQ(p.z, 2001.0f);
    EXPECT_FLOAT_EQ(p.x, float((10 * 2001) / 500));
    EXPECT_FLOAT_EQ(p.y, float((-10 * 2001) / 400));
}

TEST(DepthDetector, MedianColumnOfALabelOnARow)
{
    CDetectDepthObjs d;
    std::list<DepthObj> objs;
    // Give the detector a label image: one object on a learnt room.
    for (int i = 0; i < 10; ++i)
        d.detectObjs(frameWith({}), objs);
    d.detectObjs(frameWith({kTall}), objs);
    ASSERT_EQ(objs.size(), 1u);
    const int label = objs.front().curObjId;
    Pos out(-5, -5);
    ASSERT_TRUE(d.findPos2d(label, Pos(kTall.x0, 200), Pos(kTall.x0 + 3, 200), out));
    EXPECT_EQ(out.y, 200);
    EXPECT_EQ(out.x, kTall.x0 + 2); // of four columns, the upper median
    out = Pos(-5, -5);
    EXPECT_FALSE(d.findPos2d(label, Pos(0, 200), Pos(100, 200), out));
    EXPECT_EQ(out.x, -5);
    EXPECT_FALSE(d.findPos2d(label, Pos(0, 900), Pos(100, 900), out));
}

TEST(DepthDetector, BackgroundAlgorithmByName)
{
    CDetectDepthObjs d;
    d.setBgAlgo("Range");
    EXPECT_FALSE(d.isRangeBackground());
    d.setBgAlgo("range");
    EXPECT_TRUE(d.isRangeBackground());
}

TEST(DepthDetector, LoadedBackgroundIsTheRoomFromTheFirstFrame)
{
    TOMatrix<int> room;
    room.init(640, 480, 3500);
    std::string error;
    ASSERT_TRUE(saveDepthImage(tempPath("room.txt"), room, 0, error)) << error;
    CDetectDepthObjs d;
    ASSERT_TRUE(d.loadBg(tempPath("room.txt"), error)) << error;
    EXPECT_TRUE(d.isBgLoaded());
    std::list<DepthObj> objs;
    for (int i = 0; i < 10; ++i) {
        d.detectObjs(frameWith({}), objs);
        EXPECT_TRUE(objs.empty());
    }
    TOMatrix<int> bg;
    d.getBgMap(bg);
    ASSERT_EQ(bg.width, 640);
    EXPECT_NEAR(bg.get(10, 10), 3500, 5);
}

DepthFrame frameOfSize(int width, int height, int depth = 3500)
{
    DepthFrame f;
    f.depthImg.init(width, height, depth);
    f.colourImg.initImg(width, height);
    return f;
}

DepthFrame filledFrame(int value)
{
    DepthFrame f = frameWith({});
    std::fill(f.depthImg.data.begin(), f.depthImg.data.end(), value);
    return f;
}

TEST(DepthDetector, BlankOrOddFramesAreSkippedAndThePersonFollowedAcrossThem)
{
    // A frame with a few readings left: a small patch, under 1 % of the image.
    DepthFrame fewReadings = filledFrame(0);
    for (int y = 200; y < 240; ++y)
        for (int x = 300; x < 340; ++x)
            fewReadings.depthImg.set(x, y, 2500);
    const struct
    {
        const char* what;
        DepthFrame frame;
        const char* message;
    } odd[] = {
        {"all zero", filledFrame(0), "depth frame without any reading (every pixel 0)"},
        {"saturated", filledFrame(65535), "depth frame saturated (every pixel 65535)"},
        {"few readings", fewReadings, "depth frame with readings on 1600 of its 307200 pixels only"},
        {"3 x 2", frameOfSize(3, 2, 2500), "depth frame of 3 x 2 does not match the background model's 640 x 480"},
        {"0 x 0", frameOfSize(0, 0), "depth frame of 0 x 0 does not match the background model's 640 x 480"},
        {"1280 x 960", frameOfSize(1280, 960, 2500),
         "depth frame of 1280 x 960 does not match the background model's 640 x 480"},
    };
    for (const auto& c : odd) {
        SCOPED_TRACE(c.what);
        CDetectDepthObjs d;
        std::list<DepthObj> objs;
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(d.detectObjs(frameWith({}), objs));
        ASSERT_TRUE(d.detectObjs(frameWith({kTall}), objs));
        ASSERT_EQ(objs.size(), 1u);
        const int id = objs.front().objId;
        TOMatrix<int> before, after;
        d.getBgMap(before);
        // Nothing is found, learnt or counted on the skipped frame; the
        // person found before is the same object after it.
        objs.push_back(DepthObj());
        EXPECT_FALSE(d.detectObjs(c.frame, objs));
        EXPECT_TRUE(objs.empty());
        EXPECT_EQ(d.lastMessage(), c.message);
        EXPECT_EQ(d.getFrameCount(), 11u);
        d.getBgMap(after);
        EXPECT_EQ(after.data, before.data);
        ASSERT_TRUE(d.detectObjs(frameWith({kTall}), objs));
        EXPECT_EQ(d.lastMessage(), "depth frames read again after 1 skipped in a row (1 skipped in all)");
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_EQ(objs.front().objId, id);
        EXPECT_NEAR(objs.front().bbox.xTop, kTall.x0, 3);
        EXPECT_EQ(d.getSkippedFrames(), 1u);
    }
}

TEST(DepthDetector, ARunOfBlankFramesIsToldWhenItStartsNowAndThenAndWhenItEnds)
{
    CDetectDepthObjs d;
    std::list<DepthObj> objs;
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(d.detectObjs(frameWith({}), objs));
    const DepthFrame blank = filledFrame(0);
    std::vector<std::uint64_t> told;
    const std::uint64_t run = 2 * CDetectDepthObjs::kSkippedReportEvery + 50;
    for (std::uint64_t i = 1; i <= run; ++i) {
        EXPECT_FALSE(d.detectObjs(blank, objs));
        if (!d.lastMessage().empty())
            told.push_back(i);
    }
    const std::uint64_t every = CDetectDepthObjs::kSkippedReportEvery;
    EXPECT_EQ(told, (std::vector<std::uint64_t>{1, every, 2 * every}));
    EXPECT_EQ(d.getSkippedInRow(), run);
    EXPECT_EQ(d.getFrameCount(), 10u);
    ASSERT_TRUE(d.detectObjs(frameWith({kTall}), objs));
    EXPECT_EQ(d.lastMessage(), "depth frames read again after " + std::to_string(run) + " skipped in a row (" +
                                   std::to_string(run) + " skipped in all)");
    EXPECT_EQ(d.getSkippedInRow(), 0u);
    EXPECT_EQ(objs.size(), 1u);
}

TEST(DepthDetector, OddFramesDuringWarmUpDoNotSizeTheModelForTheRun)
{
    // An odd first frame, or a stored background of another size than the
    // camera's frames: the model starts again at the frames' size, says so,
    // and finds people after a warm-up of its own.
    TOMatrix<int> small;
    small.init(64, 48, 3500);
    std::string error;
    ASSERT_TRUE(saveDepthImage(tempPath("small_room.txt"), small, 0, error)) << error;
    const struct
    {
        const char* what;
        bool storedBackground;
        std::string message;
    } cases[] = {
        {"odd first frame", false, "the background model starts again at 640 x 480 (it was 3 x 2)"},
        {"stored background of another size", true,
         "the stored background " + tempPath("small_room.txt") +
             " of 64 x 48 does not match the frames of 640 x 480: it is dropped and the room learnt again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDetectDepthObjs d;
        std::list<DepthObj> objs;
        if (c.storedBackground) {
            ASSERT_TRUE(d.loadBg(tempPath("small_room.txt"), error)) << error;
        } else {
            ASSERT_TRUE(d.detectObjs(frameOfSize(3, 2), objs));
        }
        ASSERT_TRUE(d.detectObjs(frameWith({}), objs));
        EXPECT_EQ(d.lastMessage(), c.message);
        EXPECT_FALSE(d.isBgLoaded());
        for (int i = 1; i < 10; ++i)
            ASSERT_TRUE(d.detectObjs(frameWith({}), objs));
        ASSERT_TRUE(d.detectObjs(frameWith({kTall}), objs));
        EXPECT_EQ(objs.size(), 1u);
    }
}

TEST(DepthDetector, FaultyModelFilesAreRefusedWithTheirName)
{
    CDetectDepthObjs d;
    const CalibrationParameter before = d.getCalibrationParams();
    std::string error;
    EXPECT_FALSE(d.loadCameraParams(tempPath("absent.txt"), error));
    EXPECT_NE(error.find("absent.txt"), std::string::npos) << error;

    {
        std::ofstream(tempPath("camera_bad.txt")) << "fx: 500 fy: 500 cy: 3 cx: 4\n";
    }
    error.clear();
    EXPECT_FALSE(d.loadCameraParams(tempPath("camera_bad.txt"), error));
    EXPECT_NE(error.find("camera_bad.txt"), std::string::npos) << error;
    EXPECT_EQ(d.getCalibrationParams().fx, before.fx);

    // Focal lengths that cannot project anything: refused, naming the file and
    // the value.
    const struct
    {
        const char* text;
        const char* value;
    } unusable[] = {
        {"fx: 0 fy: 0 cx: 320 cy: 240", "fx 0"},
        {"fx: 500 fy: -500 cx: 320 cy: 240", "fy -500"},
        {"fx: -0.5 fy: 500 cx: 320 cy: 240", "fx -0.5"},
    };
    for (const auto& c : unusable) {
        std::ofstream(tempPath("camera_unusable.txt")) << c.text << "\n";
        error.clear();
        EXPECT_FALSE(d.loadCameraParams(tempPath("camera_unusable.txt"), error)) << c.text;
        EXPECT_NE(error.find("camera_unusable.txt"), std::string::npos) << error;
        EXPECT_NE(error.find(c.value), std::string::npos) << error;
        EXPECT_EQ(d.getCalibrationParams().fx, before.fx);
    }

    {
        std::ofstream(tempPath("camera.txt")) << "fx: 500.5 fy: 501 cx: 300 cy: 200\n";
    }
    EXPECT_TRUE(d.loadCameraParams(tempPath("camera.txt"), error)) << error;
    EXPECT_FLOAT_EQ(d.getCalibrationParams().fx, 500.5f);
    EXPECT_FLOAT_EQ(d.getCalibrationParams().cy, 200.0f);

    struct Load
    {
        const char* name;
        std::function<bool(const std::string&, std::string&)> load;
    } loads[] = {
        {"svm", [&](const std::string& p, std::string& e) { return d.loadSvm(p, e); }},
        {"head models", [&](const std::string& p, std::string& e) { return d.loadHeadModels(p, e); }},
        {"background", [&](const std::string& p, std::string& e) { return d.loadBg(p, e); }},
        {"head-shoulder list",
         [&](const std::string& p, std::string& e) { return d.loadHeadShoulderModel(::testing::TempDir() + "/", p.substr(p.rfind('/') + 1), e); }},
    };
    {
        std::ofstream(tempPath("garbage.txt")) << "nothing: 1 of this is a model\n";
    }
    for (const Load& l : loads)
        for (const char* file : {"missing_model.txt", "garbage.txt"}) {
            error.clear();
            EXPECT_FALSE(l.load(tempPath(file), error)) << l.name << " " << file;
            EXPECT_NE(error.find(file), std::string::npos) << l.name << ": " << error;
        }
    EXPECT_FALSE(d.isBgLoaded());
    EXPECT_FALSE(d.getSvm());
    EXPECT_FALSE(d.getHeadClassifier());
}

// Model files nested far deeper than any model, plain or compressed: refused
// with their name before OpenCV's storage reader could overflow its stack.
TEST(DepthDetector, DeeplyNestedSvmFilesAreRefused)
{
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "- ";
    const std::string yaml = "%YAML:1.0\nopencv_ml_svm:\n  " + nested + "1\n";
    std::string xml = "<?xml version=\"1.0\"?>\n<opencv_storage><opencv_ml_svm>";
    for (int i = 0; i < 50000; ++i)
        xml += "<_>";
    xml += "</opencv_ml_svm></opencv_storage>\n";
    std::ofstream(tempPath("deep_svm.yml")) << yaml;
    std::ofstream(tempPath("deep_svm.xml")) << xml;
    gzFile compressed = gzopen(tempPath("deep_svm.yml.gz").c_str(), "wb");
    ASSERT_NE(compressed, nullptr);
    ASSERT_EQ(gzwrite(compressed, yaml.data(), unsigned(yaml.size())), int(yaml.size()));
    ASSERT_EQ(gzclose(compressed), Z_OK);

    for (const char* file : {"deep_svm.yml", "deep_svm.xml", "deep_svm.yml.gz"}) {
        CDetectDepthObjs d;
        std::string error;
        EXPECT_FALSE(d.loadSvm(tempPath(file), error)) << file;
        EXPECT_NE(error.find(tempPath(file) + ": nested deeper than 100 levels"), std::string::npos) << error;
        EXPECT_FALSE(d.getSvm());
    }
}

} // namespace
