/*
 * Feeds single pixels to a CMoGPix and checks its components after each step. getPixelType
 * classifies the pixel and remembers the match, and update then learns from it, so the two are
 * called in that order. The remaining tests cover the parameter reader, where a refused text must
 * leave the default k, and the distance test isMember.
 */
#include "MoGOriginal.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ColourMoG::MoGOriginal;

TEST(MoGOriginal, LearningWithTheDefaultRate)
{
    CMoGPix m;
    Pix a(10, 20, 30);
    // An empty model has nothing to match, so the pixel is foreground (1), and update turns it
    // into the first component.
    EXPECT_EQ(m.getPixelType(a), 1);
    m.update();
    ASSERT_EQ(m.len, 1);
    EXPECT_EQ(m.components[0].weight, 1);
    EXPECT_EQ(m.components[0].sigma, 500);
    // Within 1250 of the mean in every channel the first component matches
    // and, with alpha 1, takes the pixel as its mean.
    struct Case
    {
        Pix pixel;
        int type;
    };
    // The limit is strict: 1259 - 10 and 1269 - 20 are 1249 and match, while 1280 - 30 is exactly
    // 1250 and starts a second component.
    const Case cases[] = {{Pix(1259, 20, 30), 2}, {Pix(10, 1269, 30), 2}, {Pix(10, 20, 1280), 1}};
    for (const auto& c : cases) {
        // Each case works on a copy, since update would move the mean that the next case measures
        // from.
        CMoGPix copy = m;
        EXPECT_EQ(copy.getPixelType(c.pixel), c.type);
        copy.update();
        if (c.type == 2) {
            EXPECT_EQ(copy.components[0].mu, c.pixel);
            EXPECT_EQ(copy.components[0].sigma, 500);
            EXPECT_EQ(copy.len, 1);
        } else {
            EXPECT_EQ(copy.len, 2);
        }
    }
}

TEST(MoGOriginal, OnlyTheFirstIsBackgroundWithTheDefaults)
{
    CMoGPix m;
    Pix a(0, 0, 0), b(2000, 2000, 2000);
    m.getPixelType(a);
    m.update();
    m.getPixelType(b);
    m.update();
    ASSERT_EQ(m.len, 2);
    testing::internal::CaptureStdout();
    // b matches its own component at index 1 and is still foreground: a match alone does not make
    // a pixel background.
    EXPECT_EQ(m.getPixelType(b), 1);
    EXPECT_EQ(m.matchIdx, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n2 2");
    // A smaller share makes the second background too.
    m.params.T = 0.6f;
    // No update lies between the two calls, so T is read at classification time and a change takes
    // effect at once.
    EXPECT_EQ(m.getPixelType(b), 2);
}

TEST(MoGOriginal, MoreThanKColoursReplaceTheLast)
{
    CMoGPix m;
    m.params.k = 3;
    for (int c = 0; c < 5; ++c) {
        // The reds 0, 2000, 4000, 6000 and 8000 lie too far apart to match each other. The first
        // three fill the model, then 6000 and 8000 in turn take the last place, leaving 2000
        // untouched at index 1.
        Pix p(float(c * 2000), 0, 0);
        m.getPixelType(p);
        m.update();
    }
    EXPECT_EQ(m.len, 3);
    EXPECT_EQ(m.components[2].mu.r, 8000);
    EXPECT_EQ(m.components[1].mu.r, 2000);
}

TEST(MoGOriginal, SlowerRateAndOrdering)
{
    MoGParams p;
    p.alpha = 0.5f;
    CMoGPix m;
    m.init(p);
    m.len = 2;
    m.components[0] = {0.4f, 500, Pix(0, 0, 0)};
    m.components[1] = {0.3f, 500, Pix(2000, 2000, 2000)};
    Pix q(2001, 2000, 2000);
    m.getPixelType(q);
    m.update();
    // Mean half-way and truncated; weights max(alpha, half); the matched one
    // (1 - alpha) x 0.3 + alpha = 0.65 overtakes the first.
    EXPECT_EQ(m.matchIdx, 0);
    EXPECT_EQ(m.components[0].mu, Pix(2000, 2000, 2000));
    EXPECT_FLOAT_EQ(m.components[0].weight, 0.65f);
    EXPECT_FLOAT_EQ(m.components[1].weight, 0.5f);
    m.reset();
    EXPECT_EQ(m.len, 0);
    EXPECT_EQ(m.frame, 0);
}

TEST(MoGOriginal, ParameterFile)
{
    struct Case
    {
        std::string text;
        bool ok;
    };
    const Case cases[] = {{"sigma: 40 sigmaThreshold: 1 alpha: 0.1 T: 0.7 k: 5", true},
                          {"sigma: 40 sigmaThreshold: 1 alpha: 0.1 T: 0.7 k: 21", false},
                          {"sigma: 40 sigmaThreshold: 1 alpha: 0.1 t: 0.7 k: 5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream s(c.text);
        LabelReader in(s, "params");
        MoGParams p;
        EXPECT_EQ(p.loadParams(in), c.ok);
        // k = 21 is refused although it parses, and the label t does not pass for T. Either way k
        // keeps its default of 10 and the reader reports the failure too.
        EXPECT_EQ(p.k, c.ok ? 5 : 10);
        EXPECT_EQ(in.ok(), c.ok);
    }
}

TEST(MoGOriginal, Membership)
{
    // Squared distance x 100 / s^2 below 250.
    EXPECT_TRUE(isMember(Pix(9, 9, 9), Pix(0, 0, 0), 10));   // 243
    EXPECT_FALSE(isMember(Pix(9, 9, 10), Pix(0, 0, 0), 10)); // 262
}
