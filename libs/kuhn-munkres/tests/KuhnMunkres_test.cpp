// The shared assignment solver on its own, in integer and floating-point
// weights: optimum against every permutation, the labels' certificate, ties,
// forbidding weights and the empty matrix.

#include "KuhnMunkres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Owns the containers that the solver only refers to, so labels and matches can be inspected after
// the run.
template <typename Value>
struct Solution
{
    std::vector<Value> labelX, labelY, slack;
    std::vector<int> matchOfX, matchOfY, slackX, previousX;
    std::vector<bool> inTreeX, inTreeY;
    int matched = 0;
};

template <typename Value>
Solution<Value> solve(const std::vector<std::vector<Value>>& w)
{
    const int n = static_cast<int>(w.size());
    Solution<Value> r;
    // The labels must start at 0 because initLabels only ever raises them: a row of negative
    // weights keeps the label 0. In the match arrays -1 marks a free row or column.
    r.labelX.assign(n, Value(0));
    r.labelY.assign(n, Value(0));
    r.slack.assign(n, Value(0));
    r.matchOfX.assign(n, -1);
    r.matchOfY.assign(n, -1);
    r.slackX.assign(n, 0);
    r.previousX.assign(n, -1);
    r.inTreeX.assign(n, false);
    r.inTreeY.assign(n, false);
    // Holds references into r, so the solver writes its results, the matched count included,
    // straight into the value returned below.
    kuhnMunkres::StateOf<std::vector<Value>, std::vector<int>, std::vector<bool>, int> s{
        r.labelX, r.labelY, r.matchOfX, r.matchOfY, r.inTreeX, r.inTreeY, r.slack, r.slackX, r.previousX, r.matched, n};
    const auto cost = [&w](int x, int y) { return w[x][y]; };
    kuhnMunkres::initLabels(s, n, cost);
    kuhnMunkres::augment(s, n, cost, [&] {
        // The start value is also the step taken if no slack is smaller, so each real step must
        // stay below it. The largest weights in the table, about a million in size, do, and the
        // number still fits an int.
        kuhnMunkres::shiftLabels(s, n, kuhnMunkres::leastSlack(s, n, Value(1000000000)));
    });
    return r;
}

template <typename Value>
Value bestByPermutation(const std::vector<std::vector<Value>>& w)
{
    std::vector<int> p(w.size());
    // next_permutation reaches all orders only when it starts from the sorted one. The work grows
    // with n!, which is 24 sums for the largest case.
    std::iota(p.begin(), p.end(), 0);
    Value best = Value(0);
    bool first = true;
    do {
        Value sum = Value(0);
        for (std::size_t x = 0; x < w.size(); ++x)
            sum += w[x][static_cast<std::size_t>(p[x])];
        // The first sum is taken whatever its sign. Starting from 0 would be wrong for the case
        // with negative weights, whose best sum is -1 - 1 - 5 = -7.
        if (first || sum > best)
            best = sum;
        first = false;
    } while (std::next_permutation(p.begin(), p.end()));
    return best;
}

struct Case
{
    const char* what;
    std::vector<std::vector<int>> weights;
    std::vector<int> expected; // column of each row; empty: any optimum
};

// An expected matching is given where the result is pinned to one answer. In "classic three" {1,
// 0, 2} gives 10 + 9 + 39 = 58, against 57 for the diagonal.
const std::vector<Case> kCases = {
    {"empty", {}, {}},
    {"one cell", {{7}}, {0}},
    {"classic three", {{11, 10, 2}, {9, 7, 3}, {30, 40, 39}}, {1, 0, 2}},
    {"all equal: the lower index wins", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {0, 1, 2}},
    {"all zero", {{0, 0}, {0, 0}}, {0, 1}},
    {"anti-diagonal", {{0, 0, 9}, {0, 9, 0}, {9, 0, 0}}, {2, 1, 0}},
    {"forbidden cells (very negative)", {{-1000000, 4, 1}, {3, -1000000, 2}, {1, 5, -1000000}}, {}},
    {"negative weights", {{-3, -1, -7}, {-2, -8, -1}, {-5, -4, -6}}, {}},
    {"rectangular padded with zeros", {{4, 9, 0}, {8, 3, 0}, {0, 0, 0}}, {1, 0, 2}},
    {"four", {{1, 2, 3, 4}, {2, 4, 6, 8}, {3, 6, 9, 12}, {4, 8, 12, 16}}, {}},
};

// Has to return void because the ASSERT macros leave the function with a plain return; the
// caller's loop then goes on with the next case.
template <typename Value>
void checkCase(const Case& c)
{
    std::vector<std::vector<Value>> w;
    for (const auto& row : c.weights)
        w.emplace_back(row.begin(), row.end());
    const Solution<Value> r = solve(w);
    const int n = static_cast<int>(w.size());
    ASSERT_EQ(r.matched, n);
    Value sum = Value(0);
    std::vector<bool> used(n, false);
    for (int x = 0; x < n; ++x) {
        const int y = r.matchOfX[x];
        // Checked before y is used as an index, since a row without a partner would hold -1.
        ASSERT_GE(y, 0);
        ASSERT_FALSE(used[y]);
        used[y] = true;
        EXPECT_EQ(r.matchOfY[y], x);
        sum += w[x][y];
        // Feasible labels, tight on the matching: the certificate of the
        // optimum.
        for (int k = 0; k < n; ++k)
            EXPECT_GE(r.labelX[x] + r.labelY[k], w[x][k]);
        // No assignment can weigh more than the sum of all labels, because every cell is at most
        // its row label plus its column label. Equality on the matched cells means that this bound
        // is reached.
        EXPECT_EQ(r.labelX[x] + r.labelY[y], w[x][y]);
    }
    if (n > 0) {
        EXPECT_EQ(sum, bestByPermutation(w));
    }
    if (!c.expected.empty()) {
        EXPECT_EQ(r.matchOfX, c.expected);
    }
}

TEST(KuhnMunkres, IntegerWeights)
{
    for (const Case& c : kCases) {
        // Adds the case's name to any failure reported inside the loop body.
        SCOPED_TRACE(c.what);
        checkCase<int>(c);
    }
}

TEST(KuhnMunkres, FloatingPointWeightsGiveTheSameMatching)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        checkCase<double>(c);
        std::vector<std::vector<int>> wi = c.weights;
        std::vector<std::vector<double>> wd;
        for (const auto& row : wi)
            wd.emplace_back(row.begin(), row.end());
        // Also covers the cases without an expected matching. Whole numbers of this size are exact
        // in a double, so the solver's equality tests and ties come out alike.
        EXPECT_EQ(solve(wi).matchOfX, solve(wd).matchOfX);
    }
}

// The whole run on the solver's own containers gives the stepwise run's
// matching, whatever the size of the weights (label steps far beyond the
// stepwise run's starting step of 1e9 included).
TEST(KuhnMunkres, AssignGivesTheStepwiseMatching)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kuhnMunkres::assign(c.weights), solve(c.weights).matchOfX);
        std::vector<std::vector<double>> large;
        for (const auto& row : c.weights) {
            large.emplace_back();
            for (const int v : row)
                large.back().push_back(v * 1e12);
        }
        const std::vector<int> columns = kuhnMunkres::assign(large);
        // Must hold before the loop below indexes columns by row.
        ASSERT_EQ(columns.size(), large.size());
        double sum = 0.0;
        for (std::size_t x = 0; x < large.size(); ++x)
            sum += large[x][static_cast<std::size_t>(columns[x])];
        if (!large.empty()) {
            EXPECT_EQ(sum, bestByPermutation(large));
        }
        if (!c.expected.empty()) {
            EXPECT_EQ(columns, c.expected);
        }
    }
}

} // namespace
