/*
 * Checks the assignment solver against independent answers: exhaustive search for up to 7 agents,
 * dlib on larger integer matrices, and fixed expected matchings on small ones. Weights, with a row
 * per agent and a column per task, go through cells into a BipartiteGraph; solve runs the solver
 * and reads the matched flags back as a task per agent and a total. Other tests call the solver
 * directly for the failure case, its helpers and its printed text. Trace tests also change the
 * global _Verbose and capture standard output, so both must be restored before the next test.
 */
#include "assignment/Hungarian.h"

#include <gtest/gtest.h>

#include <dlib/matrix.h>
#include <dlib/optimization/max_cost_assignment.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <string>

namespace {

using Matrix = BipartiteGraph::Matrix;

Matrix cells(const std::vector<std::vector<double>>& weights)
{
    Matrix m(weights.size());
    for (std::size_t r = 0; r < weights.size(); ++r)
        for (double w : weights[r]) {
            // Only the weight is set; the other members, such as the matched flag, keep the
            // defaults of Edge.
            Edge e;
            e.weight = w;
            m[r].push_back(e);
        }
    return m;
}

struct Solved
{
    bool ok = false;
    std::vector<long> taskOfAgent; // -1 when unmatched
    double value = 0.0;
};

// A failed run is still read out, so ok must be checked before the matching is taken as complete.
// Two agents on one task go unnoticed here; expectPermutation finds them.
Solved solve(const std::vector<std::vector<double>>& weights)
{
    BipartiteGraph g;
    g.ConstructBG(cells(weights));
    Hungarian h(g);
    Solved s;
    s.ok = h.HungarianAlgo();
    s.taskOfAgent.assign(weights.size(), -1);
    for (std::size_t a = 0; a < h.graph.matrix.size(); ++a)
        for (std::size_t t = 0; t < h.graph.matrix[a].size(); ++t)
            if (h.graph.matrix[a][t].matched) {
                // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a
                // function that returns a value.
                EXPECT_EQ(s.taskOfAgent[a], -1) << "agent " << a << " matched twice";
                s.taskOfAgent[a] = long(t);
                // Summed from the input, not from the graph's edges, so an agent matched on a NaN
                // cell makes the total NaN.
                s.value += weights[a][t];
            }
    return s;
}

// Every agent on its own task.
void expectPermutation(const Solved& s, std::size_t tasks)
{
    // Sorted in a copy so that equal tasks become neighbours; two unmatched agents (-1, -1) also
    // count as a duplicate, and a single -1 fails the range check below.
    std::vector<long> seen = s.taskOfAgent;
    std::sort(seen.begin(), seen.end());
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its remaining
    // checks still run.
    ASSERT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    for (long t : seen)
        ASSERT_TRUE(t >= 0 && std::size_t(t) < tasks);
}

// Tries each of the n! ways to give n agents the first n columns, so the matrix must be square for
// this to be the optimum. The cost limits the callers to n = 7, which is 5,040 permutations per
// matrix.
double bruteForce(const std::vector<std::vector<double>>& w)
{
    std::vector<int> p(w.size());
    // next_permutation returns false after the last ordering, so starting from the sorted order is
    // what makes the loop visit all of them.
    std::iota(p.begin(), p.end(), 0);
    double best = -std::numeric_limits<double>::infinity();
    do {
        double sum = 0;
        for (std::size_t a = 0; a < p.size(); ++a)
            sum += w[a][std::size_t(p[a])];
        best = std::max(best, sum);
    } while (std::next_permutation(p.begin(), p.end()));
    return best;
}

// Each cell takes one draw to decide whether it is zero and, if not, a second for its value: a
// whole number from 0 to 999 or a real below 1. With zeros = 0.0 the first test never holds, since
// draws are at least 0.
std::vector<std::vector<double>> randomMatrix(std::mt19937& random, int n, bool integer, double zeros)
{
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::vector<double>> w(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
    for (auto& row : w)
        for (double& x : row)
            x = u(random) < zeros ? 0.0 : (integer ? std::floor(u(random) * 1000) : u(random));
    return w;
}

TEST(Hungarian, OptimalAgainstExhaustiveSearchUpToSeven)
{
    // The seed is fixed, but each matrix depends on all draws before it: changing the loop bounds
    // or the order of draws changes the later matrices too.
    std::mt19937 random(7);
    for (int n = 1; n <= 7; ++n)
        for (int trial = 0; trial < 30; ++trial) {
            // link-score-like matrices: many cells no link reaches (0), ties.
            const auto w = randomMatrix(random, n, trial % 3 == 0, trial % 2 ? 0.5 : 0.0);
            const Solved s = solve(w);
            ASSERT_TRUE(s.ok) << "n=" << n << " trial=" << trial;
            expectPermutation(s, std::size_t(n));
            EXPECT_NEAR(s.value, bruteForce(w), 1e-6) << "n=" << n << " trial=" << trial;
        }
}

TEST(Hungarian, OptimalAgainstDlibOnLargerMatrices)
{
    std::mt19937 random(11);
    for (int n : {8, 15, 30, 50})
        for (int trial = 0; trial < 4; ++trial) {
            // dlib solves integer costs: integer weights keep both exact.
            const auto w = randomMatrix(random, n, true, trial % 2 ? 0.6 : 0.0);
            dlib::matrix<long> cost(n, n);
            for (int r = 0; r < n; ++r)
                for (int c = 0; c < n; ++c)
                    cost(r, c) = long(w[std::size_t(r)][std::size_t(c)]);
            // Totals stay below 50 * 1000, which a double holds exactly, so the comparison below
            // needs no wider tolerance. Only totals are compared, as ties may be resolved
            // differently.
            const double expected = double(dlib::assignment_cost(cost, dlib::max_cost_assignment(cost)));
            const Solved s = solve(w);
            ASSERT_TRUE(s.ok) << "n=" << n;
            expectPermutation(s, std::size_t(n));
            EXPECT_DOUBLE_EQ(s.value, expected) << "n=" << n << " trial=" << trial;
        }
}

// Scores about the equality tolerance (1e-7) apart: steps of 1e-8 over 2e-6,
// or a link score and its float neighbour. Either of two near-equal cells may
// be taken, so the value is optimal up to the tolerance: every cell stays
// within 1e-7 of its labels, every matched cell too, hence 2e-7 per agent.
TEST(Hungarian, NearTiesOptimalUpToTheTolerance)
{
    std::mt19937 random(13);
    for (int n = 1; n <= 7; ++n)
        for (int trial = 0; trial < 40; ++trial) {
            auto w = std::vector<std::vector<double>>(std::size_t(n), std::vector<double>(std::size_t(n)));
            for (auto& row : w)
                for (double& x : row) {
                    const float score = trial % 4 < 2 ? 0.5f : 0.7f;
                    // Odd trials use the 1e-8 steps, even ones the float neighbours. Floats
                    // between 0.5 and 1 lie about 6e-8 apart, so two neighbouring scores fall
                    // within the 1e-7 tolerance.
                    x = trial % 2 ? 0.5 + 1e-8 * double(random() % 200)
                                  : double(random() % 2 ? std::nextafter(score, 1.0f) : score);
                }
            const Solved s = solve(w);
            ASSERT_TRUE(s.ok) << "n=" << n << " trial=" << trial;
            expectPermutation(s, std::size_t(n));
            // One-sided, because a valid permutation cannot beat the exhaustive optimum by more
            // than rounding. For n = 7 the allowed shortfall is 1.4e-6.
            EXPECT_LE(bruteForce(w) - s.value, 2e-7 * n) << "n=" << n << " trial=" << trial;
        }
}

struct Case
{
    const char* name;
    std::vector<std::vector<double>> weights;
    std::vector<long> taskOfAgent;
};

TEST(Hungarian, ResultsOnSmallMatrices)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the crossing case, 0.8 + 0.85 = 1.65 beats 0.9 + 0.1 = 1.0, although 0.9 is the largest
    // cell. In the last case the diagonal sums to 1.00000016 and the crossing to 1.00000021; the
    // solver keeps the diagonal although it is 5e-8 lower, because such cells count as equal.
    const std::vector<Case> cases = {
        {"single cell", {{0.7}}, {0}},
        {"equal weights go to the diagonal", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 1, 2}},
        {"all zero", {{0, 0}, {0, 0}}, {0, 1}},
        {"crossing beats greedy", {{0.9, 0.8}, {0.85, 0.1}}, {1, 0}},
        {"NaN counts as zero", {{nan, 0.5}, {0.4, nan}}, {1, 0}},
        {"NaN row", {{nan, nan}, {0.3, 0.2}}, {1, 0}},
        {"more tasks than agents", {{0.1, 0.9, 0.2}, {0.8, 0.7, 0.1}}, {1, 0}},
        // Which optimum is taken on ties decides which waiting track a
        // detection continues; other Kuhn-Munkres search orders take another.
        {"two detections each tied between two tracks", {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}}, {2, 0, 1}},
        {"ties around one empty cell", {{1, 1, 1}, {1, 0, 1}, {1, 1, 1}}, {1, 0, 2}},
        {"cells within 1e-7 count as equal", {{0.50000011, 0.50000014}, {0.50000007, 0.50000005}}, {0, 1}},
    };
    for (const Case& c : cases) {
        const Solved s = solve(c.weights);
        EXPECT_TRUE(s.ok) << c.name;
        // The matching is compared rather than the total, which is NaN for the NaN row: its agent
        // has to take a NaN cell.
        EXPECT_EQ(s.taskOfAgent, c.taskOfAgent) << c.name;
    }
}

TEST(Hungarian, MoreAgentsThanTasksReturnsThePartialMatchingAndAnError)
{
    BipartiteGraph g;
    g.ConstructBG(cells({{0.5}, {0.9}, {0.1}}));
    Hungarian h(g);
    EXPECT_FALSE(h.HungarianAlgo());
    EXPECT_FALSE(h.error().empty());
    int matched = 0;
    for (const auto& row : h.graph.matrix)
        matched += row[0].matched;
    // Three agents share one task, so exactly one can be matched; which one is left open.
    EXPECT_EQ(matched, 1);
}

TEST(Hungarian, Helpers)
{
    // Named variables are needed because NeedReLabel sorts its first argument in place, as the
    // check on t shows. Equal sets give true in whatever order they come; in the second pair, 2 is
    // missing from t2, which gives false.
    std::vector<Hungarian::Index> t{3, 1}, n{1, 3};
    EXPECT_TRUE(Hungarian::NeedReLabel(t, n));
    EXPECT_EQ(t, (std::vector<Hungarian::Index>{1, 3}));
    std::vector<Hungarian::Index> t2{1}, n2{1, 2};
    EXPECT_FALSE(Hungarian::NeedReLabel(t2, n2));

    BipartiteGraph g;
    g.ConstructBG(cells({{0.2, 0.6, 0.6}}));
    // Tasks 1 and 2 tie at 0.6 and the first one wins. The agent's label is that maximum, so the
    // 0.2 cell used below lies under it.
    EXPECT_EQ(g.GetMaxWeightEdge(g.agents[0]).task, 1u);
    EXPECT_DOUBLE_EQ(g.agents[0].label, 0.6);

    Hungarian h(g);
    h.RefreshBG();
    EXPECT_TRUE(h.BFSAugmentingPath(0, 0).empty()); // cell (0,0) is not tight
    // An empty path is what the failed search above returned; augmenting along it must leave
    // nothing matched.
    h.AugmentPath({});
    h.RefreshBG();
    EXPECT_TRUE(h.M.empty());
}

TEST(Hungarian, DisplayHelpers)
{
    // Each capture is closed before the text is returned, since googletest allows only one capture
    // of standard output at a time.
    const auto printed = [](const std::function<void()>& print) {
        ::testing::internal::CaptureStdout();
        print();
        return ::testing::internal::GetCapturedStdout();
    };
    EXPECT_EQ(printed([] { Hungarian::DisplayData(std::vector<Hungarian::Index>{3, 1}); }), "3 1 \n");
    EXPECT_EQ(printed([] { Hungarian::DisplayData(std::vector<Hungarian::Pair>{{0, 1}, {2, 0}}); }),
              "(0,1) (2,0) \n");

    BipartiteGraph g;
    g.ConstructBG(cells({{1, 2.5}, {0, -1}}));
    EXPECT_EQ(printed([&] { Hungarian::DisplayMatrix(g.matrix); }), "  1\t  2.5\t\n  0\t  -1\t\n");
    Hungarian h(g);
    // Fatal on failure, because the outputs expected below depend on this matching: the crossing
    // gives 2.5 + 0 = 2.5 against 1 - 1 = 0 on the diagonal.
    ASSERT_TRUE(h.HungarianAlgo());
    EXPECT_EQ(printed([&] { Hungarian::DisplayConfig(h.graph); }), "  0\t  1\t\n  1\t  0\t\n");
    EXPECT_EQ(printed([&] { h.DisplayData(false, false, false, false, true); }), "Set M:\n(0,1) (1,0) \n");
    EXPECT_EQ(printed([&] { Hungarian::DisplayLabels(h.graph.tasks); }),
              printed([&] { BipartiteGraph::DisplayLabels(h.graph.tasks); }));

    BipartiteGraph wide;
    // One row of 31 columns: a single long side is enough for both printers to decline.
    wide.ConstructBG(cells({std::vector<double>(31, 1.0)}));
    EXPECT_EQ(printed([&] { Hungarian::DisplayMatrix(wide.matrix); }), "Matrix is big, no displaying. \n");
    EXPECT_EQ(printed([&] { Hungarian::DisplayConfig(wide); }), "Matrix is big, no displaying. \n");
}

// The trace levels add lines and change nothing of the result.
TEST(Hungarian, TraceLevels)
{
    // Both agents weigh task 0 highest, so the second one forces a relabel and the relabel lines
    // appear in the trace. The optimum is the diagonal, 3 + 2 = 5 against 1 + 3 = 4.
    const std::vector<std::vector<double>> weights = {{3, 1}, {3, 2}};
    struct Level
    {
        int verbose;
        // Fragments searched for anywhere in the output: those in shown must occur, those in
        // hidden must not.
        std::vector<std::string> shown, hidden;
    };
    const Level levels[] = {
        {0, {}, {"Pick an unmatched agent", "Set S:"}},
        {1,
         {"The initial labels for vertices:", "Pick an unmatched agent: 0", "No need relabel, pick available task(s) 0",
          "has NOT been matched, then 0-->0 is an augmenting path",
          "--Found target TASK VID: 0, augmenting path found!",
          "Need relabel. Searching for min_delta...", ")->min_data: "},
         {"Set S:", "After augmenting path: "}},
        {2, {"Set S:", "Set EG:", "After augmenting path: ", "After updating labels: "}, {}},
    };
    const Solved plain = solve(weights);
    for (const Level& level : levels) {
        SCOPED_TRACE(level.verbose);
        _Verbose = level.verbose;
        ::testing::internal::CaptureStdout();
        const Solved traced = solve(weights);
        const std::string out = ::testing::internal::GetCapturedStdout();
        // Reset before the checks, so that later levels and tests do not inherit the tracing.
        _Verbose = 0;
        EXPECT_EQ(traced.taskOfAgent, plain.taskOfAgent);
        for (const std::string& line : level.shown)
            EXPECT_NE(out.find(line), std::string::npos) << line;
        for (const std::string& line : level.hidden)
            EXPECT_EQ(out.find(line), std::string::npos) << line;
    }
}

} // namespace
