#include "Correspondence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Correspondence;

namespace {

DepthObj object(int count, float x, float z, std::uint64_t time, int id = -1)
{
    DepthObj o;
    o.count = count;
    o.pos3D = Geometry::Pos3D(x, 0, z);
    o.timestamp = time;
    o.objId = id;
    o.bbox = Rect(int(x / 10) + 300, 100, int(x / 10) + 340, 300);
    return o;
}

const CalibrationParameter calibration;
const TOMatrix<int> noMap;

} // namespace

TEST(Correspondence, ScoreOfSizeAndNearness)
{
    struct Case
    {
        int prevCount, curCount;
        float prevZ, curZ, moved;
        std::uint64_t dt;
        float expected;
    } cases[] = {
        {1000, 1000, 2000, 2000, 125, 100, 0.5f},              // bound 250 mm at 100 ms
        {1000, 1000, 2000, 2000, 100, 40, 0.5f},               // bound 200 mm at 40 ms
        {1000, 1000, 2000, 2000, 201, 40, 0.0f},               // beyond the bound
        {1000, 1000, 2000, 2000, 199.99f, 40, 0.0001f},        // the floor
        {1000, 1000, 2000, 2000, 0, 0, 1.0f},                  // same time: at least 200 mm
        {1000, 1250, 2000, 2000, 0, 40, std::exp(-0.32f)},     // 250 / 1250 = 0.2, the smaller of 0.2 and 0.25
        {1000, 250, 2000, 4000, 0, 1000, 0.2f},                // a quarter of the pixels at twice the depth, 2 m in 1 s
        {1000, 1600, 2000, 2000, 0, 40, std::exp(-1.125f)},    // 0.6 and 0.375: the smaller
        {1000, 2100, 2000, 2000, 0, 40, 0.0f},                 // 1.1 and 0.52: no match
        {0, 0, 0, 0, 0, 40, 0.0f},                             // no pixels, no depth
    };
    for (const Case& c : cases) {
        DepthObj prev = object(c.prevCount, 0, c.prevZ, 1000);
        DepthObj cur = object(c.curCount, c.moved, c.curZ, 1000 + c.dt);
        cur.pos3D.z = c.curZ;
        float s = -1;
        computeCorrespondenceScore(calibration, noMap, prev, cur, s);
        EXPECT_NEAR(s, c.expected, 1e-5) << c.prevCount << " " << c.curCount << " " << c.moved << " " << c.dt;
    }
}

TEST(Correspondence, GreedyAssignmentTakesBestScoresFirst)
{
    struct Case
    {
        int prev, cur;
        std::vector<float> scores; // row by row: current objects, then previous
        std::vector<std::pair<int, int>> matches;
    } cases[] = {
        // Both current objects best with previous 0: the higher wins, the
        // other takes previous 1 only at 0.01 or more.
        {2, 2, {0.9f, 0.5f, 0.8f, 0.005f}, {{0, 0}}},
        {2, 2, {0.9f, 0.5f, 0.8f, 0.01f}, {{0, 0}, {1, 1}}},
        {2, 2, {0.6f, 0.5f, 0.8f, 0.3f}, {{0, 1}, {1, 0}}},
        // Equal maxima: the first column by column wins.
        {2, 2, {0.0f, 0.7f, 0.7f, 0.0f}, {{0, 1}, {1, 0}}},
        // More current than previous objects: one round per previous object.
        {1, 3, {0.2f, 0.4f, 0.3f}, {{0, 1}}},
        {0, 2, {}, {}},
    };
    for (const Case& c : cases) {
        TOMatrix<float> m;
        m.init(c.prev, c.cur, 0);
        for (int j = 0; j < c.cur; ++j)
            for (int i = 0; i < c.prev; ++i)
                m.set(i, j, c.scores[std::size_t(j * c.prev + i)]);
        std::list<Correspondance> out;
        findCorrespondances(m, out);
        ASSERT_EQ(out.size(), c.matches.size());
        auto it = out.begin();
        for (const auto& expected : c.matches) {
            EXPECT_EQ(it->prevIndex, expected.first);
            EXPECT_EQ(it->curIndex, expected.second);
            ++it;
        }
    }
}

TEST(Correspondence, IdentifiersAndEvidenceCarryOver)
{
    std::list<DepthObj> prev = {object(1000, 0, 2000, 0, 1), object(1000, 1000, 2000, 0, 2),
                                object(1000, 2000, 2000, 0, 3)};
    prev.front().isPerson = true;
    prev.front().personProb = 0.9f;
    prev.front().distinctCount = 4;
    prev.front().wasDistinct = true;
    // Object 1 moves 50 mm; the others are gone; two new objects far away.
    std::list<DepthObj> cur = {object(5000, 5000, 2000, 100), object(1000, 50, 2000, 100),
                               object(1000, -3000, 2000, 100)};
    int analysed = 0;
    AppearanceUpdate appearance = [&analysed](bool strategy, DepthObj& o) {
        EXPECT_FALSE(strategy);
        ++analysed;
        o.isPerson = false; // what the analysis says must not undo the evidence
    };
    updateCorrespondence(calibration, noMap, appearance, prev, false, cur);
    EXPECT_EQ(analysed, 3);
    std::vector<DepthObj> c(cur.begin(), cur.end());
    EXPECT_EQ(c[1].objId, 1);
    EXPECT_TRUE(c[1].isMatched);
    EXPECT_FLOAT_EQ(c[1].personProb, 0.9f);
    EXPECT_EQ(c[1].distinctCount, 4);
    EXPECT_TRUE(c[1].wasDistinct);
    EXPECT_TRUE(c[1].isStableBox);
    // New identifiers follow the largest one kept: 2 and 3 are given again.
    EXPECT_EQ(c[0].objId, 2);
    EXPECT_EQ(c[2].objId, 3);
    EXPECT_FALSE(c[0].isMatched);
    EXPECT_FLOAT_EQ(c[0].personProb, 0.5f);

    // The first frame: every object new, identifiers from 1.
    std::list<DepthObj> first = {object(1000, 0, 2000, 0), object(1000, 900, 2000, 0)};
    updateCorrespondence(calibration, noMap, nullptr, {}, false, first);
    EXPECT_EQ(first.front().objId, 1);
    EXPECT_EQ(first.back().objId, 2);
}

// A filled box of pixels at a depth.
DepthObj pixelBox(int x0, int y0, int x1, int y1, int depth, bool person = false)
{
    DepthObj o;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            o.pixels.push_back(DepthPix(x, y, depth));
    o.count = int(o.pixels.size());
    o.bbox = Rect(x0, y0, x1, y1);
    o.pos3D = Geometry::Pos3D(0, 0, float(depth));
    o.isPerson = person;
    return o;
}

TEST(Correspondence, PersonWhoseOutlineChangesMuchIsContinued)
{
    struct Case
    {
        const char* name;
        bool person;
        std::vector<DepthObj> current;
        int continuedBy; // index in current, -1: none
    };
    const DepthObj before = pixelBox(100, 100, 139, 199, 3000, true); // 4000 pixels
    Case cases[] = {
        // Sits down: twice as many pixels, beyond the size match.
        {"grown", true, {pixelBox(95, 120, 174, 219, 3100)}, 0},
        {"notAPerson", false, {pixelBox(95, 120, 174, 219, 3100)}, -1},
        {"fartherThan500mm", true, {pixelBox(95, 120, 174, 219, 3600)}, -1},
        // Splits into a small piece inside the old outline and the moved
        // person sharing more of it: the person continues.
        {"split", true, {pixelBox(100, 180, 119, 199, 3200), pixelBox(110, 95, 189, 204, 3000)}, 1},
        {"elsewhere", true, {pixelBox(300, 100, 399, 199, 3000)}, -1},
    };
    for (Case& c : cases) {
        DepthObj prev = before;
        prev.isPerson = c.person;
        prev.objId = 7;
        prev.distinctCount = 5;
        std::list<DepthObj> cur(c.current.begin(), c.current.end());
        updateCorrespondence(calibration, noMap, nullptr, {prev}, false, cur);
        int i = 0;
        for (const DepthObj& o : cur) {
            const bool continued = i++ == c.continuedBy;
            EXPECT_EQ(o.objId == 7, continued) << c.name;
            EXPECT_EQ(o.isPerson, continued) << c.name;
            EXPECT_EQ(o.distinctCount, continued ? 5 : 0) << c.name;
        }
    }
}

TEST(Correspondence, BoxCloseness)
{
    struct Case
    {
        Rect a, b;
        int reach;
        bool close;
    } cases[] = {
        {{10, 10, 20, 20}, {15, 15, 30, 30}, 0, true},      // a corner of a inside b
        {{10, 10, 20, 20}, {20, 20, 30, 30}, 0, true},      // on the edge counts
        {{0, 0, 100, 100}, {40, 40, 60, 60}, 10, false},    // a encloses b: no corner of a inside
        {{0, 0, 100, 100}, {5, 5, 60, 60}, 10, true},       // top-left corners within reach
        {{0, 0, 100, 100}, {40, 40, 95, 95}, 10, true},     // bottom-right corners within reach
        {{0, 0, 100, 100}, {10, 5, 60, 60}, 10, false},     // reach is strict
        {{40, 40, 60, 60}, {0, 0, 100, 100}, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isCloseBBox(c.reach, c.a, c.b), c.close)
            << c.a.xTop << "," << c.a.yTop << " " << c.b.xTop << "," << c.b.yTop;
}
