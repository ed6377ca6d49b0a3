/*
 * Tests the mixture model of a single pixel, mostly on small models filled in by hand.
 * getPixelType stores the colour and the matched index, and the update, integrate or quickUpdate
 * that follows learns from them, so the two calls belong together in that order. Expected types
 * are 0 for shadow or highlight, 1 for foreground and 2 for background. The functions behind these
 * calls, which keep components in falling importance and drop old ones, are also tested on plain
 * arrays. Named parameters and the labelled text form come last.
 */
#include "CMoGPix.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// The spread equals that of the default parameters, so the tolerances in the tables are 10 for R
// and B and 20 for G.
MoGComponent comp(Pix mu, int nSamples = 1, int startingFrame = 0, int consecutive = 0, int last = 0)
{
    MoGComponent c;
    c.mu = mu;
    c.ai = mu;
    c.sigma = Pix(10, 20, 10);
    c.i = 1;
    c.nSamples = nSamples;
    c.startingFrame = startingFrame;
    c.nConsecutiveAccessingTimes = consecutive;
    c.lastAccessedTime = last;
    return c;
}

// Writes the components straight into their slots without learning. They are not sorted, so a test
// that needs falling importance must pass them that way.
CMoGPix model(const std::vector<MoGComponent>& comps, int frame = 0)
{
    CMoGPix m;
    for (std::size_t k = 0; k < comps.size(); ++k)
        m.components[k] = comps[k];
    m.len = static_cast<int>(comps.size());
    m.frame = frame;
    return m;
}

const Pix grey(100, 100, 100);
// No colour has negative channels, so this value shows whether getPixelType wrote a background
// colour at all.
const Pix unset(-1, -1, -1);

// match is the component index expected after the call, -1 for none; bg is the background colour
// the call should leave behind.
struct ClassifyCase
{
    const char* what;
    std::vector<MoGComponent> comps;
    int frame;
    Pix pixel;
    int type;
    int match;
    Pix bg;
};

} // namespace

TEST(CMoGPixClassify, TableOfColours)
{
    // Component 1 in "static" is background (101 samples over 100 updates);
    // in "young" it is not.
    const MoGComponent staticDark = comp(Pix(70, 70, 70), 101, 0);
    // One sample since update 90 is far too few at frame 100, so a match with it does not make the
    // pixel background.
    const MoGComponent youngDark = comp(Pix(70, 70, 70), 1, 90);
    // R and B are predicted from the ratio of G: (119, 119, 119) fits grey, since G is 19 off and
    // R and B follow it. Near saturation the tolerance grows by 3, so R 240 against 252 passes
    // with an error of 12, while 237 against 249 fails. The recorded match is the first that fits,
    // even when a later component makes the pixel background. A shadow on the first component
    // outranks a young match, which is why that case expects 0.
    const std::vector<ClassifyCase> cases = {
        {"empty model", {}, 0, grey, 1, -1, unset},
        {"same colour as the first", {comp(grey)}, 0, grey, 2, 0, grey},
        {"G within sigma.g (strict)", {comp(grey)}, 0, Pix(119, 119, 119), 2, 0, grey},
        {"G at sigma.g, not too dark: shadow", {comp(grey)}, 0, Pix(80, 80, 80), 0, -1, grey},
        {"darker G, same chromaticity: shadow", {comp(grey)}, 0, Pix(70, 70, 70), 0, -1, grey},
        {"brighter G: highlight", {comp(grey)}, 0, Pix(150, 150, 150), 0, -1, grey},
        {"darker than max_shadow_diff", {comp(Pix(200, 200, 200))}, 0, Pix(100, 100, 100), 1, -1,
         Pix(200, 200, 200)},
        {"shadow too dark in r", {comp(Pix(60, 60, 60))}, 0, Pix(30, 30, 30), 1, -1, Pix(60, 60, 60)},
        {"shadow too bright in r", {comp(Pix(255, 255, 255))}, 0, Pix(255, 230, 230), 1, -1, Pix(255, 255, 255)},
        {"other chromaticity", {comp(grey)}, 0, Pix(150, 100, 100), 1, -1, grey},
        {"R error at tolerance passes", {comp(grey)}, 0, Pix(110, 100, 100), 2, 0, grey},
        {"R error past tolerance fails", {comp(grey)}, 0, Pix(110.5f, 100, 100), 1, -1, grey},
        {"shadow on first, background on a later static one", {comp(grey), staticDark}, 100, Pix(70, 70, 70), 2, 1,
         Pix(70, 70, 70)},
        {"match of a young component is foreground", {comp(grey), youngDark}, 100, Pix(70, 70, 70), 0, 1, grey},
        {"first match recorded, later one is background",
         {comp(Pix(200, 50, 50)), youngDark, staticDark}, 100, Pix(71, 71, 71), 2, 1, Pix(70, 70, 70)},
        {"young match only gives foreground", {comp(Pix(200, 50, 50)), youngDark}, 100, Pix(70, 70, 70), 1, 1,
         Pix(200, 50, 50)},
        {"no shadow against a later background component", {comp(Pix(200, 50, 50)), staticDark}, 100,
         Pix(40, 40, 40), 1, -1, Pix(200, 50, 50)},
        {"mu.g zero: absolute differences", {comp(Pix(100, 0, 100))}, 0, Pix(109, 10, 91), 2, 0, Pix(100, 0, 100)},
        {"mu.g zero: strict comparison", {comp(Pix(100, 0, 100))}, 0, Pix(110, 0, 100), 1, -1, Pix(100, 0, 100)},
        {"saturated R widens R", {comp(Pix(252, 100, 100))}, 0, Pix(240, 100, 100), 2, 0, Pix(252, 100, 100)},
        {"unsaturated R does not", {comp(Pix(249, 100, 100))}, 0, Pix(237, 100, 100), 1, -1, Pix(249, 100, 100)},
        {"saturated R does not widen B", {comp(Pix(252, 100, 100))}, 0, Pix(252, 100, 112), 1, -1,
         Pix(252, 100, 100)},
        {"saturated G widens R and B", {comp(Pix(100, 250, 100))}, 0, Pix(112, 250, 88), 2, 0, Pix(100, 250, 100)},
        {"saturated B widens B", {comp(Pix(100, 100, 251))}, 0, Pix(100, 100, 238), 2, 0, Pix(100, 100, 251)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMoGPix m = model(c.comps, c.frame);
        // Set on each model so that the empty one can be seen to leave the background colour
        // alone.
        m.prevBgPixValue = unset;
        EXPECT_EQ(m.getPixelType(c.pixel), c.type);
        EXPECT_EQ(m.m_prevMatchIdx, c.match);
        EXPECT_EQ(m.prevBgPixValue, c.bg);
        EXPECT_EQ(m.curPix, c.pixel);
    }
}

TEST(CMoGPixClassify, ShadowWindowFollowsTheParameters)
{
    // For (117, 105, 105) the predicted R is 105, so the error is 12. With scale 1 the G
    // difference of 5 widens the tolerance to 15 and the pixel passes. For (91, 70, 70) the
    // difference of 30 adds only 10, and an error of 21 stays above 20.
    struct Case
    {
        const char* what;
        float sigmaScale, aR;
        Pix pixel;
        int type;
    };
    // Against (100, 100, 100) with sigma (10, 20, 10).
    const Case cases[] = {
        {"R error 12 fails", 0, 0, Pix(117, 105, 105), 1},
        {"sigma_scale widens R by |dG| x scale", 1, 0, Pix(117, 105, 105), 2},
        {"the widening stops at 10: R error 21 fails", 1, 0, Pix(91, 70, 70), 1},
        {"the widening stops at 10: R error 19 passes, shadow", 1, 0, Pix(89, 70, 70), 0},
        {"R error 20 fails without aR", 0, 0, Pix(120, 100, 100), 1},
        {"aR pulls the R prediction towards mu", 0, 0.5f, Pix(120, 100, 100), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMoGPix m = model({comp(grey)});
        // Set after the model is built, so these cases also show that the parameters are read at
        // classification time.
        m.params.shadow.sigma_scale = c.sigmaScale;
        m.params.shadow.aR = c.aR;
        EXPECT_EQ(m.getPixelType(c.pixel), c.type);
    }
}

TEST(CMoGPixClassify, BackgroundModes)
{
    // Static needs over 80 per cent: 51 samples in 63 updates are 80.9, while 56 in 70 are exactly
    // 80 and fail. Tree needs more runs than a third of the samples: 4 runs pass with 9 samples
    // but not with 12.
    struct Case
    {
        const char* what;
        int k;
        MoGComponent c;
        int frame;
        bool staticMode, waveMode, treeMode, gmmMode;
        bool background;
        BgType type;
    };
    // Component 0 has 100 samples; the tested one is at index k.
    const Case cases[] = {
        {"first component", 0, comp(grey, 100), 0, false, false, false, false, true, BG_MAIN},
        {"static: more than T samples in > 80 % of updates", 1, comp(grey, 51, 0), 63, true, false, false, false,
         true, BG_STATIC},
        {"static: exactly 80 %", 1, comp(grey, 56, 0), 70, true, false, false, false, false, BG_MAIN},
        {"static: not more than T", 1, comp(grey, 50, 0), 50, true, false, false, false, false, BG_MAIN},
        {"static mode off", 1, comp(grey, 51, 0), 51, false, false, false, false, false, BG_MAIN},
        {"wave: half of the first's samples", 1, comp(grey, 50, 0), 1000, false, true, false, false, true, BG_WAVE},
        {"wave: below half", 1, comp(grey, 49, 0), 1000, false, true, false, false, false, BG_MAIN},
        {"tree: many short runs of a young component", 1, comp(grey, 9, 0, 4), 700, false, false, true, false, true,
         BG_TREE},
        {"tree: runs not above samples / 3", 1, comp(grey, 12, 0, 4), 700, false, false, true, false, false,
         BG_MAIN},
        {"tree: at least two runs needed beyond 2", 1, comp(grey, 3, 0, 2), 10, false, false, true, false, false,
         BG_MAIN},
        {"tree: too old", 1, comp(grey, 9, 0, 4), 800, false, false, true, false, false, BG_MAIN},
        {"gmm: the running sum passes T % at k", 1, comp(grey, 100), 0, false, false, false, true, true, BG_GMM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Two components even for the case with index 0, which is background with every mode
        // switched off.
        std::vector<MoGComponent> comps = {comp(grey, 100), c.c};
        MoGClassifyingParams cp;
        cp.staticMode = c.staticMode;
        cp.waveMode = c.waveMode;
        cp.treeMode = c.treeMode;
        cp.gmmMode = c.gmmMode;
        BgType type = BG_MAIN;
        EXPECT_EQ(isBackground(c.k, comps.data(), 2, cp, c.frame, type), c.background);
        // The type is checked only for background; for the other cases the BG_MAIN in the table is
        // just a filler.
        if (c.background) {
            EXPECT_EQ(type, c.type);
        }
    }
}

TEST(CMoGPixClassify, MixtureTestCoversTheComponentsUpToTPercent)
{
    // 60 + 30 + 10 samples: with T 50 only the first is covered, with T 60
    // the first two, with T 95 all three.
    const std::vector<MoGComponent> comps = {comp(grey, 60), comp(grey, 30), comp(grey, 10)};
    // A component is covered while the share before it has not passed T. With T 60 the first holds
    // exactly 60, which is not more than 60, so the second still counts; with T 100 no sum passes
    // and the answer is false.
    struct Case
    {
        int T, k;
        bool expected;
    };
    const Case cases[] = {{50, 1, false}, {60, 1, true}, {60, 2, false}, {95, 2, true}, {100, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "T " << c.T << " k " << c.k);
        // The capture is opened and read within each turn, so text from one case cannot reach the
        // next.
        testing::internal::CaptureStdout();
        EXPECT_EQ(isGmmComponent(c.k, comps.data(), 3, c.T), c.expected);
        // Only when no index passes the threshold are the sums reported.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.T == 100 ? "\n100 100" : "");
    }
}

TEST(CMoGPixLearn, EmptyModelCreatesItsFirstComponent)
{
    CMoGPix m;
    Pix p(30, 60, 90);
    m.prevBgPixValue = unset;
    EXPECT_EQ(m.getPixelType(p), 1);
    // An empty model has no background colour to offer, so the value set before must survive.
    EXPECT_EQ(m.prevBgPixValue, unset);
    m.update();
    ASSERT_EQ(m.len, 1);
    EXPECT_EQ(m.frame, 1);
    EXPECT_EQ(m.m_prevMatchIdx, 0);
    const MoGComponent& c = m.components[0];
    // The update count goes up before the component is made, so its first frame is 1, not 0.
    EXPECT_EQ(c.startingFrame, 1);
    EXPECT_EQ(c.nSamples, 1);
    EXPECT_EQ(c.i, 1);
    EXPECT_EQ(c.mu, p);
    EXPECT_EQ(c.ai, p);
    EXPECT_EQ(c.sigma, Pix(10, 20, 10));
    EXPECT_EQ(c.qi, Pix());
    EXPECT_EQ(m.getPixelType(p), 2);
}

TEST(CMoGPixLearn, FullModelOverwritesItsLastComponent)
{
    std::vector<MoGComponent> comps;
    // Sample counts fall from 100 to 81, so the slots are already in order and the last one is the
    // least important.
    for (int k = 0; k < 20; ++k)
        comps.push_back(comp(Pix(10 + 10 * k, 10, 200), 100 - k));
    CMoGPix m = model(comps, 5);
    // G equals that of the stored colours but B is 190 off, so nothing matches and a new component
    // is needed although the slots are full.
    Pix fresh(250, 10, 10);
    EXPECT_EQ(m.getPixelType(fresh), 1);
    EXPECT_EQ(m.m_prevMatchIdx, -1);
    m.update();
    EXPECT_EQ(m.len, 20);
    EXPECT_EQ(m.components[19].mu, fresh);
    EXPECT_EQ(m.components[18].mu, comps[18].mu);
}

TEST(CMoGPixLearn, RunningAverageAndMeanRefresh)
{
    CMoGPix m;
    // reset starts the model from curPix, so the colour has to be in place first.
    m.curPix = grey;
    m.reset(); // one component at grey, sample 1
    // Samples alternate G 100 and 110; mu only jumps to the running average
    // at the 30th and 60th sample, counting the creation sample.
    for (int s = 2; s <= 150; ++s) {
        Pix p(100, s % 2 ? 110.0f : 100.0f, 100);
        ASSERT_EQ(m.getPixelType(p), 2) << s;
        m.update();
        const MoGComponent& c = m.components[0];
        ASSERT_EQ(c.nSamples, s);
        // The divisor i stops at 100 while nSamples goes on, so old samples keep fading instead of
        // weighing ever more.
        EXPECT_EQ(c.i, std::min(s, 100));
        if (s < 30) {
            EXPECT_EQ(c.mu, grey) << s;
        } else if (s == 30 || s == 60) {
            // Between these refreshes ai moves with each sample and mu stands still. Matching uses
            // mu, so the colour compared against does not drift from frame to frame.
            EXPECT_EQ(c.mu, c.ai) << s;
        } else if (s == 31) {
            EXPECT_NE(c.mu, c.ai);
        }
    }
    // From i = 100 on, one sample moves the average by 1/100 of the distance.
    MoGComponent& c = m.components[0];
    const float before = c.ai.g;
    Pix p(100, 200, 100);
    // Called directly because G 200 would not match this component through getPixelType.
    updateParam(p, c, m.params.structure, m.params.shadow);
    EXPECT_FLOAT_EQ(c.ai.g, before + (200 - before) / 100.0f);
}

TEST(CMoGPixLearn, UpdateKindsAndCounters)
{
    // Integrating lifts the matched component to half the first one's samples and then counts the
    // new one: 40 / 2 + 1 = 21 and 12 / 2 + 1 = 7.
    struct Case
    {
        const char* what;
        int kind; // 0 update, 1 integrate, 2 quickUpdate
        int samples0, samples1;
        int expectedSamples, expectedRuns, expectedIndex;
    };
    // The pixel matches component 1 (not background); component 0 keeps its
    // samples.
    const Case cases[] = {
        {"update adds one sample", 0, 40, 5, 6, 0, 1},
        {"integrate lifts to half the first plus one", 1, 40, 5, 21, 0, 1},
        {"integrate lifts to half of a smaller first plus one", 1, 12, 5, 7, 0, 1},
        {"quick update counts the sample twice and ends a run", 2, 40, 5, 7, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMoGPix m = model({comp(Pix(200, 50, 50), c.samples0), comp(grey, c.samples1, 0)}, 3);
        // With these modes off the grey component stays foreground, as the check for type 1 needs.
        m.params.classifying.staticMode = false;
        m.params.classifying.treeMode = false;
        Pix p = grey;
        ASSERT_EQ(m.getPixelType(p), 1);
        ASSERT_EQ(m.m_prevMatchIdx, 1);
        if (c.kind == 0)
            m.update();
        else if (c.kind == 1)
            m.integrate();
        else
            m.quickUpdate();
        EXPECT_EQ(m.m_prevMatchIdx, c.expectedIndex);
        // Looked up through the stored index, because learning may move a component to another
        // slot.
        const MoGComponent& learned = m.components[m.m_prevMatchIdx];
        EXPECT_EQ(learned.mu, grey);
        EXPECT_EQ(learned.nSamples, c.expectedSamples);
        EXPECT_EQ(learned.nConsecutiveAccessingTimes, c.expectedRuns);
        EXPECT_EQ(learned.lastAccessedTime, 0);
        // The access time counts backwards: 0 for the component just seen, one less per update for
        // the others.
        EXPECT_EQ(m.components[1 - c.expectedIndex].lastAccessedTime, -1);
    }
}

TEST(CMoGPixLearn, IntegrateOnTheFirstLeavesItsSamples)
{
    CMoGPix m;
    m.setBg(grey);
    Pix p = grey;
    m.getPixelType(p);
    m.integrate();
    // The lift to half the first component's samples does not apply to the first itself, where it
    // would cut the count to about half.
    EXPECT_EQ(m.components[0].nSamples, 1001);
}

TEST(CMoGPixLearn, LeavingAComponentEndsItsRun)
{
    CMoGPix m = model({comp(grey, 50), comp(Pix(200, 50, 50), 40)}, 10);
    // Neither colour matches the other's component: with G 50 grey predicts R 50, far from 200.
    Pix a = grey, b(200, 50, 50);
    m.getPixelType(a);
    m.update();
    m.getPixelType(b);
    // The index of the component just left is kept until the next update, which uses it to count
    // the finished run.
    EXPECT_EQ(m.lostMatchIdx, 0);
    m.update();
    EXPECT_EQ(m.components[0].nConsecutiveAccessingTimes, 1);
    m.getPixelType(b);
    // The same component matched twice in a row leaves nothing behind, so no second run is
    // counted.
    EXPECT_EQ(m.lostMatchIdx, -1);
}

TEST(CMoGPixLearn, LostComponentOvertakingTheMatchedOneKeepsBothIndices)
{
    // Component 2 is matched, component 3 is left; the left one gains a run
    // and overtakes component 2 after it moved up: both indices must still
    // name their components.
    CMoGPix m = model({comp(Pix(10, 200, 10), 50), comp(Pix(200, 10, 10), 30), comp(grey, 20),
                       comp(Pix(10, 10, 200), 30)},
                      0);
    // Set by hand in place of a getPixelType call. The slots start out of order, 30 samples behind
    // 20, so the lost component has to pass the matched one and shift its index.
    m.m_prevMatchIdx = 2;
    m.lostMatchIdx = 3;
    m.curPix = grey;
    m.components[3].nConsecutiveAccessingTimes = 0;
    m.update();
    ASSERT_GE(m.m_prevMatchIdx, 0);
    EXPECT_EQ(m.components[m.m_prevMatchIdx].mu, grey);
    ASSERT_GE(m.lostMatchIdx, 0);
    EXPECT_EQ(m.components[m.lostMatchIdx].mu, Pix(10, 10, 200));
    // Neighbours may be equal, but no component may stand behind a less important one.
    for (int k = 1; k < m.len; ++k)
        EXPECT_GE(m.components[k - 1].importance(), m.components[k].importance());
}

// Only the component at index moves, and only towards the front; the others keep their order.
TEST(CMoGPixOrder, SingleInsertionStep)
{
    struct Case
    {
        const char* what;
        std::vector<int> importances;
        int index;
        int expectedIndex;
        std::vector<int> expectedOrder; // original positions
    };
    // In the order 5, 4, 6 the last one passes both and lands at 0. In 5, 4, 5 it passes the 4 but
    // stops behind the equal 5. Index 0 has nothing before it, so even the lowest importance stays
    // there.
    const Case cases[] = {
        {"already in place", {5, 4, 3}, 2, 2, {0, 1, 2}},
        {"overtakes everything", {5, 4, 6}, 2, 0, {2, 0, 1}},
        {"equal importance never overtakes", {5, 4, 5}, 2, 1, {0, 2, 1}},
        {"stops below the first equal", {5, 3, 4}, 2, 1, {0, 2, 1}},
        {"the first stays", {1, 4, 3}, 0, 0, {0, 1, 2}},
        {"equal to its neighbour", {5, 4, 4}, 2, 2, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MoGComponent> comps;
        // mu.r carries the original position, which lets the final order be read back after
        // sorting.
        for (std::size_t k = 0; k < c.importances.size(); ++k)
            comps.push_back(comp(Pix(float(k), 0, 0), c.importances[k]));
        int index = c.index;
        sort(comps.data(), index);
        EXPECT_EQ(index, c.expectedIndex);
        for (std::size_t k = 0; k < comps.size(); ++k)
            EXPECT_EQ(comps[k].mu.r, float(c.expectedOrder[k])) << k;
    }
}

TEST(CMoGPixForget, RemovalOfOldComponents)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> lastAndSamples;
        int matched, lost;
        std::vector<int> kept; // original positions
        int expectedMatched, expectedLost;
    };
    // With a margin of 200, a component goes once its access time is below -(200 + samples): one
    // sample allows -201 but not -202, and 100 samples allow -300. When the first two of four go,
    // matched 2 and lost 3 become 0 and 1.
    const Case cases[] = {
        {"just inside the margin", {{0, 50}, {-201, 1}}, 0, -1, {0, 1}, 0, -1},
        {"just past the margin", {{0, 50}, {-202, 1}}, 0, -1, {0}, 0, -1},
        {"samples extend the margin", {{0, 50}, {-300, 100}}, 0, -1, {0, 1}, 0, -1},
        {"indices above a removal move down", {{-400, 50}, {-300, 1}, {0, 2}, {-10, 1}}, 2, 3, {2, 3}, 0, 1},
        {"a removed lost component is forgotten", {{0, 50}, {-300, 1}}, 0, 1, {0}, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MoGComponent> comps;
        for (std::size_t k = 0; k < c.lastAndSamples.size(); ++k)
            comps.push_back(comp(Pix(float(k), 0, 0), c.lastAndSamples[k].second, 0, 0, c.lastAndSamples[k].first));
        int len = static_cast<int>(comps.size());
        // Local copies, because the call changes both indices in place.
        int matched = c.matched, lost = c.lost;
        removeOldComponent(comps.data(), len, 200, matched, lost);
        ASSERT_EQ(len, static_cast<int>(c.kept.size()));
        for (int k = 0; k < len; ++k)
            EXPECT_EQ(comps[k].mu.r, float(c.kept[k])) << k;
        EXPECT_EQ(matched, c.expectedMatched);
        // A lost component that was removed must give -1; its old index would name another
        // component or an empty slot.
        EXPECT_EQ(lost, c.expectedLost);
    }
}

TEST(CMoGPixForget, UnseenComponentLeavesAtATenthUpdate)
{
    // A one-sample component is gone once it has not been seen for more
    // than 201 updates, at the next update count that is a multiple of 10.
    CMoGPix m = model({comp(grey, 1000), comp(Pix(200, 50, 50), 1)}, 0);
    for (int u = 1; u <= 210; ++u) {
        Pix p = grey;
        m.getPixelType(p);
        m.update();
        // The unseen component passes the limit at update 202, but old components are removed only
        // at multiples of 10, so it stays until 210.
        ASSERT_EQ(m.len, u < 210 ? 2 : 1) << u;
    }
}

// Each case changes one name and then checks the listed parameters against the defaults, so a
// value written to the wrong place shows up.
TEST(CMoGPixParams, SetByName)
{
    struct Case
    {
        const char* name;
        float value;
        bool known;
    };
    const Case cases[] = {{"aR", 0.25f, true},          {"aB", 0.5f, true},
                          {"sigmaScale", 0.75f, true},  {"chromaticityThreshold", 7, true},
                          {"durationAverage", 12.9f, true}, {"sigma", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMoGPix m;
        testing::internal::CaptureStdout();
        EXPECT_EQ(m.setParam(GenericParam<float>(c.name, c.value)), c.known);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, c.known ? "" : "\nError: Unknown parameter name");
        const MoGParams d;
        const std::string n = c.name;
        EXPECT_EQ(m.params.shadow.aR, n == "aR" ? c.value : d.shadow.aR);
        EXPECT_EQ(m.params.shadow.aB, n == "aB" ? c.value : d.shadow.aB);
        EXPECT_EQ(m.params.shadow.sigma_scale, n == "sigmaScale" ? c.value : d.shadow.sigma_scale);
        // The duration is a whole number, so 12.9 is cut to 12, not rounded.
        EXPECT_EQ(m.params.durationAverage, n == "durationAverage" ? 12 : 200);
        const float chroma = n == "chromaticityThreshold" ? c.value : 10;
        EXPECT_EQ(m.params.structure.sigma, Pix(chroma, 20, chroma));
        // The threshold goes into R and B of the first slot at once, even in an empty model; G of
        // that slot is not touched.
        EXPECT_EQ(m.components[0].sigma, n == "chromaticityThreshold" ? Pix(chroma, 0, chroma) : Pix());
    }
}

TEST(CMoGPixParams, ChromaticityThresholdReachesTheModelAndTheTuner)
{
    CMoGPix m;
    m.setBg(grey);
    Pix p(107, 100, 100);
    EXPECT_EQ(m.getPixelType(p), 2);
    m.setParam(GenericParam<float>("chromaticityThreshold", 5));
    // R 107 is 7 off, inside the default tolerance of 10 but outside 5, so the change acts on a
    // component that already exists.
    EXPECT_EQ(m.getPixelType(p), 1);
    std::list<GenericParam<float>> values = {GenericParam<float>("stale", 1)};
    // The value list is replaced, and the stale entry must vanish, whereas getParamDefinitions
    // below appends to what it is given.
    m.getParameterValues(values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front().name, "chromaticityThreshold");
    EXPECT_EQ(values.front().value, 5);
    std::list<NumericParamDefinition> defs(1);
    m.getParamDefinitions(defs);
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs.back().name, "chromaticityThreshold");
    EXPECT_EQ(defs.back().maxValue, 30);
    EXPECT_EQ(defs.back().minValue, 3);
    // A restart takes the spread of the parameters again.
    m.reset();
    EXPECT_EQ(m.components[0].sigma, Pix(5, 20, 5));
}

TEST(CMoGPixParams, CostAndBoolParameters)
{
    CMoGPix m;
    // The first cost comes to 10 - 36 = -26, the second to -76: switching a mode off has only the
    // part that depends on the second argument.
    EXPECT_EQ(m.getCost(GenericParam<bool>("wave", true), 4), 10 * 1 + (1 - 10) * 4);
    EXPECT_EQ(m.getCost(GenericParam<bool>("tree", false), 4), (1 - 20) * 4);
    testing::internal::CaptureStdout();
    // An unknown name gives -1. The output is captured only to keep it off the console and is not
    // compared.
    EXPECT_EQ(m.getCost(GenericParam<bool>("leaves", true), 4), -1);
    EXPECT_FALSE(m.setParam(GenericParam<bool>("leaves", true)));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(m.setParam(GenericParam<bool>("wave", true)));
    EXPECT_TRUE(m.params.classifying.waveMode);
}

TEST(CMoGPixFiles, ParameterFileRoundAndFaults)
{
    const std::string good = "sigma.r: 5 sigma.g: 15 sigma.b: 6 colorThreshold: 1 intensityThreshold: 2 count: 4 "
                             "forget: 50 update_frame_rate: 2 T: 20 treeMode: 0 waveMode: 1 gmmMode: 2 staticMode: 1 "
                             "proportion: 0.25 consecutiveFrames: 4 adjacent_difference: 3 max_shadow_diff: 60 "
                             "max_highlight_diff: 70 too_dark_level: 30 too_bright_level: 240 aR: 0.5 aB: 0.75 "
                             "sigma_scale: 0.1";
    {
        std::istringstream s(good);
        LabelReader in(s, "params");
        MoGParams p;
        ASSERT_TRUE(p.loadParams(in)) << in.error();
        EXPECT_EQ(p.structure.sigma, Pix(5, 15, 6));
        EXPECT_EQ(p.structure.count, 4);
        EXPECT_FALSE(p.classifying.treeMode);
        EXPECT_TRUE(p.classifying.waveMode);
        EXPECT_FALSE(p.classifying.gmmMode); // only 1 is true
        EXPECT_EQ(p.shadow.too_bright_level, 240);
        EXPECT_FLOAT_EQ(p.shadow.sigma_scale, 0.1f);
        // This and the saturation margin do not appear in the text, so loading has to leave their
        // defaults alone.
        EXPECT_EQ(p.durationAverage, 200);
        EXPECT_EQ(p.shadow.saturation_margin, 3.0f);
    }
    // Each pair names a piece of the good text and its replacement: a missing colon, two counts of
    // 0 and a value that is no number.
    const std::pair<std::string, std::string> faults[] = {
        {"T: 20", "T 20"},
        {"count: 4", "count: 0"},
        {"consecutiveFrames: 4", "consecutiveFrames: 0"},
        {"aB: 0.75", "aB: x"},
    };
    for (const auto& f : faults) {
        SCOPED_TRACE(f.second);
        std::string text = good;
        text.replace(text.find(f.first), f.first.size(), f.second);
        std::istringstream s(text);
        LabelReader in(s, "params");
        MoGParams p;
        EXPECT_FALSE(p.loadParams(in));
        EXPECT_FALSE(in.error().empty());
        // sigma comes first in the text and is read before any of these faults, so loading must
        // not write to the parameters until the rest has passed.
        EXPECT_EQ(p.structure.sigma, Pix(10, 20, 10)); // unchanged
    }
}

TEST(CMoGPixFiles, ModelText)
{
    const std::string one = "lastAccessedTime: -3 nSamples: 7 times: 2 mu.r: 1 mu.g: 2 mu.b: 3 sigma.r: 4 "
                            "sigma.g: 5 sigma.b: 6 ";
    struct Case
    {
        std::string text;
        bool ok;
    };
    // The match index must lie below len, so 1 is refused for a single component, and a label must
    // agree to the letter.
    const Case cases[] = {{"len: 1 " + one + "m_prevMatchIdx: 0", true},
                          {"len: 21 " + one + "m_prevMatchIdx: 0", false},
                          {"len: 1 " + one + "m_prevMatchIdx: 1", false},
                          {"len: 1 " + one + "prevMatchIdx: 0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream s(c.text);
        LabelReader in(s, "model");
        CMoGPix m;
        m.frame = 9;
        EXPECT_EQ(m.load(in), c.ok);
        // A failed load leaves the model empty, not half filled.
        EXPECT_EQ(m.len, c.ok ? 1 : 0);
        // The text holds no update count, so the model keeps its own whether or not loading
        // succeeds.
        EXPECT_EQ(m.frame, 9);
        if (c.ok) {
            EXPECT_EQ(m.components[0].nSamples, 7);
            EXPECT_EQ(m.components[0].nConsecutiveAccessingTimes, 2);
            EXPECT_EQ(m.components[0].sigma, Pix(4, 5, 6));
            EXPECT_EQ(m.components[0].i, 0);
        }
    }
    // Saved and read back through the same labels, with a negative access time among the values
    // because that is how unseen components are stored.
    MoGComponent c = comp(Pix(1, 2, 3), 4, 5, 6, -7);
    std::ostringstream out;
    c.save(out);
    std::istringstream back(out.str());
    LabelReader in(back, "component");
    MoGComponent r;
    ASSERT_TRUE(r.load(in)) << in.error() << out.str();
    EXPECT_EQ(r.nSamples, 4);
    EXPECT_EQ(r.lastAccessedTime, -7);
    EXPECT_EQ(r.mu, Pix(1, 2, 3));
}
