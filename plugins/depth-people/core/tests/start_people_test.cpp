// People in view while the room is learnt: what stands above the floor is
// looked at, and the pixels of those found are kept out of the learnt room.

#include "StartPeople.h"

#include <gtest/gtest.h>

namespace {

TEST(StartPeople, OnlyWhatRisesAboveTheFloorUpToAHeadIsLookedAt)
{
    // A level camera 1.5 m above the floor: the floor is the plane y = 1500
    // (y down), so a reading's height is 1500 - y in millimetres.
    CalibrationParameter cal;
    cal.fx = cal.fy = 500;
    cal.cx = 0;
    cal.cy = 0;
    const std::vector<double> floor = {0, 1, 0, -1500};
    // One pixel per row at column 0; row r at depth 2000 lies at
    // y = r * 2000 / 500 = 4 r millimetres.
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

// A region of the image filled row by row: `widths[k]` pixels centred on
// column 320 on row top + k, all at `depth`.
DepthObj regionOf(int top, const std::vector<int>& widths, int depth, int worldWidth)
{
    DepthObj o;
    for (std::size_t k = 0; k < widths.size(); ++k)
        for (int x = 320 - widths[k] / 2; x < 320 - widths[k] / 2 + widths[k]; ++x)
            o.pixels.emplace_back(x, top + int(k), depth);
    o.bbox = Rect{320 - 50, top, 320 + 50, top + int(widths.size()) - 1};
    o.worldBbox = Rect{0, 0, worldWidth, 1000};
    o.pos3D = Geometry::Pos3D(0, 0, float(depth));
    o.count = int(o.pixels.size());
    return o;
}

// `o` with the depth of its pixel k (in the order of its rows) given by
// depthOf(k, pixels).
template <typename DepthOf>
DepthObj withDepths(DepthObj o, DepthOf depthOf)
{
    const int n = int(o.pixels.size());
    int k = 0;
    for (DepthPix& p : o.pixels)
        p.depth = depthOf(k++, n);
    return o;
}

TEST(StartPeople, ARegionOfTheRoomIsAPersonByItsShapeAndHeadEvidenceOverTheWarmUp)
{
    CalibrationParameter cal; // fy 591: a head of 250 mm is 49 pixels at 3 m
    // Rows of a body seen from the front at 3 m: a head of 20 pixels wide
    // over shoulders of 60; a post as wide all along.
    std::vector<int> body(200, 60), post(200, 25);
    std::fill(body.begin(), body.begin() + 49, 20);
    // Low and narrow across the view: a body lying along it (1.6 m from its
    // nearest row to its farthest), or a chair at 3 m whose last 1 % of
    // readings (its edges mixed with the wall 1.2 m behind) lie farther.
    const DepthObj low = regionOf(300, std::vector<int>(40, 60), 3000, 500);
    const DepthObj alongTheView = withDepths(low, [](int k, int n) { return 3000 + 1600 * k / n; });
    const DepthObj strayReadings = withDepths(low, [](int k, int n) { return 100 * k >= 99 * n ? 4200 : 3000; });
    const struct
    {
        const char* what;
        DepthObj region;
        int top;
        bool shaped;
    } cases[] = {
        {"standing", regionOf(100, body, 3000, 500), 1700, true},
        {"seated", regionOf(100, body, 3000, 700), 1250, true},
        {"lying", regionOf(300, std::vector<int>(40, 120), 3000, 1500), 350, true},
        {"lying along the view", alongTheView, 350, true},
        {"a chair with stray readings behind it", strayReadings, 950, false},
        {"a post with a round top", regionOf(100, post, 3000, 350), 1600, false},
        {"narrower than a body", regionOf(100, body, 3000, 250), 1700, false},
        {"as low as a chair's back", regionOf(100, body, 3000, 500), 950, false},
        {"higher than a head", regionOf(100, body, 3000, 500), 2300, false},
        {"cut by the image's top", regionOf(0, body, 3000, 500), 1700, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(startPeople::shapedAsPerson(cal, c.region, c.top), c.shaped) << c.what;

    // Head evidence: the upright need a surer head than the lying.
    DepthObj head = regionOf(100, body, 3000, 500);
    head.headCenter.score = 0.9f;
    EXPECT_FALSE(startPeople::hasHeadEvidence(head, 1700));
    EXPECT_TRUE(startPeople::hasHeadEvidence(head, 350));

    // Over the warm-up: at least 60 % of the frames seen, and one at least.
    const struct
    {
        int seen, good;
        bool enough;
    } evidence[] = {{1, 1, true}, {1, 0, false}, {10, 6, true}, {10, 5, false}, {3, 2, true}};
    for (const auto& e : evidence)
        EXPECT_EQ((startPeople::Evidence{e.seen, e.good}.enough()), e.enough) << e.good << " of " << e.seen;
}

} // namespace
