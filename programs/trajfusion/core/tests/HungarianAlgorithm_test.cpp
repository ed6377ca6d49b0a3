/*
 * Checks the assignment solver against hand-made matrices with known answers, on one object used
 * twice, on indices in the hundreds, and against dlib on random matrices. The solver returns the
 * total weight as an integer and leaves two results behind: assignment, with only the pairs that
 * score above zero, and matchOfX, with a column for every row. Both are read after the run that
 * fills them.
 */
#include "HungarianAlgorithm.h"

#include <dlib/optimization/max_cost_assignment.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Matrix = HungarianAlgorithm::CostMatrix;
using Pairs = std::vector<std::pair<int, int>>;

TEST(HungarianAlgorithmTest, KnownMatrices)
{
    struct Case {
        const char* name;
        Matrix cost;
        Pairs pairs;
        int weight;
    };
    // In the crossed case, taking the 10 first leaves 1 and 5, 16 in all, while 9 + 9 + 5 gives
    // 23. Pairs are compared in order, so they must come out by ascending row.
    const Case cases[] = {
        {"all zero: nothing scores, nothing is paired", Matrix(3, std::vector<double>(3, 0.0)), {}, 0},
        {"single scored pair", {{0, 0}, {0, 50}}, {{1, 1}}, 50},
        {"row 0 takes part like any other", {{40, 0}, {0, 0}}, {{0, 0}}, 40},
        {"crossed pairs beat the greedy choice", {{10, 9, 0}, {9, 1, 0}, {0, 0, 5}},
         {{0, 1}, {1, 0}, {2, 2}}, 23},
        {"weight truncated toward zero", {{187.9, 0}, {0, 0}}, {{0, 0}}, 187},
        {"negative costs are never accepted", {{-5, -1}, {-2, -7}}, {}, 0},
        {"equal weights: the lowest free row takes the first column",
         {{1, 1}, {1, 1}}, {{0, 0}, {1, 1}}, 2},
        {"the larger total beats the larger cell", {{30, 20}, {25, 0}},
         {{0, 1}, {1, 0}}, 45},
        {"rectangular data padded with zeros", {{0, 0, 0}, {0, 0, 0}, {0, 12, 0}}, {{2, 1}}, 12},
        {"empty", {}, {}, 0},
        {"cells that are not numbers score nothing",
         {{std::nan(""), 8}, {HUGE_VAL, 0}}, {{0, 1}}, 8},
        {"short rows are padded", {{0, 0, 0}, {}, {3}}, {{2, 0}}, 3},
        {"one by one", {{7}}, {{0, 0}}, 7},
    };
    for (const Case& c : cases) {
        // A fresh solver for each case, because pairs from an earlier run would stay in
        // assignment.
        HungarianAlgorithm h;
        EXPECT_EQ(h.hungarian(c.cost), c.weight) << c.name;
        EXPECT_EQ(h.assignment, c.pairs) << c.name;
    }
}

TEST(HungarianAlgorithmTest, PairsAppendAcrossRunsAndSizesAreUnbounded)
{
    HungarianAlgorithm h;
    h.hungarian({{0, 3}, {0, 0}});
    h.hungarian({{4, 0}, {0, 0}});
    // Row 0 appears twice, once from each run: the second run adds to the list and does not clear
    // it.
    EXPECT_EQ(h.assignment, (Pairs{{0, 1}, {0, 0}}));

    // Identifiers far beyond 20 index the matrix directly.
    const int n = 250;
    Matrix cost(n, std::vector<double>(n, 0.0));
    cost[230][241] = 9.5;
    cost[241][230] = 3.0;
    HungarianAlgorithm big;
    // 9.5 + 3.0 is 12.5, returned as 12.
    EXPECT_EQ(big.hungarian(cost), 12);
    EXPECT_EQ(big.assignment, (Pairs{{230, 241}, {241, 230}}));
}

// The total weight of the full assignment must match dlib's solver on
// random integer matrices, negative values and ties included.
TEST(HungarianAlgorithmTest, MatchesDlibOnRandomMatrices)
{
    // A fixed seed makes a failing trial repeatable.
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 300; ++trial) {
        // Sizes run from 1 to 30, ten times over.
        const int n = 1 + trial % 30;
        // Every third trial draws from a narrow range, such as 0 to 4, which forces many ties; odd
        // trials also allow negative values.
        const int spread = trial % 3 == 0 ? 4 : 1000;
        std::uniform_int_distribution<int> value(trial % 2 ? -spread : 0, spread);
        // dlib's solver needs an integer matrix, so the same values are kept here as long and in
        // cost as double.
        dlib::matrix<long> reference(n, n);
        Matrix cost(n, std::vector<double>(n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                cost[r][c] = double(reference(r, c) = value(rng));

        HungarianAlgorithm h;
        h.hungarian(cost);
        // A perfect matching...
        std::vector<bool> used(n, false);
        long total = 0;
        for (int r = 0; r < n; ++r) {
            // matchOfX also covers rows matched at zero or negative cost, which assignment leaves
            // out, so only it can give the full total.
            const int c = h.matchOfX[r];
            // The range is tested first, so used is never indexed with a bad column.
            ASSERT_TRUE(c >= 0 && c < n && !used[c]) << "trial " << trial;
            used[c] = true;
            total += reference(r, c);
        }
        // ...of maximum weight.
        const std::vector<long> best = dlib::max_cost_assignment(reference);
        // Only totals are compared, since with ties several different matchings can be equally
        // good.
        EXPECT_EQ(total, dlib::assignment_cost(reference, best)) << "trial " << trial << " n " << n;
        // Only pairs that score are reported.
        for (const auto& pair : h.assignment)
            EXPECT_GT(cost[pair.first][pair.second], 0.0);
    }
}

} // namespace
