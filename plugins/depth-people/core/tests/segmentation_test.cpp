// Region growing against a flood-fill oracle, and the cleaning steps around
// it: scene-change ratio, missing depth, edges, small regions, contours.

#include "DepthSegmentation.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace segmentation;

namespace {

// A small map drawn as text: '.' is background, a digit d is foreground at
// depth 1000 + d * step millimetres.
struct MaskCase
{
    const char* name;
    std::vector<std::string> rows;
    int step;
    int maxStep;
    int expectedObjects;
};

void parse(const MaskCase& m, TOMatrix<int>& depth, TOMatrix<int>& fg)
{
    const int h = int(m.rows.size()), w = int(m.rows[0].size());
    depth.init(w, h, 0);
    fg.init(w, h, 2);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const char ch = m.rows[std::size_t(r)][std::size_t(c)];
            if (ch != '.') {
                depth.set(c, r, 1000 + (ch - '0') * m.step);
                fg.set(c, r, 1);
            }
        }
}

// The oracle: cv::floodFill (4-connected, range floating with the pixel
// reached from) from every pixel the raster scan finds with a 5 x 5
// foreground window and not yet in a region. Returns the region index + 1
// per pixel (0 outside every region).
std::vector<int> floodOracle(const TOMatrix<int>& depth, const TOMatrix<int>& fg, int maxStep, int& regions)
{
    const int w = depth.width, h = depth.height;
    cv::Mat img(h, w, CV_32F);
    cv::Mat mask = cv::Mat::zeros(h + 2, w + 2, CV_8U);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            img.at<float>(r, c) = float(depth.get(c, r));
            if (!isForeground(fg.get(c, r)))
                mask.at<unsigned char>(r + 1, c + 1) = 255;
        }
    regions = 0;
    const double diff = maxStep - 0.5; // integer depths: strictly below maxStep
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (mask.at<unsigned char>(r + 1, c + 1) != 0)
                continue;
            bool window = r >= 2 && c >= 2 && r + 2 < h && c + 2 < w;
            for (int y = r - 2; window && y <= r + 2; ++y)
                for (int x = c - 2; window && x <= c + 2; ++x)
                    window = isForeground(fg.get(x, y));
            if (!window)
                continue;
            ++regions;
            cv::floodFill(img, mask, cv::Point(c, r), cv::Scalar(), nullptr, cv::Scalar(diff), cv::Scalar(diff),
                          4 | cv::FLOODFILL_MASK_ONLY | (regions << 8));
        }
    std::vector<int> out(std::size_t(w * h), 0);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int v = mask.at<unsigned char>(r + 1, c + 1);
            out[std::size_t(c + r * w)] = v == 255 ? 0 : v;
        }
    return out;
}

std::vector<std::string> block(int w, int h, int x0, int y0, int bw, int bh, char d = '0')
{
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
    for (int r = y0; r < y0 + bh; ++r)
        for (int c = x0; c < x0 + bw; ++c)
            rows[std::size_t(r)][std::size_t(c)] = d;
    return rows;
}

std::vector<std::string> randomBlobs(unsigned seed, int w, int h)
{
    std::mt19937 rng(seed);
    std::vector<std::string> rows(std::size_t(h), std::string(std::size_t(w), '.'));
    for (int b = 0; b < 6; ++b) {
        const int bw = 3 + int(rng() % 8), bh = 3 + int(rng() % 8);
        const int x0 = int(rng() % unsigned(w - bw)), y0 = int(rng() % unsigned(h - bh));
        const char d = char('0' + rng() % 10);
        for (int r = y0; r < y0 + bh; ++r)
            for (int c = x0; c < x0 + bw; ++c)
                rows[std::size_t(r)][std::size_t(c)] = d;
    }
    return rows;
}

std::vector<MaskCase> maskCases()
{
    std::vector<MaskCase> cases = {
        {"block5x5", block(9, 9, 2, 2, 5, 5), 100, 300, 1},
        {"strip4x20", block(24, 8, 2, 2, 20, 4), 100, 300, 0},
        {"blockCutByFirstRows", block(9, 9, 2, 0, 5, 4), 100, 300, 0},
        {"blockCutByFirstColumns", block(9, 9, 0, 2, 4, 5), 100, 300, 0},
        {"blockCutByLastColumns", block(9, 9, 5, 2, 4, 5), 100, 300, 0},
        {"blockOnFirstRows", block(9, 9, 2, 0, 5, 5), 100, 300, 1},
        {"joinedByOneLine",
         {"...............", ".00000...00000.", ".00000...00000.", ".00000000000000", ".00000...00000.",
          ".00000...00000.", "..............."},
         100, 300, 1},
        {"stepOf300Splits",
         {"............", ".0000011111.", ".0000011111.", ".0000011111.", ".0000011111.", ".0000011111.",
          "............"},
         300, 300, 2},
        {"stepOf299Joins",
         {"............", ".0000011111.", ".0000011111.", ".0000011111.", ".0000011111.", ".0000011111.",
          "............"},
         299, 300, 1},
        {"driftOf200PerPixel",
         {"............", ".0123456789.", ".0123456789.", ".0123456789.", ".0123456789.", ".0123456789.",
          "............"},
         200, 300, 1},
        {"ringAroundHole",
         {"...........", ".000000000.", ".000000000.", ".000000000.", ".00.....00.", ".00.....00.",
          ".000000000.", ".000000000.", ".000000000.", "..........."},
         100, 300, 0},
        {"nearSeparatedByFar",
         {"..............", ".000009900000.", ".000009900000.", ".000009900000.", ".000009900000.",
          ".000009900000.", ".............."},
         100, 300, 3}, // the start window reads only the foreground: the far strip starts its own
    };
    for (unsigned seed = 1; seed <= 6; ++seed)
        cases.push_back({"randomBlobs", randomBlobs(seed, 24, 18), 150, 300, -1});
    return cases;
}

} // namespace

TEST(Segmentation, RegionsMatchTheFloodFillOracle)
{
    for (const MaskCase& m : maskCases()) {
        SCOPED_TRACE(m.name);
        TOMatrix<int> depth, fg, labels;
        parse(m, depth, fg);
        std::list<DepthObj> objs;
        EXPECT_EQ(segmentDepthImg(depth, fg, labels, objs, m.maxStep), depth.height);
        int regions = 0;
        const std::vector<int> oracle = floodOracle(depth, fg, m.maxStep, regions);
        if (m.expectedObjects >= 0) {
            EXPECT_EQ(int(objs.size()), m.expectedObjects);
        }
        ASSERT_EQ(int(objs.size()), regions);
        // Same regions, numbered 101, 102, ... in the order the scan met them;
        // foreground no region reached keeps its label.
        for (int r = 0; r < depth.height; ++r)
            for (int c = 0; c < depth.width; ++c) {
                const int o = oracle[std::size_t(c + r * depth.width)];
                EXPECT_EQ(labels.get(c, r), o ? kFirstObjId - 1 + o : fg.get(c, r)) << c << "," << r;
            }
        EXPECT_TRUE(isGoodObjIds(labels, objs));
        for (const DepthObj& o : objs) {
            ASSERT_EQ(int(o.pixels.size()), o.count);
            Rect box{o.pixels.front().x, o.pixels.front().y, o.pixels.front().x, o.pixels.front().y};
            double sumX = 0, sumY = 0, sumD = 0;
            for (const DepthPix& p : o.pixels) {
                box = Rect(std::min(box.xTop, p.x), std::min(box.yTop, p.y), std::max(box.xBottom, p.x),
                           std::max(box.yBottom, p.y));
                sumX += p.x;
                sumY += p.y;
                sumD += p.depth;
                EXPECT_EQ(p.depth, depth.get(p.x, p.y));
            }
            EXPECT_EQ(o.bbox, box);
            EXPECT_NEAR(o.meanX, sumX / o.count, 1e-3);
            EXPECT_NEAR(o.meanY, sumY / o.count, 1e-3);
            EXPECT_DOUBLE_EQ(o.totalDepth, sumD);
        }
    }
}

// The scan of whole maps grows each region with the same pixels, in the same
// order, as the growing of a single object from its first pixel (the order is
// what later stages read first, last or in turn), from map to map of other
// sizes.
TEST(Segmentation, RegionsHoldTheirPixelsInTheOrderOfTheGrowing)
{
    for (const MaskCase& m : maskCases()) {
        SCOPED_TRACE(m.name);
        TOMatrix<int> depth, fg, labels;
        parse(m, depth, fg);
        std::list<DepthObj> objs;
        segmentDepthImg(depth, fg, labels, objs, m.maxStep);
        TOMatrix<int> grown = fg;
        for (const DepthObj& o : objs) {
            DepthObj one;
            one.curObjId = o.curObjId;
            segmentObj(m.maxStep, depth, grown, o.pixels.front().x, o.pixels.front().y, one);
            ASSERT_EQ(one.pixels.size(), o.pixels.size());
            auto p = o.pixels.begin();
            for (const DepthPix& q : one.pixels) {
                EXPECT_TRUE(p->x == q.x && p->y == q.y && p->depth == q.depth) << p->x << "," << p->y;
                ++p;
            }
        }
        EXPECT_EQ(labels.data, grown.data);
    }
}

TEST(Segmentation, OtherForegroundLabelsGrowAndIdentifiersNeverStartObjects)
{
    // Labels 4 and 5 count as foreground; a pixel already holding an object's
    // identifier is never grown again.
    TOMatrix<int> depth, fg, labels;
    depth.init(9, 9, 2000);
    fg.init(9, 9, 2);
    for (int r = 2; r < 7; ++r)
        for (int c = 2; c < 7; ++c)
            fg.set(c, r, c % 2 ? 4 : 5);
    std::list<DepthObj> objs;
    segmentDepthImg(depth, fg, labels, objs, 300);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().count, 25);
}

TEST(Segmentation, SceneChangeRatioKeepsItsDivisor)
{
    struct Case
    {
        int foregroundEvery; // every n-th sample is foreground (0: none)
        float prev;
        bool changed;
    };
    for (const Case& k : {Case{1, 0.f, true}, Case{0, 0.f, false}, Case{2, 0.3f, false}, Case{2, 0.f, false}}) {
        TOMatrix<int> fg;
        fg.init(640, 480, 2);
        int n = 0, set = 0;
        for (int r = 10; r <= 460; r += 10)
            for (int c = 10; c <= 620; c += 10, ++n)
                if (k.foregroundEvery && n % k.foregroundEvery == 0) {
                    fg.set(c, r, 1);
                    ++set;
                }
        float ratio = -1;
        EXPECT_EQ(isWholeSceneChanged(fg, k.prev, ratio), k.changed) << k.foregroundEvery << " " << k.prev;
        EXPECT_FLOAT_EQ(ratio, float(set) / 2961.0f);
    }
    // All 2852 samples: 0.963; 0.6 after 0.05 is a change (0.6 > 0.55).
    TOMatrix<int> all;
    all.init(640, 480, 1);
    float ratio = 0;
    EXPECT_TRUE(isWholeSceneChanged(all, 0.f, ratio));
    EXPECT_NEAR(ratio, 2852.0 / 2961.0, 1e-6);
    TOMatrix<int> some;
    some.init(640, 480, 2);
    int n = 0;
    for (int r = 10; r <= 460 && n < 1777; r += 10)
        for (int c = 10; c <= 620 && n < 1777; c += 10, ++n)
            some.set(c, r, 1);
    EXPECT_TRUE(isWholeSceneChanged(some, 0.05f, ratio));
    EXPECT_FALSE(isWholeSceneChanged(some, 0.2f, ratio));
    // A smaller frame is sampled where the grid falls inside it.
    TOMatrix<int> small;
    small.init(64, 48, 1);
    EXPECT_FALSE(isWholeSceneChanged(small, 0.f, ratio));
    EXPECT_FLOAT_EQ(ratio, 4.f * 6.f / 2961.f);
}

TEST(Segmentation, EdgesAndMissingDepthLeaveTheForeground)
{
    TOMatrix<int> depth;
    depth.init(40, 30, 3000);
    for (int r = 0; r < 30; ++r)
        for (int c = 20; c < 40; ++c)
            depth.set(c, r, c < 30 ? 3199 : 3500);
    depth.set(10, 10, 7000);
    depth.set(5, 20, 0);
    struct Case
    {
        int c, r;
        bool edge;
    };
    for (const Case& k : {Case{1, 15, true}, Case{38, 15, true}, Case{10, 1, true}, Case{10, 28, true},
                          Case{10, 10, false}, Case{18, 15, false}, Case{28, 15, true}, Case{31, 15, true},
                          Case{25, 15, false}, Case{5, 18, true}})
        EXPECT_EQ(isForegroundEdge(depth, k.c, k.r), k.edge) << k.c << "," << k.r;

    TOMatrix<int> fg;
    fg.init(40, 30, 1);
    eliminateZeroDepth(depth, fg);
    EXPECT_EQ(fg.get(5, 20), 2);
    EXPECT_EQ(fg.get(6, 20), 1);
    removeForegroundEdge(depth, fg);
    EXPECT_EQ(fg.get(28, 15), 2);
    EXPECT_EQ(fg.get(25, 15), 1);
    DepthPixList pixels = {{1, 15, 3000}, {25, 15, 3199}, {31, 15, 3500}};
    removeEdgePixels(depth, pixels);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels.front().x, 25);
}

// A 9 x 9 map around one foreground pixel without a reading (4, 4): 'a',
// 'b' and 'c' read 1500, 1600 and 1800 mm in the foreground, 'g' 1500 mm in
// the background; '.' is foreground without a reading, ' ' background
// without one.
struct GapCase
{
    const char* name;
    std::vector<std::string> rows;
    int filled; // the centre's depth afterwards
};

TEST(Segmentation, AGapInsideOneForegroundSurfaceTakesItsMedian)
{
    const GapCase cases[] = {
        {"a hole", {"", "", "  a a a", "  .....", "  a.. a", "  ... a", "  a a a", "", ""}, 1500},
        {"the median", {"", "", "  a b a", "  .....", "  b.. a", "  ... b", "  b a b", "", ""}, 1600},
        {"beside the outline", {"", "", "    aaaa", "    aaaa", "    .aaa", "    aaaa", "    aaaa", "", ""}, 0},
        {"between two surfaces", {"", "", "  a a cc", "  aa cc", "  a. ccc", "  a a cc", "  a a cc", "", ""}, 0},
        {"background around", {"", "", "  g g g", "  .....", "  g.. g", "  ... g", "  g g g", "", ""}, 0},
        {"too few readings", {"", "", "    a", "  .....", "  a.. a", "  ...", "    a", "", ""}, 0},
    };
    for (const GapCase& c : cases) {
        SCOPED_TRACE(c.name);
        TOMatrix<int> depth, fg;
        depth.init(9, 9, 0);
        fg.init(9, 9, 2);
        for (int r = 0; r < 9; ++r) {
            const std::string& row = c.rows[std::size_t(r)];
            for (int col = 0; col < int(row.size()); ++col) {
                const char ch = row[std::size_t(col)];
                depth.set(col, r, ch == 'a' || ch == 'g' ? 1500 : ch == 'b' ? 1600 : ch == 'c' ? 1800 : 0);
                fg.set(col, r, ch == ' ' || ch == 'g' ? 2 : 1);
            }
        }
        fg.set(4, 4, 1);
        const TOMatrix<int> before = depth;
        fillReadingGaps(fg, depth);
        EXPECT_EQ(depth.get(4, 4), c.filled);
        for (int r = 0; r < 9; ++r)
            for (int col = 0; col < 9; ++col)
                if (before.get(col, r) > 0)
                    EXPECT_EQ(depth.get(col, r), before.get(col, r)) << "a reading changed at " << col << "," << r;
    }
}

// A head seen from above, all hair: 60 % of its readings gone in specks. It
// grows into no region of 500 pixels as it comes; filled, it is one region
// within its outline. Before a wall, the background model calls the pixels
// without a reading foreground; where the room behind is beyond the sensor's
// range, it calls them background, as it calls the room.
TEST(Segmentation, AHeadThatLostMostOfItsReadingsIsOneRegionOnceFilled)
{
    const struct
    {
        const char* name;
        int room;      // the room's depth around the head, 0: no reading
        int holeLabel; // the label of the head's pixels without a reading
    } cases[] = {{"before a wall", 3000, 1}, {"beyond the sensor's range", 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TOMatrix<int> depth, fg;
        depth.init(80, 80, c.room);
        fg.init(80, 80, 2);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> draw(0, 1);
        int inside = 0;
        for (int r = 0; r < 80; ++r)
            for (int col = 0; col < 80; ++col) {
                const double d = std::hypot(col - 40, r - 40);
                if (d > 30)
                    continue;
                ++inside;
                const bool reading = draw(random) >= 0.6;
                depth.set(col, r, reading ? 1500 + int(d) : 0);
                fg.set(col, r, reading ? 1 : c.holeLabel);
            }
        auto regions = [](const TOMatrix<int>& depthMap, TOMatrix<int> fgMap) {
            eliminateZeroDepth(depthMap, fgMap);
            TOMatrix<int> labels;
            std::list<DepthObj> objs;
            segmentDepthImg(depthMap, fgMap, labels, objs, 300);
            eliminateSmallRegion(500, objs);
            return objs;
        };
        EXPECT_TRUE(regions(depth, fg).empty());
        fillReadingGaps(fg, depth);
        const std::list<DepthObj> objs = regions(depth, fg);
        ASSERT_EQ(objs.size(), 1u);
        EXPECT_GT(objs.front().count, inside * 9 / 10);
        // The outline of the disc (columns and rows 10 to 70), less a speck.
        const Rect& box = objs.front().bbox;
        for (const int side : {box.xTop, box.yTop, 80 - box.xBottom, 80 - box.yBottom}) {
            EXPECT_GE(side, 10);
            EXPECT_LE(side, 12);
        }
    }
}

TEST(Segmentation, SmallRegionsGoAtFiveHundredPixels)
{
    std::list<DepthObj> objs(3);
    int counts[] = {500, 501, 20};
    int i = 0;
    for (DepthObj& o : objs)
        o.count = counts[i++];
    eliminateSmallRegion(500, objs);
    ASSERT_EQ(objs.size(), 1u);
    EXPECT_EQ(objs.front().count, 501);
}

TEST(Segmentation, ContourIsTheLongestOuterOneInImageCoordinates)
{
    // Two blocks of one object (joined through a depth-continuous column
    // outside the box is impossible, so add them by hand): the larger block's
    // outline, every boundary point, shifted to image coordinates.
    DepthObj obj;
    for (int r = 10; r < 20; ++r)
        for (int c = 30; c < 36; ++c)
            addPixel(DepthPix(c, r, 2000), obj);
    for (int r = 10; r < 12; ++r)
        for (int c = 40; c < 42; ++c)
            addPixel(DepthPix(c, r, 2000), obj);
    constructBorder(obj);
    ASSERT_EQ(obj.border.size(), std::size_t(2 * (6 - 1) + 2 * (10 - 1)));
    for (const Pos& p : obj.border) {
        EXPECT_TRUE(p.x == 30 || p.x == 35 || p.y == 10 || p.y == 19) << p.x << "," << p.y;
        EXPECT_TRUE(p.x >= 30 && p.x <= 35 && p.y >= 10 && p.y <= 19);
    }
    // Below a person probability of 0.5 the old contour stays.
    obj.border = {Pos(1, 1)};
    obj.personProb = 0.3f;
    constructBorder(obj);
    ASSERT_EQ(obj.border.size(), 1u);
}

TEST(Segmentation, CameraConversionsUseTruncatedIntrinsics)
{
    CalibrationParameter cal{525.9f, 525.9f, 320.7f, 240.7f};
    Rect world;
    convertImg2WorldRect(Rect(0, 0, 639, 479), cal, 3000, world);
    EXPECT_EQ(world, Rect(-320 * 3000 / 525, -240 * 3000 / 525, 319 * 3000 / 525, 239 * 3000 / 525));
    DepthObj obj;
    addPixel(DepthPix(420, 140, 2000), obj);
    addPixel(DepthPix(421, 141, 2001), obj);
    update3dPosCentroid(cal, obj);
    EXPECT_FLOAT_EQ(obj.pos3D.z, 2000.5f);
    EXPECT_FLOAT_EQ(obj.pos3D.x, float(100 * 2000 / 525));
    EXPECT_FLOAT_EQ(obj.pos3D.y, float(-100 * 2000 / 525));
}
