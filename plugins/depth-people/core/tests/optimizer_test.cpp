// Pattern search, move selectors, sample arithmetic and the simplex blocks.

#include "ComplexBetterSampleSelector.h"
#include "FastBetterSampleSelector.h"
#include "PatternSearch.h"
#include "Simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

using optimizationCommon::Sample;

namespace {

// Wraps a plain function of two coordinates as an evaluator and counts how often the search asks
// for a value. The counter is mutable because evaluate() is const. at() makes a sample with fewer
// than two parameters throw instead of reading past its end.
struct FunctionEvaluator : patternSearch::GenericEvaluator
{
    std::function<float(float, float)> f;
    mutable int calls = 0;
    float evaluate(const Sample& s) const override
    {
        ++calls;
        return f(s.params.at(0), s.params.at(1));
    }
};

// Returns a start sample whose value is already set. It calls e.f directly, not evaluate(), so
// e.calls stays untouched and the tests can demand exact counts such as 0 or 200.
Sample sample(float x, float y, const FunctionEvaluator& e)
{
    Sample s;
    s.params = {x, y};
    s.value = e.f(x, y);
    return s;
}

} // namespace

TEST(PatternSearch, ReachesTheMinimumOfABowlOnTheGrid)
{
    struct Case
    {
        float x, y, step;
        float minX, minY;
    };
    // The last case starts on the minimum, so the search must also stay put when no move improves.
    for (const Case& k : {Case{0, 0, 8, 13, -5}, Case{40, 40, 16, 13, -5}, Case{13, -5, 4, 13, -5}}) {
        FunctionEvaluator e;
        e.f = [&](float x, float y) { return (x - k.minX) * (x - k.minX) + 2 * (y - k.minY) * (y - k.minY); };
        for (int selectorKind = 0; selectorKind < 2; ++selectorKind) {
            patternSearch::ComplexBetterSampleSelector complex(2);
            patternSearch::FastBetterSampleSelector fast(2);
            // The cast gives both branches of the conditional a common base pointer type; the two
            // derived pointers would not convert to each other.
            const patternSearch::BetterSampleSelector* sel =
                selectorKind ? static_cast<const patternSearch::BetterSampleSelector*>(&fast) : &complex;
            // The steps are powers of two and the coordinates whole numbers, so halving can land
            // on 13 and -5 exactly. The limit of 0.99 still lets a step of 1 run, while 0.5 falls
            // under it.
            patternSearch::PatternSearch search(sample(k.x, k.y, e), 200, k.step, 0.99f, sel);
            Sample out;
            search.execute(e, out);
            EXPECT_FLOAT_EQ(out.params[0], k.minX) << k.x << " selector " << selectorKind;
            EXPECT_FLOAT_EQ(out.params[1], k.minY);
            EXPECT_FLOAT_EQ(out.value, 0.f);
        }
    }
}

TEST(PatternSearch, StopsOnTheStepOrTheRoundLimit)
{
    FunctionEvaluator e;
    e.f = [](float x, float) { return -x; }; // always better to the right
    patternSearch::ComplexBetterSampleSelector sel(2);
    // A start step at the smallest step: no evaluation, the start comes back.
    patternSearch::PatternSearch none(sample(3, 4, e), 50, 0.99f, 0.99f, &sel);
    Sample out;
    none.execute(e, out);
    EXPECT_EQ(e.calls, 0);
    EXPECT_FLOAT_EQ(out.params[0], 3);
    EXPECT_FLOAT_EQ(out.value, -3);
    // Every round moves: more than 50 rounds end the search after 50 moves
    // of 4 evaluations each.
    patternSearch::PatternSearch endless(sample(0, 0, e), 50, 1.f, 0.99f, &sel);
    // Reuses the evaluator of the first search, which must have left its counter at 0 for the
    // total of 200 to hold.
    endless.execute(e, out);
    EXPECT_FLOAT_EQ(out.params[0], 50);
    EXPECT_EQ(e.calls, 200);
}

TEST(PatternSearch, ComplexSelectorTakesTheFirstOfTheBestMovesAndHalvesOnAFlat)
{
    struct Case
    {
        const char* name;
        std::function<float(float, float)> f;
        bool moves;
        float x, y;
    };
    // All cases start at (10, 10) with step 2. In the tie, (10, 12) and (8, 10) both cost 0 and
    // the row move wins because it is tried earlier. In bestIsLast, +row already improves to 0.5,
    // but -row reaches 0 and must replace it.
    const Case cases[] = {
        {"flat", [](float, float) { return 1.f; }, false, 10, 10},
        {"rowUpAndColumnDownTie", [](float x, float y) { return (y > 10 || x < 10) ? 0.f : 1.f; }, true, 10, 12},
        {"columnDownOnly", [](float x, float) { return x < 10 ? 0.f : 1.f; }, true, 8, 10},
        {"bestIsLast", [](float, float y) { return y < 10 ? 0.f : (y > 10 ? 0.5f : 1.f); }, true, 10, 8},
    };
    for (const Case& k : cases) {
        FunctionEvaluator e;
        e.f = k.f;
        patternSearch::ComplexBetterSampleSelector sel(2);
        Sample out;
        // No move of 2 from (10, 10) can produce -1, so an untouched output is recognisable.
        out.params = {-1, -1};
        EXPECT_EQ(sel.getBetterSample(e, sample(10, 10, e), 2, out), k.moves) << k.name;
        // All four moves are evaluated in every case, even after one has improved.
        EXPECT_EQ(e.calls, 4);
        if (k.moves) {
            EXPECT_FLOAT_EQ(out.params[0], k.x) << k.name;
            EXPECT_FLOAT_EQ(out.params[1], k.y) << k.name;
        } else {
            EXPECT_FLOAT_EQ(out.params[0], -1) << "params kept when nothing improves";
        }
    }
    // The move order: +column, +row, -column, -row.
    patternSearch::ComplexBetterSampleSelector sel(2);
    const float expected[4][2] = {{3, 0}, {0, 3}, {-3, 0}, {0, -3}};
    for (int i = 0; i < 4; ++i) {
        // updateSample() shifts the sample in place, so each move needs a fresh origin.
        Sample s;
        s.params = {0, 0};
        sel.updateSample(i, 3, s);
        EXPECT_FLOAT_EQ(s.params[0], expected[i][0]);
        EXPECT_FLOAT_EQ(s.params[1], expected[i][1]);
    }
}

TEST(SampleArithmetic, AddMultiplyAndCentroid)
{
    Sample a, b, longer;
    a.params = {1, 2};
    b.params = {3, 5};
    longer.params = {7, 8, 9};
    a.value = 4;
    a.intParams = {6};
    Sample s;
    s.copy(a);
    s.add(b);
    EXPECT_EQ(s.params, (std::vector<float>{4, 7}));
    s.add(longer);
    EXPECT_EQ(s.params, longer.params) << "a shorter sample takes the longer one's coordinates";
    // s now has three entries and a only two. The sums 7 + 1 and 8 + 2 are stored before the
    // missing third entry throws, so a failed add() leaves s partly changed.
    EXPECT_THROW(s.add(a), std::out_of_range);
    EXPECT_EQ(s.params, (std::vector<float>{8, 10, 9})) << "common entries added before the error";
    s.multiply(0.5f);
    EXPECT_EQ(s.params, (std::vector<float>{4, 5, 4.5f}));
    // multiply() scales only params; the value and intParams copied from a stay as they were.
    EXPECT_FLOAT_EQ(s.value, 4);
    EXPECT_EQ(s.intParams, (std::vector<int>{6}));
    // Copying a sample onto itself must not empty it.
    s.copy(s);
    EXPECT_EQ(s.params.size(), 3u);

    Sample c;
    NelderMead::computeCentroid({a}, c);
    EXPECT_EQ(c.params, a.params);
    NelderMead::computeCentroid({a, b}, c);
    EXPECT_EQ(c.params, (std::vector<float>{2, 3.5f}));
    // The coordinates are averaged, (1 + 3) / 2 and (2 + 5) / 2, but the 4 from a is not halved.
    EXPECT_FLOAT_EQ(c.value, 4);
    EXPECT_THROW(NelderMead::computeCentroid({}, c), std::out_of_range);
}

TEST(Simplex, PointsAndTermination)
{
    Sample worst, centre, out;
    worst.params = {4, 0};
    centre.params = {2, 2};
    centre.value = 7;
    struct Case
    {
        float coefficient;
        float x, y;
    };
    // The points lie on the line from worst through centre. Written as centre + k * (centre -
    // worst), with a difference of (-2, 2), they match k = 1, 2 and -0.5; the last falls between
    // the two.
    for (const Case& k : {Case{NelderMead::Simplex::Alpha, 0, 4}, Case{NelderMead::Simplex::Gamma, -2, 6},
                          Case{NelderMead::Simplex::Rho, 3, 1}}) {
        NelderMead::getNewPoint(worst, centre, k.coefficient, out);
        EXPECT_FLOAT_EQ(out.params[0], k.x);
        EXPECT_FLOAT_EQ(out.params[1], k.y);
        EXPECT_FLOAT_EQ(out.value, 7);
    }

    NelderMead::Simplex s(0.5f, 0.01f, 10);
    Sample v1, v2, v3;
    v1.params = {0, 0};
    v1.value = 3;
    v2.params = {0.2f, 0.3f};
    v2.value = 1;
    v3.params = {2, 0};
    v3.value = 2;
    s.vertices = {v1, v2, v3};
    s.preprocess();
    EXPECT_FLOAT_EQ(s.vertices.front().value, 1);
    EXPECT_FLOAT_EQ(s.vertices.back().value, 3);
    // Only the first and last vertices count after sorting: they differ by 0.2 and 0.3. The middle
    // one, at (2, 0), is much farther away and does not prevent the stop.
    EXPECT_TRUE(s.isTerminate()) << "best and worst within 0.5 on every coordinate";
    s.vertices.back().params = {0.2f, 1.0f};
    // Now y differs by 0.7, the costs by 2 and the round limit is not reached, so no condition
    // holds.
    EXPECT_FALSE(s.isTerminate());
    s.vertices.back().value = 1.005f;
    EXPECT_TRUE(s.isTerminate()) << "costs within the tolerance";
    // Restores the large cost difference, leaving 11 rounds against a limit of 10 as the only
    // reason to stop.
    s.vertices.back().value = 3;
    s.iteration = 11;
    EXPECT_TRUE(s.isTerminate());
}
