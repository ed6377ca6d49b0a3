/*
 * Checks the warping of two trajectories against results that can be worked out independently.
 * Small builders make tracklets with consecutive frame numbers, and one helper runs the warping on
 * copies and gathers its three parallel outputs: accumulated distances, index pairs and frame
 * pairs. The path cells are then compared with a plain full-grid computation, or with cells known
 * in advance for identical, tied, very short and unequal inputs. Random inputs come from fixed
 * seeds, so a failure can be repeated with the same library.
 */
#include "DynamicTimeWarping.h"
#include "Tracklet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Cell = DynamicTimeWarping::Cell;

// Point i gets frame firstFrame + i, so by default index 1 is frame 101. Only points and frames
// are filled; the tracklet's other fields keep their defaults.
Tracklet makeTracklet(const std::vector<Tracklet::Point>& points, int firstFrame = 100)
{
    Tracklet t;
    t.points = points;
    for (size_t i = 0; i < points.size(); ++i)
        t.frames.push_back(firstFrame + int(i));
    return t;
}

// The generator is taken by reference so that its state advances: two calls in a row give two
// different walks. Each step moves at most 8 pixels along each axis.
std::vector<Tracklet::Point> randomWalk(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> step(-8.0, 8.0);
    std::vector<Tracklet::Point> points;
    double x = 600, y = 240;
    for (int i = 0; i < n; ++i) {
        x += step(rng);
        y += step(rng);
        points.emplace_back(x, y);
    }
    return points;
}

// Plain accumulated cost over the whole grid: the first points of both
// sequences form the boundary, cell (0, 0) costs nothing and the rest of
// row 0 and column 0 is unreachable.
std::vector<std::vector<double>> reference(const Tracklet& a, const Tracklet& b)
{
    // Both sequences need at least one point, since d[0][0] is written unconditionally. With the
    // rest of the boundary at 99999.9, cheap paths leave (0, 0) diagonally into (1, 1), and the
    // distance between the two first points is never counted.
    const size_t n = a.points.size(), m = b.points.size();
    std::vector<std::vector<double>> d(n, std::vector<double>(m, 99999.9));
    d[0][0] = 0.0;
    for (size_t i = 1; i < n; ++i)
        for (size_t j = 1; j < m; ++j)
            d[i][j] = std::hypot(a.points[i].first - b.points[j].first,
                                 a.points[i].second - b.points[j].second) +
                      std::min({d[i - 1][j - 1], d[i - 1][j], d[i][j - 1]});
    return d;
}

struct Warp {
    std::vector<double> distances;
    std::vector<Cell> coords;
    std::vector<Cell> frames;
};

Warp warp(Tracklet a, Tracklet b)
{
    Warp run;
    DynamicTimeWarping().performDynamicTimeWarping(a, b, run.distances, run.coords, run.frames,
                                                   false);
    return run;
}

TEST(DynamicTimeWarpingTest, IdenticalTrackletsFollowTheDiagonal)
{
    std::mt19937 rng(3);
    const Tracklet t = makeTracklet(randomWalk(rng, 12));
    const Warp run = warp(t, t);
    // Twelve points give eleven cells, (1, 1) to (11, 11), because point 0 is only the boundary.
    ASSERT_EQ(run.coords.size(), 11u);
    for (size_t k = 0; k < run.coords.size(); ++k) {
        EXPECT_EQ(run.coords[k], Cell(int(k) + 1, int(k) + 1));
        EXPECT_EQ(run.frames[k], Cell(101 + int(k), 101 + int(k)));
        EXPECT_EQ(run.distances[k], 0.0);
    }
}

TEST(DynamicTimeWarpingTest, AgreesWithPlainAccumulatedCost)
{
    std::mt19937 rng(11);
    // The lengths lie on both sides of 15 and 30, where a further window may come into play, as
    // well as well away from them.
    for (int n : {2, 5, 9, 14, 15, 16, 29, 30, 31, 44, 60, 100}) {
        const Tracklet a = makeTracklet(randomWalk(rng, n));
        const Tracklet b = makeTracklet(randomWalk(rng, n));
        const auto full = reference(a, b);
        const Warp run = warp(a, b);
        ASSERT_EQ(run.coords.size(), run.distances.size());
        ASSERT_EQ(run.coords.size(), run.frames.size());
        // Starting from the boundary cell makes the step checks below pin the first cell: its
        // indices are at least 1 and at most one step from 0, so it must be (1, 1).
        Cell previous(0, 0);
        for (size_t k = 0; k < run.coords.size(); ++k) {
            const Cell c = run.coords[k];
            ASSERT_TRUE(c.first >= 1 && c.first < n && c.second >= 1 && c.second < n)
                << "n=" << n << " cell " << c.first << "," << c.second;
            // Monotone steps of at most one point in each sequence.
            EXPECT_GE(c.first - previous.first, 0);
            EXPECT_GE(c.second - previous.second, 0);
            EXPECT_LE(c.first - previous.first, 1);
            EXPECT_LE(c.second - previous.second, 1);
            EXPECT_NE(c, previous);
            previous = c;
            // Both tracklets number their frames from 100, so a's frame list also serves for the
            // index into b.
            EXPECT_EQ(run.frames[k], Cell(a.frames[c.first], a.frames[c.second]));
            // One window computes the full accumulated cost; later windows
            // see only part of the boundary and can only cost more.
            if (n < 15) {
                EXPECT_NEAR(run.distances[k], full[c.first][c.second], 1e-9) << "n=" << n;
            } else {
                EXPECT_GE(run.distances[k], full[c.first][c.second] - 1e-9) << "n=" << n;
            }
        }
        if (n >= 2) {
            EXPECT_FALSE(run.coords.empty()) << "n=" << n;
        }
    }
}

TEST(DynamicTimeWarpingTest, LongTrackletsReachTheirEnd)
{
    std::mt19937 rng(5);
    const Tracklet t = makeTracklet(randomWalk(rng, 100));
    const Warp run = warp(t, t);
    ASSERT_FALSE(run.coords.empty());
    for (size_t k = 0; k < run.coords.size(); ++k) {
        EXPECT_EQ(run.coords[k].first, run.coords[k].second);
        EXPECT_EQ(run.distances[k], 0.0);
    }
    // The path has to get past point 80 of the last index 99; it is not required to end on the
    // very last point.
    EXPECT_GT(run.coords.back().first, 80);
}

TEST(DynamicTimeWarpingTest, TiesAndShortInputs)
{
    // All three neighbours equal: the diagonal is taken.
    const Tracklet repeated = makeTracklet({{9, 9}, {1, 0}, {1, 0}, {2, 0}});
    // Points 1 and 2 coincide, so after (1, 1) the cells (1, 2), (2, 1) and (2, 2) all accumulate
    // 0 and only the tie rule decides.
    const Warp same = warp(repeated, repeated);
    ASSERT_GE(same.coords.size(), 2u);
    EXPECT_EQ(same.coords[1], Cell(2, 2));

    // Down and right equal (1) and the diagonal dearer (sqrt 2): down.
    const Tracklet a = makeTracklet({{9, 9}, {0, 0}, {1, 0}});
    // The first points differ, yet cell (1, 1) still costs 0 because the boundary is not scored.
    // The first index of a cell belongs to a, so down means advancing a to (2, 1).
    const Tracklet b = makeTracklet({{7, 7}, {0, 0}, {0, 1}});
    const Warp run = warp(a, b);
    ASSERT_GE(run.coords.size(), 2u);
    EXPECT_EQ(run.coords[0], Cell(1, 1));
    EXPECT_EQ(run.coords[1], Cell(2, 1));

    // With one point or none there is no cell beyond the boundary, so the path is empty.
    EXPECT_TRUE(warp(makeTracklet({{5, 5}}), makeTracklet({{5, 5}})).coords.empty());
    EXPECT_TRUE(warp(makeTracklet({}), makeTracklet({})).coords.empty());

    // Unequal lengths never name a point that does not exist.
    std::mt19937 rng(8);
    const Tracklet longer = makeTracklet(randomWalk(rng, 40));
    const Tracklet shorter = makeTracklet(randomWalk(rng, 7));
    // Both argument orders are tried, as the shorter sequence may be either one. In each cell at
    // least one index must stay below 7, the shorter length.
    for (const Warp& r : {warp(longer, shorter), warp(shorter, longer)})
        for (const Cell& c : r.coords) {
            EXPECT_LT(c.first, 40);
            EXPECT_LT(c.second, 40);
            EXPECT_TRUE(c.first < 7 || c.second < 7);
        }
}

} // namespace
