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
