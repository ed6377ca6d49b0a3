/*
 * Drives the segmentation layers on small synthetic images, from the bare grid of pixel models up
 * to the full chain with shadow handling, stored backgrounds and tuners. A detect call fills a
 * mask with 0 for shadow, 1 for foreground and 2 for background, and update then tells each model
 * by a code how to learn from that detection. The models are created by the first detection, so
 * tests that need them run at least one pass beforehand. Several tests set counters, models or
 * background colours by hand to reach a state without running hundreds of frames.
 */
#include "CMoGPix.h"
#include "CMultiParamTuner.h"
#include "TSegIndoorAdaptiveShadow.h"
#include "TSegOptimization.h"
#include "TSegRefImages.h"
#include "TSegShadowFix.h"
#include "TSegmentation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Base = TSegmentation<CMoGPix>;
using Shadow = TSegIndoorAdaptiveShadow<TSegShadowFix<Base>>;
using Chain = TSegOptimization<TSegRefImages<Shadow>, CMultiParamTuner>;

// An image whose pixel (x, y) is colour(x, y).
CIntImg image(int w, int h, const std::function<Pix(int, int)>& colour)
{
    CIntImg img;
    img.initImg(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPix(x, y, colour(x, y));
    return img;
}

CIntImg uniform(int w, int h, Pix p)
{
    return image(w, h, [&](int, int) { return p; });
}

TOMatrix<int> filled(int w, int h, int v)
{
    TOMatrix<int> m;
    m.init(w, h, v);
    return m;
}

// `frames` detection passes on `img`, every model learning each of them.
template <class S>
void learn(S& s, CIntImg img, int frames)
{
    // The mask starts without a size, as detect gives it the size of the image. In the matrix
    // handed to update, 0 is the code for learning, not the mask value for shadow.
    TOMatrix<int> mask, area = filled(img.width, img.height, 1), learnAll = filled(img.width, img.height, 0);
    for (int k = 0; k < frames; ++k) {
        s.detect(mask, img, area);
        // update gets no image, so it works on the pixels the models took in during the detect
        // just before it. Swapping the two would learn from the previous frame.
        s.update(learnAll);
    }
}

// Classifies without learning: with no update afterwards the frame counts of the models stay as
// they were.
template <class S>
TOMatrix<int> detect(S& s, CIntImg img)
{
    TOMatrix<int> mask, area = filled(img.width, img.height, 1);
    s.detect(mask, img, area);
    return mask;
}

const Pix Grey(150, 150, 150);

Pix scaled(Pix p, float f) { return Pix(p.r * f, p.g * f, p.b * f); }

} // namespace

TEST(Segmentation, TheFirstDetectionCreatesTheGridAndSeesOnlyForeground)
{
    Base s;
    TOMatrix<int> mask, area = filled(8, 6, 1);
    // One cell is left out of the area. It must come back as background (2), while the cells
    // inside are foreground (1) because their models are still empty.
    area.set(3, 2, 0);
    CIntImg img = uniform(8, 6, Grey);
    EXPECT_TRUE(s.detect(mask, img, area));
    EXPECT_EQ(s.m_width, 8);
    EXPECT_EQ(s.m_height, 6);
    EXPECT_EQ(s.m_pixModels.size(), 48u);
    EXPECT_EQ(s.m_frameCount, 1);
    ASSERT_EQ(mask.width, 8);
    ASSERT_EQ(mask.height, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(mask.get(x, y), x == 3 && y == 2 ? 2 : 1) << x << "," << y;
    // Models lie row by row at x + y * width, so cell (3, 2) of a grid 8 wide is model 19.
    EXPECT_EQ(s.m_pixModels.model(3 + 2 * 8).curPix, Pix()) << "outside the area the model is not consulted";
    EXPECT_EQ(s.m_pixModels.model(0).curPix, Grey);
}

TEST(Segmentation, EachUpdateCodeReachesItsModel)
{
    Base s;
    CIntImg img = uniform(6, 1, Grey);
    learn(s, img, 3);
    // All six models have seen the same grey, so this copy of model 0 also serves as the earlier
    // state of model 5.
    const CMoGPix before = s.m_pixModels.model(0);
    ASSERT_EQ(before.frame, 3);
    // Gives the models a fresh pixel for the codes to act on. Detection alone leaves frame at 3,
    // which is why 4 below means that the model learned.
    detect(s, img);
    TOMatrix<int> codes;
    codes.init(6, 1, 0);
    // The grid is one row high, so entry i is the code for model i.
    codes.data = {0, 1, 2, 3, 4, 7};
    s.update(codes);
    EXPECT_EQ(s.m_pixModels.model(0).frame, 4) << "0 learns";
    EXPECT_EQ(s.m_pixModels.model(1).frame, 3) << "1 keeps";
    EXPECT_EQ(s.m_pixModels.model(2).frame, 4) << "2 integrates";
    EXPECT_EQ(s.m_pixModels.model(3).frame, 4) << "3 updates quickly";
    EXPECT_EQ(s.m_pixModels.model(4).len, 1) << "4 restarts";
    // A restart drops what was learned: one component remains, with a single sample.
    EXPECT_EQ(s.m_pixModels.model(4).components[0].nSamples, 1);
    EXPECT_EQ(s.m_pixModels.model(5).frame, 3) << "any other code keeps";
    EXPECT_EQ(s.m_pixModels.model(5).components[0].nSamples, before.components[0].nSamples);
}

TEST(Segmentation, LayersAreSwitchedOnByTheirExactName)
{
    Chain c;
    // The names belong to different layers, so a call on the outermost type has to be passed down
    // through all of them. Wrong case and unknown names change nothing.
    for (const char* name : {"homogeneity", "Homogeneity", "optimize", "StoreBackground", "whatever"})
        c.activate(name);
    EXPECT_TRUE(c.m_homogeneity);
    EXPECT_FALSE(c.m_optimize);
    EXPECT_FALSE(c.m_storeBackground);
    EXPECT_FALSE(c.m_whiteBalance);
    c.activate("homogeneity");
    EXPECT_TRUE(c.m_homogeneity) << "twice is once";
    c.activate("Optimize");
    c.activate("storeBackground");
    EXPECT_TRUE(c.m_optimize);
    EXPECT_TRUE(c.m_storeBackground);
    // Checked before the next call, because switching on white balance also raises sigma_scale
    // from 0 to 0.1.
    EXPECT_EQ(c.m_params.shadow.sigma_scale, 0.0f);
    c.activate("estimateWhiteBalance");
    EXPECT_TRUE(c.m_whiteBalance);
    EXPECT_FLOAT_EQ(c.m_params.shadow.sigma_scale, 0.1f);
}

TEST(Segmentation, EveryShadowCellKeepsTheBackgroundColourItMatched)
{
    TSegShadowFix<Base> s; // the fix off: the detection alone
    learn(s, uniform(30, 20, Grey), 40);
    // A shadow over the left half.
    TOMatrix<int> mask = detect(s, image(30, 20, [](int x, int) { return x < 15 ? scaled(Grey, 0.75f) : Grey; }));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            Pix bg;
            s.m_bgImg.getPix(x, y, bg);
            EXPECT_EQ(mask.get(x, y), x < 15 ? 0 : 2);
            // Cells that are not shadow hold the default pixel, so a colour in m_bgImg belongs to
            // a shadow cell of this frame.
            EXPECT_EQ(bg, x < 15 ? Grey : Pix()) << x << "," << y;
        }
}

TEST(Segmentation, TheShadowFixTurnsUnevenShadowsIntoForegroundInsideTheBorder)
{
    struct Case
    {
        const char* what;
        std::function<Pix(int, int)> colour;
        bool uneven;
    };
    const Case cases[] = {
        {"an even shadow stays shadow", [](int, int) { return scaled(Grey, 0.75f); }, false},
        {"columns darkened by 0.7 and 0.8 are texture", [](int x, int) { return scaled(Grey, x % 2 ? 0.7f : 0.8f); },
         true},
    };
    for (const Case& c : cases) {
        // Two equally trained objects see the same image, so a difference between their masks
        // comes from the fix alone.
        TSegShadowFix<Base> off, on;
        on.activate("homogeneity");
        learn(off, uniform(12, 8, Grey), 40);
        learn(on, uniform(12, 8, Grey), 40);
        const CIntImg img = image(12, 8, c.colour);
        const TOMatrix<int> plain = detect(off, img), fixed = detect(on, img);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                // The outermost cells lack neighbours on one side or more, and the fix leaves them
                // as shadow even in the uneven case.
                const bool border = x == 0 || y == 0 || x == 11 || y == 7;
                EXPECT_EQ(plain.get(x, y), 0) << c.what;
                EXPECT_EQ(fixed.get(x, y), c.uneven && !border ? 1 : 0) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(Segmentation, ShadowRatiosFillTheirBins)
{
    // Background (60, 100, 60); a shadow pixel (v, 50, v) gives the ratio
    // (30 - v) / (60 - v) in red and blue.
    struct Case
    {
        float v;
        int bin; // -1: not counted
    };
    // Bins are 0.05 wide and start at -0.5. 40 gives -10/20 = -0.5, bin 0; 30 gives 0, bin 10. 0
    // gives 0.5, which would be bin 20, one past the end; 60 divides by zero; 45 gives -1, below
    // the first bin. Those three must be left out.
    const Case cases[] = {{40, 0}, {30, 10}, {0, -1}, {60, -1}, {45, -1}};
    for (const Case& c : cases) {
        Shadow s;
        s.m_bgImg.initImg(10, 10);
        CIntImg img = uniform(10, 10, Pix(c.v, 50, c.v));
        for (int k = 0; k < 3; ++k) {
            s.m_bgImg.setPix(k, 0, Pix(60, 100, 60));
            // The function is called directly here, so the list of shadow cells that
            // postProcessing otherwise collects has to be filled by hand.
            s.m_shadowPixels.emplace_back(k, 0);
        }
        TOMatrix<int> mask = filled(10, 10, 0);
        // 7 lies outside the range of possible ratios, so an estimate that was never written would
        // be noticed.
        float aR = 7, aB = 7;
        bool ok = true;
        s.computeCurFrameShadowParam(img, mask, aR, aB, ok);
        // ok goes in as true and must be cleared when no cell could be counted, since there is
        // then no peak to read a ratio from.
        EXPECT_EQ(ok, c.bin >= 0) << "value " << c.v;
        for (int k = 0; k < 20; ++k) {
            EXPECT_EQ(s.m_histR[k], k == c.bin ? 3 : 0) << "value " << c.v << " bin " << k;
            EXPECT_EQ(s.m_histB[k], k == c.bin ? 3 : 0) << "value " << c.v << " bin " << k;
        }
        if (ok) {
            // The estimate is the lower edge of the fullest bin: bin 10 gives 10 x 0.05 - 0.5 = 0.
            EXPECT_FLOAT_EQ(aR, c.bin * 0.05f - 0.5f);
            EXPECT_FLOAT_EQ(aB, c.bin * 0.05f - 0.5f);
        }
    }
}

TEST(Segmentation, TheShadowColourEstimateNeedsTwoPerCentOfShadowCells)
{
    // The limit is strict: 2 shadow cells of 100, exactly two per cent, give no estimate, and 3
    // give one.
    for (const int shadowCells : {2, 3}) {
        Shadow s;
        s.activate("estimateWhiteBalance");
        s.m_bgImg.initImg(10, 10);
        TOMatrix<int> mask = filled(10, 10, 2);
        for (int k = 0; k < shadowCells; ++k) {
            mask.set(k, 0, 0);
            // This background against the image below gives a ratio of 0, which falls in a valid
            // bin, so only the number of shadow cells can decide the outcome.
            s.m_bgImg.setPix(k, 0, Pix(60, 100, 60));
        }
        CIntImg img = uniform(10, 10, Pix(30, 50, 30));
        s.postProcessing(img, mask);
        EXPECT_EQ(s.m_nEstimates, shadowCells == 3 ? 1 : 0) << shadowCells << " shadow cells of 100";
        // The cells are collected from the mask in both cases, also when there are too few for an
        // estimate.
        EXPECT_EQ(s.m_shadowPixels.size(), std::size_t(shadowCells));
    }
}

TEST(Segmentation, EstimatesArePushedIntoTheModelsEveryFiftyAcceptedFrames)
{
    Shadow s;
    // One pass creates the eight models that the estimates are pushed into.
    learn(s, uniform(4, 2, Grey), 1);
    s.m_aR = 0.25f;
    s.m_aB = -0.1f;
    s.m_params.shadow.sigma_scale = 0.1f;
    // Code 1 keeps the models as they are, so a changed parameter can only come from the push.
    TOMatrix<int> keep = filled(4, 2, 1);
    for (const int n : {49, 50, 100}) {
        s.m_nEstimates = n;
        // Clears aR before each round. Without this the value pushed at 50 would still be there at
        // 100 and hide a missing push.
        s.m_pixModels.setParam(0, GenericParam<float>("aR", 0));
        s.update(keep);
        EXPECT_EQ(s.m_pixModels.model(0).params.shadow.aR, n % 50 == 0 ? 0.25f : 0.0f) << n;
    }
    EXPECT_FLOAT_EQ(s.m_pixModels.model(7).params.shadow.aB, -0.1f);
    // A push also ends the use of sigma_scale: the 0.1 set above is back to 0 in the shared
    // parameters, and the models hold 0 too.
    EXPECT_EQ(s.m_pixModels.model(7).params.shadow.sigma_scale, 0.0f);
    EXPECT_EQ(s.m_params.shadow.sigma_scale, 0.0f);
}

namespace {

using Stored = TSegRefImages<Shadow>;

// Models whose first component has the given red (a scene as the storing
// pass sees it), then one storing pass at `frame`.
void storeScene(Stored& s, const std::function<float(int, int)>& red, int frame)
{
    // The loops rely on a grid made by an earlier detection; without one, width and height give
    // nothing to fill.
    for (int y = 0; y < s.m_height; ++y)
        for (int x = 0; x < s.m_width; ++x) {
            // The model is copied, changed and written back, so everything except the mean of the
            // first component stays as learned.
            CMoGPix m = s.m_pixModels.model(std::size_t(x + y * s.m_width));
            m.components[0].mu = Pix(red(x, y), 100, 100);
            s.m_pixModels.setModel(std::size_t(x + y * s.m_width), m);
        }
    // The pass counter is set directly, as storing depends on its value and not on how many frames
    // really ran.
    s.m_frameCount = frame;
    CIntImg img = uniform(s.m_width, s.m_height, Grey);
    TOMatrix<int> mask = filled(s.m_width, s.m_height, 2);
    s.postProcessing(img, mask);
}

std::vector<float> storedReds(const Stored& s)
{
    std::vector<float> out;
    for (const auto& r : s.m_refImages) {
        Pix p;
        // One corner pixel is enough to tell the scenes apart, as each test scene has its typical
        // red at x = 0.
        r.thumbnail.getPix(0, 0, p);
        out.push_back(p.r);
    }
    return out;
}

} // namespace

TEST(Segmentation, BackgroundsAreStoredEveryHundredPassesUpToFour)
{
    Stored off, s;
    s.activate("storeBackground");
    // Both objects need a grid before storeScene can write to their models.
    for (Stored* x : {&off, &s})
        learn(*x, uniform(40, 20, Grey), 1);
    storeScene(off, [](int, int) { return 10.f; }, 100);
    EXPECT_TRUE(off.m_refImages.empty()) << "storing off";

    storeScene(s, [](int, int) { return 10.f; }, 99);
    EXPECT_TRUE(s.m_refImages.empty()) << "not a multiple of 100";
    storeScene(s, [](int, int) { return 10.f; }, 100);
    ASSERT_EQ(s.m_refImages.size(), 1u);
    EXPECT_EQ(s.m_refImages.front().frame, 100);
    EXPECT_EQ(s.m_refImages.front().width, 40);
    EXPECT_EQ(s.m_refImages.front().pixModels.size(), 800u);
    // Red 12 against 10 still counts as alike, so the whole picture is similar and the snapshot
    // from frame 100 stays.
    storeScene(s, [](int, int) { return 12.f; }, 200);
    EXPECT_EQ(s.m_refImages.front().frame, 100) << "a scene above 89 % similar stores nothing";
    // 85 % of the thumbnail alike: the snapshot is refreshed.
    storeScene(s, [](int x, int) { return x < 34 ? 10.f : 200.f; }, 300);
    ASSERT_EQ(s.m_refImages.size(), 1u);
    EXPECT_EQ(s.m_refImages.front().frame, 300);

    // Steps of 30 in red count as unlike, so each scene adds an entry until four are stored.
    storeScene(s, [](int, int) { return 40.f; }, 400);
    storeScene(s, [](int, int) { return 70.f; }, 500);
    storeScene(s, [](int, int) { return 100.f; }, 600);
    EXPECT_EQ(storedReds(s), (std::vector<float>{10, 40, 70, 100}));
    // A fifth scene like none of them replaces the oldest.
    storeScene(s, [](int, int) { return 130.f; }, 700);
    // The oldest is the entry refreshed at frame 300. The new scene takes over its place in the
    // list, so the order of the others does not change.
    EXPECT_EQ(storedReds(s), (std::vector<float>{130, 40, 70, 100}));
    // One 60 % like the second replaces that one.
    storeScene(s, [](int x, int) { return x < 24 ? 70.f : 220.f; }, 800);
    // The corner still has red 70, so the reds alone cannot show the replacement; the frame number
    // of that entry does.
    EXPECT_EQ(storedReds(s), (std::vector<float>{130, 40, 70, 100}));
    EXPECT_EQ(std::next(s.m_refImages.begin(), 2)->frame, 800);
}

TEST(Segmentation, AStoredBackgroundMatchingTheSceneIsTakenUp)
{
    Stored s;
    s.activate("storeBackground");
    CIntImg noStore = uniform(40, 20, Grey);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.replaceBg(noStore)) << "nothing stored, no grid yet";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nReplace background\nSimilarity: 0");

    learn(s, uniform(40, 20, Grey), 1);
    storeScene(s, [](int, int) { return 40.f; }, 100);
    storeScene(s, [](int, int) { return 90.f; }, 200);
    for (std::size_t i = 0; i < s.m_pixModels.size(); ++i) {
        CMoGPix m = s.m_pixModels.model(i);
        // Overwrites every model with a red that neither snapshot has, so the 90 found at the end
        // can only have come from the stored models.
        m.components[0].mu = Pix(250, 0, 0);
        s.m_pixModels.setModel(i, m);
    }
    s.m_frameCount = 321;

    testing::internal::CaptureStdout();
    // Red 160 is 70 away from the nearer snapshot, so nothing matches and the models are left
    // alone.
    CIntImg other = uniform(40, 20, Pix(160, 10, 10));
    EXPECT_FALSE(s.replaceBg(other));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nReplace background\nSimilarity: 0");

    testing::internal::CaptureStdout();
    // Red 92 is close to the stored 90. Green and blue are 10 against 100 in the snapshot and the
    // similarity is still 100, so red alone decides.
    CIntImg scene = uniform(40, 20, Pix(92, 10, 10));
    EXPECT_TRUE(s.replaceBg(scene));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nReplace background\n-----------------------Change background, frame: 321\nSimilarity: 100");
    EXPECT_EQ(s.m_pixModels.model(5).components[0].mu.r, 90.f);
    EXPECT_EQ(s.m_refImages.size(), 2u) << "the snapshot stays stored";
}

TEST(Segmentation, GridsSmallerThanTheThumbnailAreSampledWithinBounds)
{
    Stored s;
    s.activate("storeBackground");
    learn(s, uniform(7, 3, Grey), 1);
    storeScene(s, [](int, int) { return 10.f; }, 100);
    ASSERT_EQ(s.m_refImages.size(), 1u);
    // The sampling step must stay at 1 or more even when the grid has fewer cells than the
    // thumbnail has pixels, or the samples would not advance across the grid.
    EXPECT_EQ(s.m_stepX, 1);
    EXPECT_EQ(s.m_stepY, 1);
    Pix p;
    // (6, 2) is the last cell of the 7 x 3 grid. The pixel to its right has no cell behind it and
    // must stay 0 instead of being read from beyond the row.
    s.m_refImages.front().thumbnail.getPix(6, 2, p);
    EXPECT_EQ(p.r, 10.f);
    s.m_refImages.front().thumbnail.getPix(7, 2, p);
    EXPECT_EQ(p.r, 0.f);
    testing::internal::CaptureStdout();
    CIntImg img = uniform(7, 3, Pix(10, 0, 0));
    EXPECT_TRUE(s.replaceBg(img)) << "the thumbnail pixels beyond the grid are 0 in both";
    // Ends the capture and drops the text. GoogleTest allows one stdout capture at a time, so
    // leaving it open would break the next test that starts one.
    testing::internal::GetCapturedStdout();
}

TEST(Segmentation, TunersTakeTheirRegionsAtTheFirstTuningStep)
{
    struct Case
    {
        int w, h;
        Rect region; // of tuner (3, 4)
    };
    // Tuners form a 20 x 20 grid, each covering width / 20 by height / 20 cells in whole numbers,
    // with inclusive corners. At 40 x 20 a tuner is 2 x 1 cells, so (3, 4) spans x 6 to 7 and y 4.
    // At 45 x 45 it is 2 x 2, so y runs from 8 to 9.
    for (const Case& c : {Case{40, 20, Rect(6, 4, 7, 4)}, Case{45, 45, Rect(6, 8, 7, 9)}}) {
        Chain s;
        learn(s, uniform(c.w, c.h, Grey), 4);
        TOMatrix<int> m = filled(c.w, c.h, 2);
        s.insertData(m, m, m);
        EXPECT_FALSE(s.m_regionsAssigned) << "before the start frame";
        // The fifth pass reaches the start frame. Regions are handed out by the insertData call
        // after it, not by the pass itself.
        learn(s, uniform(c.w, c.h, Grey), 1);
        s.insertData(m, m, m);
        ASSERT_TRUE(s.m_regionsAssigned);
        EXPECT_EQ(s.m_tuners[3 + 4 * 20].region, c.region) << c.w << " x " << c.h;
        // The remainder of the division belongs to no tuner: at width 45 the last region ends at
        // 45 / 20 * 20 - 1 = 39, and columns 40 to 44 are left over.
        EXPECT_EQ(s.m_tuners[19 + 19 * 20].region.xBottom, c.w / 20 * 20 - 1);
    }
}
