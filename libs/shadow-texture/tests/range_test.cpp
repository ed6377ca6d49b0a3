#include "bvRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <list>
#include <sstream>
#include <vector>

TEST(Range, LongestCircularRun)
{
    struct Case
    {
        std::vector<int> values;
        int maxGap;
        std::list<int> expected;
    } cases[] = {
        {{1, 1, 0, 0, 0, 0, 1, 1}, 1, {0, 1, 6, 7}}, // wraps round: wrapped part first
        {{1, 0, 1, 0, 1, 0}, 1, {0, 1, 2, 3, 4, 5}}, // every gap bridged: whole circle
        {{0, 0, 0, 0}, 1, {}},
        {{1, 0, 0, 1}, 0, {0, 3}}, // [3, 4] on the doubled sequence beats [0, 0]
        {{1, 1, 1, 1}, 0, {0, 1, 2, 3}},
        {{1, 1, 0, 1, 1, 0}, 0, {0, 1}}, // equal lengths: the first run stays
        {{0, 0, 1, 1, 1, 0, 0, 0}, 0, {2, 3, 4}},
        {{}, 0, {}},
        {{1}, 0, {0}},
    };
    for (const Case& c : cases) {
        std::list<int> out = {42};
        findLongestRange(c.values, c.maxGap, 1, out);
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.values);
    }
}

TEST(Range, RunMustBeginInTheFirstHalf)
{
    // The only run starts at index 3 of 6: the first half ends at 2.
    int start = 0, end = 0;
    EXPECT_FALSE(detectRange({0, 0, 0, 1, 1, 1}, 0, 1, start, end));
    // A run that begins in the first half may reach beyond it; it ends at
    // its last match, and skipped values before the first match are free.
    start = 0;
    ASSERT_TRUE(detectRange({0, 0, 1, 0, 1, 1, 0, 0}, 1, 1, start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    // A start at or past the middle finds nothing and changes nothing.
    start = 4;
    end = 9;
    EXPECT_FALSE(detectRange({1, 1, 1, 1, 1, 1, 1, 1}, 0, 1, start, end));
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 9);
}

TEST(Range, NoRunGivesMinusOne)
{
    int start = 5, end = 5;
    findLongestRangeNoLoop({0, 0, 0, 0}, 2, 1, start, end);
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
}

TEST(Range, DuplicateNeedsRoomForTwoCopies)
{
    std::vector<int> dst(5);
    EXPECT_THROW(duplicate({1, 2, 3}, dst), std::out_of_range);
    std::vector<int> ok(6);
    duplicate({1, 2, 3}, ok);
    EXPECT_EQ(ok, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST(Scores, ExponentialAndStepShapes)
{
    EXPECT_FLOAT_EQ(computeExponentialScore(10, 2, 10), 1.0f);
    EXPECT_FLOAT_EQ(computeExponentialScore(10, 2, 12), static_cast<float>(std::exp(-0.5)));
    EXPECT_FLOAT_EQ(computeExponentialScore(10, 0, 12), 0.0f);
    EXPECT_FLOAT_EQ(computeExponentialScore(10, 0, 10), 1.0f);

    struct Case
    {
        float x, expected;
    } cases[] = {{50, 3}, {54.9f, 3}, {55, 2}, {45, 2}, {59, 2}, {60, 1}, {40, 1}, {100, 1}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(computeSimpleScore(50, 5, 10, 3, 2, 1, c.x), c.expected) << c.x;
}

TEST(Rectangles, IntersectionAndTouchingEdges)
{
    struct Case
    {
        Rect a, b;
        bool overlap;
        Rect out;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {10, 0, 10, 10}},
        {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {20, 20, 10, 10}},
    };
    for (const Case& c : cases) {
        Rect out;
        EXPECT_EQ(hasIntersection(c.a, c.b, out), c.overlap);
        EXPECT_EQ(out, c.out);
    }
}

TEST(Files, EmptyFileTestConsumesNothing)
{
    std::istringstream empty("");
    EXPECT_TRUE(isEmptyFile(empty));
    std::istringstream some("abc");
    EXPECT_FALSE(isEmptyFile(some));
    std::string w;
    some >> w;
    EXPECT_EQ(w, "abc");
    std::ifstream missing("/nonexistent/file.txt");
    EXPECT_TRUE(isEmptyFile(missing));
}
