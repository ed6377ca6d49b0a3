/*
 * Checks the smoothness tests, local binary patterns, colour differences, edge search and texture
 * file reading on tiny images whose results can be worked out by hand. Mask values steer most of
 * the paths: 0 is shadow, 1 object, 2 background and 3 strong shadow. The two verifiers share one
 * scene that each test alters step by step, so an expectation depends on the changes made above
 * it.
 */
#include "bvTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

TEST(Texture, PairSmoothness)
{
    struct Case
    {
        // The value 255 passes beside 80 although both are large and positive, because it marks an
        // uncomputed entry. The pair (2, 2) is the smallest that is refused; (5, 1) passes since
        // one magnitude is below 2.
        int a, b;
        bool smooth;
    } cases[] = {{255, 80, true}, {80, 255, true}, {1, 80, true}, {5, 3, false}, {-5, 3, true},
                 {5, 1, true},    {-5, -3, false}, {2, 2, false}, {0, -7, true}};
    for (const Case& c : cases)
        EXPECT_EQ(checkSmooth(c.a, c.b), c.smooth) << c.a << ',' << c.b;
}

TEST(Texture, UncomputedTableIsHomogeneous)
{
    TOMatrix<Pix> t;
    t.init(3, 3, Pix(255, 255, 255));
    EXPECT_TRUE(isHomogeneous(t));
    // Left and right entries darkened in the same direction break it.
    t.set(0, 1, Pix(5, 0, 0));
    // Columns 0 and 2 of the middle row face each other across the centre; 5 and 3 share a sign
    // and both reach 2, so this pair is not smooth.
    t.set(2, 1, Pix(3, 0, 0));
    EXPECT_FALSE(isHomogeneous(t));
}

namespace {

// Starts as all background with the image at half the background colour everywhere, so the
// attenuation is even until a test changes a pixel.
struct ShadowScene
{
    TOMatrix<int> mask;
    TOMatrix<Pix> background;
    CIntImg image;

    ShadowScene()
    {
        mask.init(5, 5, 2);
        background.init(5, 5, Pix(100, 100, 100));
        image.initImg(5, 5);
        image.clearImg(50);
    }
};

} // namespace

TEST(Texture, ShadowVerifierAcceptsEvenDarkeningAndRefusesOneBadNeighbour)
{
    ShadowScene s;
    ShadowTextureVerifier v;
    // No shadow neighbour: table stays uncomputed.
    EXPECT_TRUE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // Every neighbour a shadow darkened by the same factor: d = 0.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            s.mask.set(c, r, 0);
    EXPECT_TRUE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // One neighbour darker in its third channel only: refused at once.
    s.image.setPix(3, 3, Pix(50, 50, 10));
    EXPECT_FALSE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // The same neighbour outside the shadow no longer counts.
    s.mask.set(3, 3, 2);
    EXPECT_TRUE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // At the image corner the missing neighbours are left out.
    EXPECT_TRUE(v.isTextureSmooth(0, 0, s.mask, s.background, s.image, 5));
}

TEST(Texture, BackgroundVerifierNeedsThreeOfFourBackgroundPositions)
{
    ShadowScene s;
    BackgroundTextureVerifier v;
    EXPECT_TRUE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // Three of the four positions still count here; taking (2, 1) away as well leaves two, which
    // is too few.
    s.mask.set(1, 1, 1);
    EXPECT_TRUE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    s.mask.set(2, 1, 1);
    EXPECT_FALSE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    s.mask.set(2, 1, 2);
    // The mask at (1, 1) is still 1, so losing (2, 1) through its background colour again leaves
    // only two positions.
    s.background.set(2, 1, Pix(100, 106, 100));
    EXPECT_FALSE(v.isTextureSmooth(2, 2, s.mask, s.background, s.image, 5));
    // At the corner only one window position exists.
    EXPECT_FALSE(v.isTextureSmooth(0, 0, s.mask, s.background, s.image, 5));
}

TEST(Texture, LocalBinaryPattern)
{
    // A difference of 3 in every channel leaves the bit at 0; raising one channel to 4 sets it.
    Pix centre(10, 10, 10), n1(13, 13, 13), n2(13, 13, 14);
    int bit = -1;
    getLbpValue(centre, n1, bit);
    EXPECT_EQ(bit, 0);
    getLbpValue(centre, n2, bit);
    EXPECT_EQ(bit, 1);

    TextureElement a, b;
    // Two differing bits out of eight still count as the same texture, a third does not.
    b.bits[0] = b.bits[7] = 1;
    EXPECT_TRUE(isSameTexture(a, b));
    b.bits[3] = 1;
    EXPECT_FALSE(isSameTexture(a, b));
}

TEST(Texture, NeighboursOutsideTheImageRepeatTheLastRead)
{
    CIntImg img;
    img.initImg(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            img.setPix(c, r, Pix(float(10 * r + c), 0, 0));
    std::vector<Pix> n;
    getNeighbour(img, 2, 1, n);
    ASSERT_EQ(n.size(), 8u);
    // Neighbours come row by row without the centre, each value being 10 * row + column. Column 3
    // lies outside, and a refused read leaves the pixel as it was, so 2, 11 and 22 each appear
    // twice.
    const float expected[8] = {1, 2, 2, 11, 11, 21, 22, 22};
    for (int k = 0; k < 8; ++k)
        EXPECT_FLOAT_EQ(n[std::size_t(k)].r, expected[k]) << k;
}

TEST(Texture, ColourDifferenceTests)
{
    struct Case
    {
        // Both tests look at channels one by one: differences of 40 in all three pass the first
        // although they add up to 120, while a single 41 fails. The second allows 10 and refuses
        // 11.
        Pix a, b;
        bool total, max;
    } cases[] = {
        {{0, 0, 0}, {40, 40, 40}, true, false},
        {{0, 0, 0}, {40.9f, 10, 0}, true, false},
        {{0, 0, 0}, {41, 0, 0}, false, false},
        {{5, 5, 5}, {15, 15, 15}, true, true},
        {{5, 5, 5}, {5, 5, 16}, true, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(isSameDiffTotal(c.a, c.b), c.total);
        EXPECT_EQ(isSameDiffMax(c.a, c.b), c.max);
    }
    Pix dark(1, 1, 0), lit(1, 1, 1);
    EXPECT_FALSE(isDarker(dark));
    EXPECT_TRUE(isDarker(lit));
}

TEST(Texture, EdgePointsBesideABrightStretch)
{
    CIntImg img;
    img.initImg(20, 5);
    img.clearImg(100);
    TOMatrix<int> mask;
    mask.init(20, 5, 1);
    img.setPix(1, 2, Pix(240, 240, 240));
    // Set to the opposite value first, so that LeftEdge below can only come from the call.
    EdgeType type = RightEdge;
    EXPECT_TRUE(isEdgePoint(Pos(4, 2), img, mask, type));
    EXPECT_EQ(type, LeftEdge);
    // Rows and columns next to the image border are never edges.
    EXPECT_FALSE(isEdgePoint(Pos(3, 2), img, mask, type));
    EXPECT_FALSE(isEdgePoint(Pos(4, 0), img, mask, type));
    EXPECT_FALSE(isEdgePoint(Pos(4, 4), img, mask, type));

    // A left edge fills the mask up to the next right edge.
    img.setPix(13, 2, Pix(250, 250, 250));
    mask.init(20, 5, 3);
    // The bright pixel at column 13 makes column 10 the right edge, three columns before it, just
    // as column 1 made column 4 the left edge. The fill covers 4 to 9 and leaves out the right
    // edge itself.
    findObjectPointFromEdge(Pos(4, 2), img, LeftEdge, mask);
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(mask.get(c, 2), (c >= 4 && c < 10) ? 1 : 3) << c;
    // The walk stops at background.
    mask.init(20, 5, 3);
    mask.set(7, 2, 2);
    findObjectPointFromEdge(Pos(4, 2), img, LeftEdge, mask);
    // Even the starting column keeps its 3: the mask is written only once a right edge has been
    // found.
    EXPECT_EQ(mask.get(4, 2), 3);
}

TEST(Texture, RowGrowingStopsAtBackgroundAndAtTheMaskEdge)
{
    CIntImg img;
    img.initImg(4, 1);
    img.clearImg(100);
    TOMatrix<int> mask;
    mask.init(4, 1, 0);
    bool out = false;
    process(0, 0, 1, img, mask, out);
    EXPECT_TRUE(out);
    EXPECT_EQ(mask.get(1, 0), 1);
    mask.set(2, 0, 2);
    process(1, 0, 1, img, mask, out);
    EXPECT_FALSE(out);
    process(3, 0, 1, img, mask, out); // step leaves the mask
    EXPECT_FALSE(out);
    EXPECT_EQ(mask.get(3, 0), 0);
}

TEST(Texture, ChromaticityDistance)
{
    // The line through b is the first axis, so a lies 4 away from it. The colour (6, 8, 0) is
    // twice a and therefore on the same line, at distance 0.
    Pix a(3, 4, 0), b(1, 0, 0), black(0, 0, 0), same(6, 8, 0);
    EXPECT_EQ(chromaticityKimDistance(a, b), 4);
    EXPECT_EQ(chromaticityKimDistance(a, black), 5);
    EXPECT_EQ(chromaticityKimDistance(a, same), 0);
}

TEST(Texture, StrongShadowBecomesShadowOnlyWhereListed)
{
    TOMatrix<int> mask;
    mask.init(3, 1, 3);
    // Column 5 lies outside the three-column mask and must be skipped rather than written.
    std::list<Pos> positions = {Pos(0, 0), Pos(5, 0)};
    convertStrongShadow(positions, mask);
    EXPECT_EQ(mask.data, (std::vector<int>{0, 3, 3}));
}

TEST(Texture, TextureFileReadsRecordsUntilTheEnd)
{
    const std::string path = (std::filesystem::temp_directory_path() / "belvane_texture_test.txt").string();
    {
        // The inner block closes the stream, so the text is on disk before it is read. A record is
        // three colour values followed by eight pattern bits.
        std::ofstream out(path);
        out << "1 2 3 0 1 0 1 0 1 0 1\n4.5 5 6 1 1 1 1 1 1 1 1\n";
    }
    std::list<PixWithTexture> records;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(loadPixWithTexture(path.c_str(), records));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.back().pix, Pix(4.5f, 5, 6));
    EXPECT_EQ(records.front().texture.bits[1], 1);
    std::remove(path.c_str());

    testing::internal::CaptureStdout();
    // The list still holds the two records read above, so finding it empty afterwards shows that a
    // failed open clears it.
    EXPECT_FALSE(loadPixWithTexture("/nonexistent/texture.txt", records));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFile length: -1");
    EXPECT_TRUE(records.empty());
}
