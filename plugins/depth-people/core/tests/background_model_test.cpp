#include "CMogDepthBgSub.h"
#include "MultiThreadDepthBgSub.h"
#include "PixelModelDifference.h"
#include "RangeDetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <string>
#include <stdexcept>
#include <vector>
#include <cstdint>

using namespace DepthBgSub;

namespace {

// One pixel classified and learnt frame after frame, as the detector does
// for a pixel outside every person.
struct PixelRun
{
    CDepthPix pix;

    int step(int depth)
    {
        const int label = pix.getPixelType(depth);
        pix.update();
        return label;
    }
    void learn(int depth, int frames)
    {
        for (int i = 0; i < frames; ++i)
            step(depth);
    }
};

TOMatrix<int> frame(int w, int h, int value)
{
    TOMatrix<int> m;
    m.init(w, h, value);
    return m;
}

} // namespace

TEST(DepthPixelModel, FreshPixelLearnsItsFirstDepth)
{
    PixelRun run;
    EXPECT_EQ(run.pix.getPixelType(1234), LabelForeground);
    EXPECT_EQ(run.pix.getPixelType(0), LabelForeground);
    run.pix.getPixelType(1234);
    run.pix.update();
    EXPECT_EQ(run.pix.nComps, 1);
    EXPECT_EQ(run.pix.getPixelType(1234), LabelBackground);
}

TEST(DepthPixelModel, MatchToleranceIsStrict)
{
    struct Case
    {
        int depth, label;
    } cases[] = {{1000, 2}, {1049, 2}, {951, 2}, {1050, 1}, {950, 1}, {2000, 1}};
    for (const Case& c : cases) {
        PixelRun run;
        run.step(1000);
        EXPECT_EQ(run.pix.getPixelType(c.depth), c.label) << c.depth;
    }
}

TEST(DepthPixelModel, SecondDepthIsBackgroundWhenItFlickersCloseToTheFirst)
{
    // A stable depth learnt for 200 frames, then the pixel switches between
    // it and another depth every frame: the other depth becomes background
    // at its fifth appearance (four switches back) when it lies within
    // 400 mm of the strongest component, or when the strongest has no depth.
    struct Case
    {
        int base, other;
        bool backgroundAtFifth;
    } cases[] = {{1000, 1350, true}, {1000, 1399, true}, {1000, 1400, false}, {1000, 650, true},
                 {1000, 600, false}, {0, 3000, true}};
    for (const Case& c : cases) {
        PixelRun run;
        run.learn(c.base, 200);
        for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(run.step(c.other), LabelForeground) << c.other << " appearance " << k;
            EXPECT_EQ(run.step(c.base), LabelBackground);
        }
        EXPECT_EQ(run.step(c.other), c.backgroundAtFifth ? LabelBackground : LabelForeground) << c.other;
    }
}

TEST(DepthPixelModel, NewStaticObjectBecomesBackgroundAfterFiftyMatches)
{
    for (int other : {1350, 2500}) {
        PixelRun run;
        run.learn(1000, 200);
        for (int k = 1; k <= 50; ++k)
            ASSERT_EQ(run.step(other), LabelForeground) << other << " frame " << k;
        // 50 matches in 49 updates since it appeared: more than 80 %.
        EXPECT_EQ(run.step(other), LabelBackground) << other;
        EXPECT_EQ(run.pix.getPixelType(1000), LabelBackground); // still the strongest
    }
    // Without the static mode the object stays foreground until it outweighs
    // the room's depth.
    PixelRun still;
    still.pix.params.classifying.staticMode = false;
    still.learn(1000, 200);
    for (int k = 1; k <= 60; ++k)
        ASSERT_EQ(still.step(2500), LabelForeground) << k;
}

TEST(DepthPixelModel, TwentyComponentsAtMostAndTheWeakestIsReplaced)
{
    PixelRun run;
    for (int k = 0; k < 20; ++k)
        run.step(1000 + 100 * k);
    ASSERT_EQ(run.pix.nComps, 20);
    const float weakest = run.pix.comps[19].mu;
    run.step(5000);
    EXPECT_EQ(run.pix.nComps, 20);
    int found5000 = 0, foundWeakest = 0;
    for (int k = 0; k < 20; ++k) {
        found5000 += run.pix.comps[std::size_t(k)].mu == 5000.0f;
        foundWeakest += run.pix.comps[std::size_t(k)].mu == weakest;
    }
    EXPECT_EQ(found5000, 1);
    EXPECT_EQ(foundWeakest, 0);
}

TEST(DepthPixelModel, OldComponentsAreForgottenEveryHundredUpdates)
{
    PixelRun run;
    run.learn(1000, 5);
    run.step(3000);
    run.learn(1000, 93); // 99 updates
    EXPECT_EQ(run.pix.nComps, 2);
    run.step(1000); // the hundredth: 3000 was last seen 94 updates ago with 1 match
    EXPECT_EQ(run.pix.nComps, 1);
    EXPECT_EQ(run.pix.getPixelType(1000), LabelBackground);
    EXPECT_EQ(run.pix.matchIdx, 0);
}

TEST(DepthPixelModel, UpdateCodesResetAndIntegrate)
{
    MultiThreadDepthBgSub model;
    TOMatrix<int> labels, depth = frame(2, 1, 1000);
    testing::internal::CaptureStdout();
    model.initBackground(depth);
    testing::internal::GetCapturedStdout();

    depth.data = {2000, 2000};
    ASSERT_TRUE(model.detectAll(depth, labels));
    EXPECT_EQ(labels.data, (std::vector<int>{1, 1}));
    TOMatrix<int> codes = frame(2, 1, 0);
    codes.data = {1, 2}; // leave the first alone, restart the second from 2000
    ASSERT_TRUE(model.update(codes));
    depth.data = {1000, 1000};
    model.detectAll(depth, labels);
    EXPECT_EQ(labels.data, (std::vector<int>{2, 1}));
    depth.data = {2000, 2000};
    model.detectAll(depth, labels);
    EXPECT_EQ(labels.data, (std::vector<int>{1, 2}));
    EXPECT_EQ(model.pixelModel(1, 0).nComps, 1);

    // After a reset a pixel still reports its former background depth until
    // its next update; a pixel never updated reports 0.
    codes.data = {4, 4};
    model.update(codes);
    float bg = 0;
    model.getBgDepth(0, 0, bg);
    EXPECT_FLOAT_EQ(bg, 1000);
    model.getBgDepth(1, 0, bg);
    EXPECT_FLOAT_EQ(bg, 2000);
    model.detectAll(depth, labels);
    EXPECT_EQ(labels.data, (std::vector<int>{1, 1}));
    codes.data = {0, 0};
    model.update(codes);
    model.getBgDepth(0, 0, bg);
    EXPECT_FLOAT_EQ(bg, 2000);
    EXPECT_THROW(model.getBgDepth(2, 0, bg), std::out_of_range);
    EXPECT_THROW(model.isBgDepth(0, 1, 50, 1000), std::out_of_range);

    CDepthPix never;
    EXPECT_FLOAT_EQ(never.getBgDepth(), 0);
}

TEST(DepthPixelModel, NoMeasurementNeverReplacesALearntDepth)
{
    // Depth 0 is the camera's "no measurement" (the shadow beside a person
    // close to the camera). Frames without measurement are learnt, but they
    // never take the first place from a depth the pixel has: when the floor
    // shows again it is background at once. A pixel that never had a depth,
    // or whose depths are forgotten, has 0 first. Each case runs on one
    // pixel model and on a whole-frame model (one pixel, learnt without
    // codes), whose passes settle the first two components on their own.
    struct Step
    {
        int depth, frames;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        int probe, label;
        float bgDepth;
    } cases[] = {
        {"floor, a long shadow, the floor again", {{4750, 9}, {0, 40}}, 4750, LabelBackground, 4750},
        {"floor, a short shadow", {{4750, 9}, {0, 3}}, 4750, LabelBackground, 4750},
        {"a shadow, the floor, the shadow again", {{4750, 30}, {0, 30}, {4750, 1}, {0, 20}}, 4750,
         LabelBackground, 4750},
        {"never a depth: a depth is foreground", {{0, 30}}, 4750, LabelForeground, 0},
        {"a depth after no depth takes the first place", {{0, 10}, {4750, 20}}, 4750, LabelBackground, 4750},
        {"a depth forgotten at the clean-up", {{4750, 5}, {0, 95}}, 4750, LabelForeground, 0},
        {"a depth not yet forgotten", {{4750, 5}, {0, 94}}, 4750, LabelBackground, 4750},
        // Someone standing there from the start, then gone with a few frames
        // without measurement: the floor they uncovered lies behind their
        // depth, and becomes the background as fast as without the gap.
        {"someone's depth outlives a few frames without measurement", {{3247, 10}, {0, 13}}, 4922, LabelForeground,
         3247},
        {"the floor behind someone's depth after the gap", {{3247, 10}, {0, 13}, {4922, 8}}, 4922, LabelBackground,
         4922},
    };
    for (const Case& c : cases) {
        PixelRun run;
        MultiThreadDepthBgSub model;
        TOMatrix<int> labels;
        for (const Step& s : c.steps)
            for (int i = 0; i < s.frames; ++i) {
                run.step(s.depth);
                ASSERT_TRUE(model.detectAll(frame(1, 1, s.depth), labels));
                model.updateAll();
            }
        EXPECT_FLOAT_EQ(run.pix.getBgDepth(), c.bgDepth) << c.what;
        EXPECT_EQ(run.pix.getPixelType(c.probe), c.label) << c.what;
        float bg = -1;
        model.getBgDepth(0, 0, bg);
        EXPECT_FLOAT_EQ(bg, c.bgDepth) << c.what;
        ASSERT_TRUE(model.detectAll(frame(1, 1, c.probe), labels));
        EXPECT_EQ(labels.data[0], c.label) << c.what;
    }
}

TEST(DepthBackgroundModel, FramesOfAnotherSizeAreRefused)
{
    MultiThreadDepthBgSub model;
    TOMatrix<int> labels;
    ASSERT_TRUE(model.detectAll(frame(4, 3, 1000), labels));
    EXPECT_EQ(model.modelWidth(), 4);

    labels = frame(1, 1, 7);
    EXPECT_FALSE(model.detectAll(frame(5, 3, 1000), labels));
    EXPECT_EQ(model.lastError(), "depth frame of 5 x 3 does not match the background model's 4 x 3");
    EXPECT_EQ(labels.data, std::vector<int>{7}); // untouched
    EXPECT_FALSE(model.detect(frame(3, 4, 1000), labels));
    EXPECT_FALSE(model.update(frame(4, 2, 0)));
    EXPECT_EQ(model.lastError(), "update code map of 4 x 2 does not match the background model's 4 x 3");

    TOMatrix<int> broken = frame(4, 3, 1000);
    broken.data.resize(5);
    EXPECT_FALSE(model.detectAll(broken, labels));
    EXPECT_EQ(model.lastError(), "depth frame of 4 x 3 (with 5 values) does not match the background model's 4 x 3");

    EXPECT_TRUE(model.detectAll(frame(4, 3, 1000), labels));
    EXPECT_TRUE(model.lastError().empty());

    MoGOriginal::CMogDepthBgSub mog;
    ASSERT_TRUE(mog.detectAll(frame(4, 3, 1000), labels));
    EXPECT_FALSE(mog.detectAll(frame(4, 4, 1000), labels));
    EXPECT_FALSE(mog.update(frame(3, 3, 0)));
}

TEST(DepthBackgroundModel, WholeFramesBehaveAsPixelModelsOfTheirOwn)
{
    // The whole-frame model (on one thread and in two halves) against one
    // CDepthPix per pixel, frame after frame: depths that stay, flicker
    // between two to five values, jump to new ones and go missing; every
    // update code, and whole frames learnt without codes. Odd sizes (batches
    // and halves of unequal length), a single pixel, a wide frame.
    const int sizes[][2] = {{37, 23}, {1, 1}, {700, 2}};
    for (const auto& size : sizes) {
        const int w = size[0], h = size[1];
        const std::size_t n = std::size_t(w) * std::size_t(h);
        TDepthBgSub<CDepthPix> single;
        MultiThreadDepthBgSub split;
        std::vector<CDepthPix> reference(n);
        TOMatrix<int> depth = frame(w, h, 0), codes = frame(w, h, 0), l1, l2;
        std::uint32_t seed = 12345;
        const auto random = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % std::uint32_t(range));
        };
        for (int f = 0; f < 330; ++f) {
            for (std::size_t k = 0; k < n; ++k) {
                const int kind = int(k % 5), r = random(100);
                const int base = 1500 + 37 * int(k % 50);
                int d = base;
                if (kind >= 1 && r < 40)
                    d = base + 120 * (1 + random(kind)); // flicker between kind + 1 depths
                if (r >= 94)
                    d = 800 + random(4000); // something passing
                if (r >= 98 || (k % 7 == 3 && r >= 50))
                    d = 0; // no measurement, now and then or half of the time
                depth.data[k] = d;
            }
            ASSERT_TRUE(single.detectAll(depth, l1));
            ASSERT_TRUE(split.detectAll(depth, l2));
            for (std::size_t k = 0; k < n; ++k)
                ASSERT_EQ(l1.data[k], reference[k].getPixelType(depth.data[k])) << w << 'x' << h << " frame " << f;
            ASSERT_EQ(l1.data, l2.data) << w << 'x' << h << " frame " << f;
            if (f % 40 == 7) {
                single.updateAll();
                split.updateAll();
                for (CDepthPix& p : reference)
                    p.update();
                continue;
            }
            for (std::size_t k = 0; k < n; ++k) {
                const int r = random(1000);
                codes.data[k] = r < 900 ? 0 : r < 960 ? 1 : r < 980 ? 2 : r < 990 ? 4 : 3;
                switch (codes.data[k]) {
                case 0: reference[k].update(); break;
                case 2: reference[k].integrate(); break;
                case 4: reference[k].reset(); break;
                default: break;
                }
            }
            ASSERT_TRUE(single.update(codes));
            ASSERT_TRUE(split.update(codes));
            if (f % 100 != 0 && f % 100 != 99 && f != 329)
                continue;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const CDepthPix& want = reference[std::size_t(x + y * w)];
                    for (const CDepthPix& got : {single.pixelModel(x, y), split.pixelModel(x, y)}) {
                        ASSERT_EQ(pixelModelDifference(got, want), "") << x << ',' << y << " frame " << f;
                        float bg = 0;
                        single.getBgDepth(x, y, bg);
                        ASSERT_EQ(bg, want.getBgDepth());
                    }
                }
        }
    }
}

TEST(DepthBackgroundModel, PixelsUnderPassingPeopleBehaveAsPixelModelsOfTheirOwn)
{
    // People walking over a room in a short sequence played again and
    // again, every pixel learnt every frame. A pixel under a person sees a
    // new depth frame after frame and gathers many components, which move
    // past one another when the next round matches them again, are forgotten
    // at the clean-ups and, twenty in use, replace the weakest. The
    // whole-frame model (on one thread and in two halves) against one
    // CDepthPix per pixel: labels and every pixel's model, every frame.
    struct Case
    {
        int loop, pass, step; // frames per round, frames a pixel is covered, mm between its depths
    };
    const Case cases[] = {
        {45, 12, 60}, // a walker: a new depth every frame
        {45, 30, 70}, // slower: more than twenty depths per round
        {45, 30, 7},  // a few frames per depth
        {23, 20, 0},  // someone standing most of the time
        {7, 5, 150},  // short rounds
    };
    const int w = 19, h = 5, frames = 330;
    // What the cases reach between them.
    int mostComponents = 0;
    bool matchedPastThree = false;
    for (const Case& c : cases) {
        TDepthBgSub<CDepthPix> single;
        MultiThreadDepthBgSub split;
        std::vector<CDepthPix> reference(std::size_t(w * h));
        TOMatrix<int> depth = frame(w, h, 0), l1, l2;
        for (int f = 0; f < frames; ++f) {
            const int t = f % c.loop;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int start = (x * 3 + y) % (c.loop - c.pass + 1), in = t - start;
                    int d = 3000 + 10 * (y % 4); // the room
                    if (in >= 0 && in < c.pass)
                        d = in == 0 && y % 2 ? 0 : 2200 + 20 * x - c.step * in; // a shadow at the edge
                    depth.data[std::size_t(x + y * w)] = d;
                }
            ASSERT_TRUE(single.detectAll(depth, l1));
            ASSERT_TRUE(split.detectAll(depth, l2));
            for (std::size_t k = 0; k < reference.size(); ++k)
                ASSERT_EQ(l1.data[k], reference[k].getPixelType(depth.data[k])) << c.loop << '/' << c.pass << '/'
                                                                                 << c.step << " frame " << f;
            ASSERT_EQ(l1.data, l2.data) << " frame " << f;
            single.updateAll();
            split.updateAll();
            for (CDepthPix& p : reference) {
                matchedPastThree |= p.matchIdx >= 3;
                p.update();
                mostComponents = std::max(mostComponents, p.nComps);
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const CDepthPix& want = reference[std::size_t(x + y * w)];
                    for (const CDepthPix& got : {single.pixelModel(x, y), split.pixelModel(x, y)}) {
                        ASSERT_EQ(pixelModelDifference(got, want), "") << x << ',' << y << " frame " << f;
                    }
                }
        }
    }
    EXPECT_EQ(mostComponents, kMaxComps);
    EXPECT_TRUE(matchedPastThree);
}

TEST(DepthBackgroundModel, GridDetectionTakesWholeBlocksFromTheirCorner)
{
    TDepthBgSub<CDepthPix> model;
    TOMatrix<int> depth = frame(7, 6, 1000), labels;
    testing::internal::CaptureStdout();
    model.initBackground(depth);
    testing::internal::GetCapturedStdout();

    depth.set(2, 2, 1500); // inside the first block, whose corner is background
    depth.set(5, 0, 1500); // the corner of the cut block at columns 5..6
    depth.set(6, 1, 1500);
    ASSERT_TRUE(model.detect(depth, labels));
    EXPECT_EQ(labels.get(2, 2), LabelBackground);
    EXPECT_EQ(labels.get(5, 0), LabelForeground);
    EXPECT_EQ(labels.get(6, 1), LabelForeground);
    EXPECT_EQ(labels.get(6, 0), LabelBackground);
    EXPECT_EQ(labels.get(6, 5), LabelBackground);
}

TEST(RangeModel, ForegroundBetween401And1499)
{
    RangeDetection range;
    TOMatrix<int> depth = frame(6, 1, 0), labels;
    depth.data = {400, 401, 1499, 1500, 0, 900};
    ASSERT_TRUE(range.detectAll(depth, labels));
    EXPECT_EQ(labels.data, (std::vector<int>{2, 1, 1, 2, 2, 1}));
    float bg = 0;
    range.getBgDepth(3, 0, bg);
    EXPECT_FLOAT_EQ(bg, 1);
    EXPECT_FALSE(range.isBgDepth(0, 0, 50, 400));

    TOMatrix<int> full = frame(640, 480, 2000);
    full.set(378, 442, 1000);
    full.set(282, 412, 1234);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(range.detectAll(full, labels));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n depth at (378, 442), (282,412): 1000 1234");
    EXPECT_EQ(labels.get(378, 442), LabelForeground);
}

TEST(MixtureModel, MatchesWithinTwoAndAHalfDeviations)
{
    struct Case
    {
        int depth, label;
    } cases[] = {{1099, 2}, {901, 2}, {1100, 1}, {900, 1}};
    for (const Case& c : cases) {
        MoGOriginal::CMoGPix p;
        p.getPixelType(1000);
        p.update(); // one component, deviation 40
        EXPECT_EQ(p.getPixelType(c.depth), c.label) << c.depth;
        EXPECT_EQ(p.matchIdx, c.label == 2 ? 0 : -1);
    }

    MoGOriginal::CMoGPix fresh;
    EXPECT_EQ(fresh.getPixelType(1000), 1);
    EXPECT_EQ(fresh.getBgDepth(), -1);
}

TEST(MixtureModel, DeviationStaysAtLeastSeventyAndTheMeanFollows)
{
    MoGOriginal::CMoGPix p;
    p.getPixelType(1000);
    p.update();
    for (int i = 0; i < 300; ++i) {
        p.getPixelType(1000 + (i % 3));
        p.update();
        ASSERT_GE(p.comps[0].sigma, 70.0f);
    }
    EXPECT_NEAR(p.comps[0].mu, 1001, 1);
    EXPECT_GT(p.comps[0].weight, 0.9f);
    EXPECT_EQ(p.getBgDepth(), 1000);

    // A second depth learnt long enough takes the lead.
    for (int i = 0; i < 400; ++i) {
        p.getPixelType(3000);
        p.update();
    }
    EXPECT_EQ(p.m_curLen, 2);
    EXPECT_NEAR(p.getBgDepth(), 3000, 1);
    EXPECT_TRUE(p.isBgDepth(0, 3000));

    MoGOriginal::CMogDepthBgSub model;
    TOMatrix<int> depth = frame(3, 2, 1000), labels;
    ASSERT_TRUE(model.detectAll(depth, labels));
    EXPECT_EQ(labels.data, std::vector<int>(6, 1));
    model.updateAll();
    model.detectAll(depth, labels);
    EXPECT_EQ(labels.data, std::vector<int>(6, 2));
    float bg = 0;
    model.getBgDepth(2, 1, bg);
    EXPECT_FLOAT_EQ(bg, 1000);
    EXPECT_THROW(model.getBgDepth(3, 1, bg), std::out_of_range);
}

TEST(ModelParameters, TextFormsAreReadStrictly)
{
    std::istringstream good("T: 40 staticMode: false consecutiveFrames: 2 durationAverage: 5 sigma: 30.5 count: 9 "
                            "forgetThreshold: 12");
    LabelReader in(good, "bg.txt");
    DepthModelParams p;
    ASSERT_TRUE(p.loadParams(in)) << in.error();
    EXPECT_EQ(p.classifying.T, 40);
    EXPECT_FALSE(p.classifying.staticMode);
    EXPECT_FLOAT_EQ(p.structure.sigma, 30.5f);
    EXPECT_EQ(p.structure.forgetThreshold, 12);

    std::istringstream bad("T: 40 staticMode: true consecutiveFrames: 2 durationAverage: 5 sigma: 30.5 counts: 9");
    LabelReader badIn(bad, "bg.txt");
    DepthModelParams q;
    EXPECT_FALSE(q.loadParams(badIn));
    EXPECT_EQ(badIn.error(), "bg.txt: Error reading parameter: counts: : count:");
    EXPECT_EQ(q.classifying.T, 50);

    std::istringstream mog("sigma: 30 sigmaThreshold: 200 alpha: 0.05 T: 0.8 k: 5");
    LabelReader mogIn(mog, "mog.txt");
    MoGOriginal::MoGParams m;
    ASSERT_TRUE(m.loadParams(mogIn));
    EXPECT_EQ(m.k, 5);
    EXPECT_FLOAT_EQ(m.alpha, 0.05f);
}
