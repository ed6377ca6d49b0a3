/*
 * Checks how the parameter tuner turns noise counts from a block into new classifier values.
 * Frames go in through insertData, which collects five counted frames, compares the highest noise
 * with a band and hands the verdict to improvePerformance; the values are then read back, and in
 * the last test written into a pixel model. Other tests skip the collecting and call the decision
 * steps directly, or set the tuner's status and current position by hand to reach a particular
 * state. The single-parameter tuner is tested on its own for one move at a time.
 */
#include "CMoGPix.h"
#include "CMultiParamTuner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const int F = -1; // a frame whose block holds real foreground

// A 10 x 10 block whose first `noise` cells are wrongly flagged.
struct Frame
{
    TOMatrix<int> m1, m2, m3;
    explicit Frame(int noise)
    {
        m1.init(10, 10, 2);
        m2.init(10, 10, 2);
        m3.init(10, 10, 2);
        // F is negative, so the noise loop below does not run and the only marked cell is the one
        // in m3. Noise goes into m1 alone, which is how a wrongly flagged cell differs from real
        // foreground here.
        if (noise == F)
            m3.set(9, 9, 1);
        // The block has 100 cells, so a noise of 4 is both four cells and 4 per cent.
        for (int k = 0; k < noise; ++k)
            m1.data[k] = k % 2; // foreground or shadow
    }
};

// The arguments come in the opposite order to the definition, which takes the maximum before the
// minimum. The last number is the step.
NumericParamDefinition chroma(float min = 5, float max = 8) { return {"chromaticityThreshold", 10, max, min, 1}; }

// The driver's block tuner: "chromaticityThreshold" from 5 to 8, band 1 to 3,
// seeded with a value of 6.
CMultiParamTuner blockTuner(int low = 1, int high = 3)
{
    CMultiParamTuner t;
    t.region = Rect(0, 0, 9, 9);
    // The definitions create the tuners, so they have to be set before the starting value, which
    // is matched to them by name.
    t.setParameterDefinition({chroma()});
    t.setTuningConditions(low, high);
    t.setParameterValue({GenericParam<float>("chromaticityThreshold", 6)});
    t.reset();
    return t;
}

float valueOf(const CMultiParamTuner& t)
{
    std::list<GenericParam<float>> v;
    t.getParameterValue(v);
    // Reads only the first parameter, which suits the single-parameter block tuner. The list must
    // not be empty.
    return v.front().value;
}

} // namespace

TEST(CMultiParamTuner, DecisionEveryFifthCountedFrame)
{
    struct Case
    {
        const char* what;
        int low, high;
        std::vector<int> noises; // the last one decides
        bool changed;
        TuningStatus out;
        float value;
    };
    // Both band edges count as inside. With the inverted band 6 to 2, a noise of 3 is above the
    // high limit and also below the low one, yet it is treated as above, so the high limit takes
    // precedence. In the case with F, frames 0, 2, 5, 6 and 7 are the five that count.
    const Case cases[] = {
        {"quiet: most sensitive", 1, 3, {0, 0, 0, 0, 0}, true, TUNING_EXHAUSTED_LOW, 5},
        {"noisy: least sensitive", 1, 3, {0, 0, 4, 0, 0}, true, TUNING_EXHAUSTED_HIGH, 8},
        {"highest noise decides, last frame", 1, 3, {1, 1, 1, 1, 4}, true, TUNING_EXHAUSTED_HIGH, 8},
        {"band edge 1", 1, 3, {1, 1, 1, 1, 1}, false, TUNING_STABLE, 6},
        {"within the band", 1, 3, {0, 2, 0, 0, 0}, false, TUNING_STABLE, 6},
        {"band edge 3", 1, 3, {3, 0, 3, 0, 0}, false, TUNING_STABLE, 6},
        {"foreground frames are not counted", 1, 3, {0, F, 0, F, F, 0, 0, 0}, true, TUNING_EXHAUSTED_LOW, 5},
        {"construction band: 3 is above", 6, 2, {3, 3, 3, 3, 3}, true, TUNING_EXHAUSTED_HIGH, 8},
        {"construction band: 2 is below", 6, 2, {2, 2, 2, 2, 2}, true, TUNING_EXHAUSTED_LOW, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMultiParamTuner t = blockTuner(c.low, c.high);
        // Both outputs start with values that are wrong for a collecting frame, so insertData has
        // to overwrite them on every call.
        bool changed = true;
        TuningStatus out = TUNING_WORKING;
        for (std::size_t k = 0; k + 1 < c.noises.size(); ++k) {
            Frame f(c.noises[k]);
            t.insertData(f.m1, f.m2, f.m3, changed, out);
            ASSERT_FALSE(changed) << k;
            ASSERT_EQ(out, TUNING_COLLECTING) << k;
            // The collecting state is reported only through the output argument; the tuner's own
            // status stays stable until a decision is made.
            ASSERT_EQ(t.status, TUNING_STABLE) << k;
        }
        Frame last(c.noises.back());
        t.insertData(last.m1, last.m2, last.m3, changed, out);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(t.status, c.out);
        EXPECT_EQ(valueOf(t), c.value);
        // The frame count and the highest noise start over after each decision, even one that
        // changes nothing, so an old peak cannot affect the next window.
        EXPECT_EQ(t.nFrames, 0);
        EXPECT_EQ(t.maxNoise, 0);
    }
}

TEST(CMultiParamTuner, ExhaustedTunerMovesNothingUntilReset)
{
    struct Case
    {
        CompareStatus first, second;
        float valueAfterFirst;
        TuningStatus secondOut;
    };
    const Case cases[] = {{NOISE_ABOVE, NOISE_BELOW, 8, TUNING_EXHAUSTED_LOW},
                          {NOISE_BELOW, NOISE_ABOVE, 5, TUNING_EXHAUSTED_HIGH}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CMultiParamTuner t = blockTuner();
        bool changed = false;
        TuningStatus out = TUNING_STABLE;
        t.improvePerformance(c.first, changed, out);
        EXPECT_EQ(valueOf(t), c.valueAfterFirst);
        changed = false;
        t.improvePerformance(c.second, changed, out);
        // The changed flag does not prove that a value moved. After going from 6 to 8 on noise
        // above the band, the opposite verdict reports a change and the low status, yet the value
        // stays at 8 until reset is called.
        EXPECT_TRUE(changed);
        EXPECT_EQ(out, c.secondOut);
        EXPECT_EQ(valueOf(t), c.valueAfterFirst);
        t.reset();
        t.improvePerformance(c.second, changed, out);
        EXPECT_NE(valueOf(t), c.valueAfterFirst);
    }
}

TEST(CMultiParamTuner, SeveralParametersGoToTheirExtremesInOneCall)
{
    CMultiParamTuner t;
    t.setParameterDefinition({chroma(3, 30), NumericParamDefinition("aR", 0, 1, 0, 0.25f)});
    // The values are given in the reverse order of the definitions. They are matched by name and
    // read back in definition order, and 0.9 becomes 0 by the same truncation.
    t.setParameterValue({GenericParam<float>("aR", 0.9f), GenericParam<float>("chromaticityThreshold", 7.9f)});
    std::list<GenericParam<float>> v;
    t.getParameterValue(v);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v.front().value, 7); // truncated
    EXPECT_EQ(v.back().value, 0);
    bool changed = false;
    TuningStatus out = TUNING_STABLE;
    t.improvePerformance(NOISE_ABOVE, changed, out);
    EXPECT_EQ(out, TUNING_EXHAUSTED_HIGH);
    t.getOptimizedParamValue(v);
    EXPECT_EQ(v.front().name, "chromaticityThreshold");
    EXPECT_EQ(v.front().value, 30);
    EXPECT_EQ(v.back().name, "aR");
    EXPECT_EQ(v.back().value, 1);
    // Definitions given twice double the tuners.
    t.setParameterDefinition({chroma(), chroma()});
    // New definitions are added to the existing ones rather than replacing them: 2 + 2 = 4.
    EXPECT_EQ(t.tuners.size(), 4u);
}

TEST(CMultiParamTuner, WithinTheBandAfterADecisionReportsStable)
{
    CMultiParamTuner t = blockTuner();
    // An exhausted status does not stop the collecting. Five more frames with a noise of 2, inside
    // the band, bring it back to stable.
    t.status = TUNING_EXHAUSTED_LOW; // no reset after the last decision
    bool changed = true;
    TuningStatus out = TUNING_WORKING;
    for (int k = 0; k < 5; ++k) {
        Frame f(2);
        t.insertData(f.m1, f.m2, f.m3, changed, out);
    }
    EXPECT_FALSE(changed);
    EXPECT_EQ(out, TUNING_STABLE);
    EXPECT_EQ(t.status, TUNING_STABLE);
}

TEST(CMultiParamTuner, KeptValuesAndTheWorkingState)
{
    CMultiParamTuner t;
    t.setParameterDefinition({chroma(3, 30), chroma(3, 30)});
    t.setParameterValue({GenericParam<float>("chromaticityThreshold", 10)});
    t.current = std::next(t.tuners.begin());
    bool changed = false;
    TuningStatus out = TUNING_WORKING;
    // Unlike improvePerformance, which jumps to a bound, this moves each tuner by one step, from
    // 10 to 9, and keeps the earlier 10 as the optimised value. The position returns to the first
    // tuner.
    t.improveParam(NOISE_BELOW, changed, out);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, TUNING_STABLE);
    EXPECT_TRUE(t.current == t.tuners.begin());
    for (const auto& s : t.tuners) {
        EXPECT_EQ(s.optimizedValue, 10);
        EXPECT_EQ(s.currentValue, 9);
        EXPECT_FALSE(s.ready);
        EXPECT_EQ(s.highBound, 30);
    }
    // The working state takes a ready value, then walks back one tuner and
    // moves from there: the first goes to its extreme, the ready one moves a
    // step from the value it took and stops there.
    t.current = std::next(t.tuners.begin());
    t.current->ready = true;
    t.status = TUNING_WORKING;
    changed = false;
    t.processWorkingParam(NOISE_BELOW, changed, out);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, TUNING_STABLE);
    EXPECT_EQ(t.tuners.front().currentValue, 3);
    // The 9 is one step below the kept value of 10.
    EXPECT_EQ(t.tuners.back().currentValue, 9);
}

TEST(CMultiParamTuner, CopiesKeepTheirOwnPosition)
{
    CMultiParamTuner a;
    a.setParameterDefinition({chroma(), chroma()});
    // The position is an iterator into the tuner's own list. A plain member-wise copy would still
    // point into the source's list, so copies must set it again at the same offset.
    a.current = std::next(a.tuners.begin());
    std::vector<CMultiParamTuner> grid(3, a);
    // Filling the vector covers copy construction; this line covers assignment, which needs the
    // same care.
    grid[1] = grid[0];
    for (auto& t : grid) {
        ASSERT_TRUE(t.current == std::next(t.tuners.begin()));
        t.current->setParameterValue(1);
    }
    EXPECT_EQ(a.tuners.back().currentValue, 8);
}

TEST(CSingleClassifParamTuner, OneMove)
{
    struct Case
    {
        float start;
        CompareStatus side;
        float expected;
    };
    // Bounds 5 and 8, step 1: a move that reaches a bound is not made.
    const Case cases[] = {{7, NOISE_BELOW, 6}, {6, NOISE_BELOW, 6}, {5, NOISE_BELOW, 5},
                          {6, NOISE_ABOVE, 7}, {7, NOISE_ABOVE, 7}, {8, NOISE_ABOVE, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " side " << c.side);
        CSingleClassifParamTuner t;
        t.setParameterDefinition(chroma());
        EXPECT_EQ(t.currentValue, 8);
        t.currentValue = c.start;
        AlgoTuningStatus a = ALGO_STOP;
        t.improvePerformance(c.side, a);
        EXPECT_EQ(t.currentValue, c.expected);
        EXPECT_EQ(a, ALGO_NOT_READY);
        // Once the tuner is ready, the same call reports ALGO_READY instead of ALGO_NOT_READY.
        t.ready = true;
        t.improvePerformance(c.side, a);
        EXPECT_EQ(a, ALGO_READY);
    }
}

TEST(CSingleClassifParamTuner, DrivesThePixelModels)
{
    // The chain's loop: decisions write the tuner's values into the models.
    CMoGPix model;
    std::list<NumericParamDefinition> defs;
    model.getParamDefinitions(defs);
    // Narrows the model's own range so that the expected extreme is known. It relies on the first
    // definition being the one that drives the sigma values checked at the end.
    defs.front().minValue = 5;
    defs.front().maxValue = 8;
    CMultiParamTuner t;
    t.region = Rect(0, 0, 9, 9);
    t.setTuningConditions(1, 3);
    t.setParameterDefinition(defs);
    std::list<GenericParam<float>> values;
    model.getParameterValues(values);
    t.setParameterValue(values);
    t.reset();
    bool changed = false;
    TuningStatus out = TUNING_STABLE;
    for (int k = 0; k < 5; ++k) {
        // A noise of 10 is above the band limit of 3, so the fifth frame sends the parameter to
        // its maximum of 8. The model changes only when the values are written back below.
        Frame f(10);
        t.insertData(f.m1, f.m2, f.m3, changed, out);
    }
    ASSERT_TRUE(changed);
    t.getParameterValue(values);
    for (const auto& v : values)
        model.setParam(v);
    EXPECT_EQ(model.params.structure.sigma.r, 8);
    EXPECT_EQ(model.params.structure.sigma.b, 8);
}
