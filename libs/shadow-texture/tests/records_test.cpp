/*
 * Checks the basic records the texture code is built on: the flat matrix, the image with its
 * refused positions, the capped Gaussian log-likelihood, and the text forms of rectangles, pixels
 * and borders. The loading tests put a LabelReader over a string stream, so a wrong label shows
 * both as a false result and as a message naming the source. Where a call must be refused, the
 * target is filled beforehand so that a stray write would show.
 */
#include "bvCommon.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

TEST(TOMatrix, ColumnPastTheWidthReachesTheNextRowAndStorageIsChecked)
{
    TOMatrix<int> m;
    m.init(4, 3, 0);
    // Each element holds its own index, so a read reveals the index used: row * width + column,
    // here 0 * 4 + 4 = 4.
    for (int i = 0; i < 12; ++i)
        m.data[std::size_t(i)] = i;
    EXPECT_EQ(m.get(4, 0), 4); // (0, 1)
    // The storage index decides, not the column: (0, 3) gives 12, one past the 12 elements, and
    // (-1, 0) gives -1.
    EXPECT_THROW(m.get(0, 3), std::out_of_range);
    EXPECT_THROW(m.get(-1, 0), std::out_of_range);
    EXPECT_THROW(m.set(12, 0, 1), std::out_of_range);
}

TEST(TOMatrix, InitShrinksAndFillsEveryElement)
{
    TOMatrix<int> m;
    m.init(10, 10, 5);
    m.init(3, 3, 7);
    EXPECT_EQ(m.data.size(), 9u);
    EXPECT_EQ(m.width, 3);
    EXPECT_EQ(m.height, 3);
    for (int v : m.data)
        EXPECT_EQ(v, 7);
}

TEST(CIntImg, PositionsOutsideTheImageAreRefusedWithoutChange)
{
    CIntImg img;
    img.initImg(640, 480);
    // Going from a large image to a small one shows that the pixel storage shrinks too; callers
    // may rely on its size being width * height.
    img.initImg(2, 2);
    ASSERT_EQ(img.pixels.size(), 4u);
    for (const Pix& p : img.pixels)
        EXPECT_EQ(p, Pix(0, 0, 0));

    Pix p(1, 2, 3);
    EXPECT_EQ(img.getPix(-1, 0, p), -1);
    EXPECT_EQ(p, Pix(1, 2, 3));
    EXPECT_EQ(img.setPix(img.width, 0, Pix(9, 9, 9)), -1);
    EXPECT_EQ(img.setPix(0, img.height, Pix(9, 9, 9)), -1);
    for (const Pix& q : img.pixels)
        EXPECT_EQ(q, Pix(0, 0, 0));

    EXPECT_EQ(img.setPix(1, 1, Pix(4, 5, 6)), 1);
    EXPECT_EQ(img.getPix(1, 1, p), 1);
    EXPECT_EQ(p, Pix(4, 5, 6));

    // Copying an image onto itself must not empty the pixels before they are read.
    img.copy(img);
    EXPECT_EQ(img.pixels[3], Pix(4, 5, 6));
    img.clearImg(7);
    EXPECT_EQ(img.pixels[3], Pix(7, 7, 7));
}

TEST(GaussianParams, LogLikelihoodIsCappedAtTheCutoff)
{
    const GaussianParams g(0, 2, 3);
    struct Case
    {
        // The value is -z * z / 2 with z = (x - mu) / std: x = 4 gives z = 2 and -2. For x = 10, z
        // = 5 is held at the cutoff 3, giving -4.5.
        float x, expected;
    } cases[] = {{0, 0}, {4, -2}, {-4, -2}, {10, -4.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(g.computeLogLikelihood(c.x), c.expected) << c.x;

    // A zero deviation must not lead to a division: the mean itself scores 0 and any other value
    // gets the cutoff score.
    const GaussianParams flat(1, 0, 3);
    EXPECT_FLOAT_EQ(flat.computeLogLikelihood(1), 0);
    EXPECT_FLOAT_EQ(flat.computeLogLikelihood(1.5f), -4.5f);
}

TEST(GaussianParams, ReadsItsLabelsAndRefusesAWrongOne)
{
    std::istringstream good("mu: 1.5\nstd: 2 cutoffThreshold: 3");
    LabelReader in(good, "head.txt");
    GaussianParams g;
    ASSERT_TRUE(g.load(in)) << in.error();
    EXPECT_FLOAT_EQ(g.mu, 1.5f);
    EXPECT_FLOAT_EQ(g.std, 2);
    EXPECT_FLOAT_EQ(g.cutoffThreshold, 3);

    std::istringstream bad("mu: 1.5 sigma: 2 cutoffThreshold: 3");
    LabelReader in2(bad, "head.txt");
    EXPECT_FALSE(g.load(in2));
    EXPECT_EQ(in2.error(), "head.txt: Error reading parameter: sigma: : std:");
}

TEST(Records, InsideRectExcludesEveryEdge)
{
    const Rect r(0, 0, 10, 10);
    struct Case
    {
        int x, y;
        bool inside;
    } cases[] = {{5, 5, true}, {1, 1, true}, {9, 9, true}, {0, 5, false}, {10, 5, false},
                 {5, 0, false}, {5, 10, false}, {0, 0, false}, {10, 10, false}};
    for (const Case& c : cases)
        EXPECT_EQ(isInsideRect(c.x, c.y, r), c.inside) << c.x << ',' << c.y;
}

TEST(Records, NormalizedColourDividesOnlyWhenTheSumExceedsOne)
{
    struct Case
    {
        // Results are whole percentages, cut off rather than rounded: 200 of 300 gives 66. A sum
        // of 0 or 1 is not divided by, so black stays 0, 0 and (0, 1, 0) gives 100 for the second
        // share.
        int r, g, b, nr, ng;
    } cases[] = {{0, 1, 0, 0, 100}, {0, 0, 0, 0, 0}, {1, 1, 1, 33, 33}, {200, 100, 0, 66, 33}};
    for (const Case& c : cases) {
        int nr = -1, ng = -1;
        getNormalizedColor(c.r, c.g, c.b, nr, ng);
        EXPECT_EQ(nr, c.nr);
        EXPECT_EQ(ng, c.ng);
    }
}

TEST(Records, RectAndPixTextFormsRoundTrip)
{
    std::ostringstream out;
    saveRect(Rect(1, -2, 30, 40), out);
    EXPECT_EQ(out.str(), "\nxTop: 1\nyTop: -2\nxBottom: 30\nyBottom: 40");
    WritePixParam(out, Pix(1.5f, 2, 255), "colour: ");

    std::istringstream in(out.str());
    LabelReader reader(in, "dump.txt");
    Rect r;
    Pix p;
    ASSERT_TRUE(loadRect(reader, r));
    EXPECT_EQ(r, Rect(1, -2, 30, 40));
    ASSERT_TRUE(ReadPixParam(reader, p, "colour:")) << reader.error();
    EXPECT_EQ(p, Pix(1.5f, 2, 255));
}

TEST(Records, BorderTextForm)
{
    std::ostringstream empty;
    saveBorder({}, empty);
    EXPECT_EQ(empty.str(), "\nBorder_length: 0");

    std::ostringstream two;
    saveBorder({Pos(3, 4), Pos(-1, 7)}, two);
    EXPECT_EQ(two.str(), "\nBorder_length: 2\n x: 3  y: 4\n x: -1  y: 7");
}

TEST(Records, DamagedRectAndPixAreRefusedAndLeaveTheTargetAlone)
{
    struct Case
    {
        // The first text fails only at its fourth label, after three good values, so the rectangle
        // may be assigned only once all four have been read.
        const char* text;
        const char* error;
    } cases[] = {
        {"xTop: 1 yTop: 2 xBottom: 3", "r.txt: Error reading parameter: (end of file) : yBottom:"},
        {"xTop: 1 ytop: 2 xBottom: 3 yBottom: 4", "r.txt: Error reading parameter: ytop: : yTop:"},
        {"xTop: one yTop: 2 xBottom: 3 yBottom: 4", "r.txt: expected an integer, read one"},
        {"", "r.txt: Error reading parameter: (end of file) : xTop:"},
    };
    for (const Case& c : cases) {
        std::istringstream s(c.text);
        LabelReader in(s, "r.txt");
        Rect r(9, 9, 9, 9);
        EXPECT_FALSE(loadRect(in, r)) << c.text;
        EXPECT_EQ(r, Rect(9, 9, 9, 9));
        EXPECT_EQ(in.error(), c.error);
    }
}
