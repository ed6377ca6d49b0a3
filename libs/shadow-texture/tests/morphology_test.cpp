#include "bvMorphology.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <set>
#include <utility>

namespace {

TOMatrix<int> field(int w, int h, int value = 2)
{
    TOMatrix<int> m;
    m.init(w, h, value);
    return m;
}

void fill(TOMatrix<int>& m, int c0, int r0, int c1, int r1, int value)
{
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            m.set(c, r, value);
}

std::set<std::pair<int, int>> positionsOf(const TOMatrix<int>& m, int value)
{
    std::set<std::pair<int, int>> s;
    for (int r = 0; r < m.height; ++r)
        for (int c = 0; c < m.width; ++c)
            if (m.get(c, r) == value)
                s.insert({c, r});
    return s;
}

} // namespace

TEST(Morphology, ErosionRemovesIsolatedForegroundAndKeepsFullyEnclosedPixels)
{
    TOMatrix<int> src = field(10, 10);
    src.set(2, 2, 1);
    fill(src, 5, 5, 7, 7, 1);
    TOMatrix<int> dst = src;
    erosion(src, dst, 1, 2);
    EXPECT_EQ(positionsOf(dst, 1), (std::set<std::pair<int, int>>{{6, 6}}));
}

TEST(Morphology, DilationSpreadsOnlyLeftAndUp)
{
    TOMatrix<int> src = field(10, 10);
    src.set(5, 5, 1);
    TOMatrix<int> dst = field(10, 10);
    dilation(src, dst, 1);
    EXPECT_EQ(positionsOf(dst, 1), (std::set<std::pair<int, int>>{{5, 5}, {4, 5}, {5, 4}}));
}

TEST(Morphology, OpeningOfLinesAndBlocks)
{
    TOMatrix<int> line = field(10, 10);
    fill(line, 2, 5, 7, 5, 1);
    applyMorphology(line);
    EXPECT_TRUE(positionsOf(line, 1).empty());

    TOMatrix<int> block = field(10, 10);
    fill(block, 3, 3, 6, 6, 1);
    applyMorphology(block);
    EXPECT_EQ(positionsOf(block, 1),
              (std::set<std::pair<int, int>>{{4, 3}, {5, 3}, {3, 4}, {4, 4}, {5, 4}, {3, 5}, {4, 5}, {5, 5}}));
}

TEST(Morphology, InnerForegroundKeepsOnlyTheCentreOfASolidBlock)
{
    TOMatrix<int> m = field(7, 7);
    fill(m, 2, 2, 4, 4, 1);
    m.set(0, 0, 1); // outermost row and column are never changed
    extractInnerFgPixels(m);
    EXPECT_EQ(positionsOf(m, 1), (std::set<std::pair<int, int>>{{3, 3}, {0, 0}}));
}

TEST(Morphology, SmallRegionsAreClearedAndLargeOnesKept)
{
    TOMatrix<int> m = field(12, 8);
    fill(m, 1, 1, 2, 2, 1);  // 4 pixels
    m.set(3, 3, 1);          // diagonal to the block, but not to its seed: a region of its own
    fill(m, 7, 1, 10, 5, 1); // 20 pixels
    m.set(5, 6, 1);          // alone
    eliminateSmallFgRegion(6, 1, m);
    std::set<std::pair<int, int>> expected;
    for (int r = 1; r <= 5; ++r)
        for (int c = 7; c <= 10; ++c)
            expected.insert({c, r});
    EXPECT_EQ(positionsOf(m, 1), expected);

    // A region takes in the components that touch its seed diagonally:
    // the seed (2, 1) comes first in row order and reaches the block at
    // (3..4, 2..3) through its lower-right neighbour.
    for (int minSize : {5, 6}) {
        TOMatrix<int> n = field(12, 8);
        n.set(2, 1, 1);
        fill(n, 3, 2, 4, 3, 1);
        eliminateSmallFgRegion(minSize, 1, n);
        EXPECT_EQ(positionsOf(n, 1).size(), minSize == 5 ? 5u : 0u) << minSize;
    }
}

TEST(Morphology, RegionWalkOfALongDiagonalChainDoesNotRecurse)
{
    // A zig-zag over two rows: every pixel is its own 4-connected component,
    // reached only through a diagonal neighbour of the one before. A walk
    // that recursed once per component would need 200000 nested calls.
    const int n = 200000;
    TOMatrix<int> m = field(n, 2);
    for (int i = 0; i < n; ++i)
        m.set(i, i % 2, 1);
    TOMatrix<int> visited = field(n, 2);
    std::list<Pos> region;
    int count = 0;
    EXPECT_TRUE(findRegion(0, 0, 0, n, 2, 1, m, visited, region, count));
    EXPECT_EQ(count, n);
    EXPECT_EQ(region.size(), std::size_t(n));
    EXPECT_EQ(region.back(), Pos(n - 1, (n - 1) % 2));

    eliminateSmallFgRegion(n + 1, 1, m);
    EXPECT_TRUE(positionsOf(m, 1).empty());
}

TEST(Morphology, NoisePercentages)
{
    TOMatrix<int> m = field(12, 12);
    fill(m, 1, 1, 8, 8, 1);
    Rect r(0, 0, 10, 10);
    // Border points of the block inside columns and rows 1..8: its outline
    // ring (28 positions); divided by the full extent, 100.
    EXPECT_EQ(noisePercentage(m, r), 28);
    Rect flat(3, 3, 3, 9);
    EXPECT_EQ(noisePercentage(m, flat), 0);

    TOMatrix<int> a = field(12, 12, 0), b = field(12, 12, 0);
    Rect inner(1, 1, 4, 4);
    EXPECT_EQ(noisePercentage(m, a, b, inner), 100);
    Rect half(7, 1, 10, 4);
    EXPECT_EQ(noisePercentage(m, a, b, half), 50);
    b.set(10, 4, 1);
    EXPECT_EQ(noisePercentage(m, a, b, half), -1);

    // Masks of other sizes: `a` or `b` read as 0 beyond their own size, the
    // rectangle cut to `m`; storage shorter than the size is read checked.
    struct Case
    {
        const char* what;
        int aWidth, aHeight, oneX, oneY;
        Rect rect;
        int expected;
    };
    const Case cases[] = {
        {"a 1 of a smaller mask inside the rectangle", 9, 5, 8, 4, Rect(7, 1, 10, 4), -1},
        {"a 1 of a smaller mask left of the rectangle", 9, 5, 6, 4, Rect(7, 1, 10, 4), 50},
        {"a narrower mask ending before the rectangle", 5, 12, 4, 2, Rect(7, 1, 10, 4), 50},
        {"a rectangle reaching past the mask", 12, 12, -1, -1, Rect(7, 7, 13, 13), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TOMatrix<int> small = field(c.aWidth, c.aHeight, 0), none = field(12, 12, 0);
        if (c.oneX >= 0)
            small.set(c.oneX, c.oneY, 1);
        Rect rect = c.rect;
        EXPECT_EQ(noisePercentage(m, small, none, rect), c.expected);
        EXPECT_EQ(noisePercentage(m, none, small, rect), c.expected);
    }
    TOMatrix<int> shortStorage = field(12, 12, 2), empty;
    shortStorage.data.resize(100);
    Rect low(7, 8, 10, 10);
    EXPECT_THROW(noisePercentage(shortStorage, a, empty, low), std::out_of_range);
    EXPECT_EQ(countValue(m, half, 1), 8);
}

TEST(Morphology, SimilarityUsesTheFirstChannelOnly)
{
    Pix a(0, 0, 0), b(9, 200, 200), c(10, 0, 0);
    EXPECT_TRUE(isSimilar(a, b));
    EXPECT_FALSE(isSimilar(a, c));

    CIntImg x, y;
    x.initImg(2, 2);
    y.initImg(2, 2);
    y.setPix(0, 0, Pix(50, 0, 0));
    int percent = -1;
    EXPECT_TRUE(isSimilar(x, y, 70, percent));
    EXPECT_EQ(percent, 75);
    EXPECT_FALSE(isSimilar(x, y, 75, percent));
    CIntImg none;
    EXPECT_FALSE(isSimilar(x, none, 0, percent));
    EXPECT_EQ(percent, 0);
}

TEST(Morphology, FrameDifferenceKeepsSolidChangesOnly)
{
    CIntImg a, b;
    a.initImg(12, 12);
    b.initImg(12, 12);
    for (int r = 2; r <= 8; ++r)
        for (int c = 2; c <= 8; ++c)
            b.setPix(c, r, Pix(0, 0, 50));
    b.setPix(10, 10, Pix(90, 0, 0)); // a single changed pixel is noise
    TOMatrix<int> mask;
    EXPECT_TRUE(frameDifference(a, b, 20, mask));
    EXPECT_EQ(mask.get(10, 10), 2);
    EXPECT_EQ(mask.get(5, 5), 1);
    EXPECT_EQ(mask.get(1, 1), 2);

    CIntImg small;
    small.initImg(3, 3);
    EXPECT_FALSE(frameDifference(small, b, 20, mask));
    EXPECT_TRUE(positionsOf(mask, 1).empty());
}

TEST(Morphology, BorderGrid)
{
    TOMatrix<std::list<PosVal>> grid;
    std::vector<Pos> border = {Pos(639, 479), Pos(0, 0), Pos(15, 9), Pos(640, 0)};
    convertBorderVector(border, 640, 480, 64, 48, grid);
    EXPECT_EQ(grid.width, 64);
    ASSERT_EQ(grid.at(63, 47).size(), 1u);
    EXPECT_EQ(grid.at(63, 47).front().val, 0);
    ASSERT_EQ(grid.at(1, 0).size(), 1u);
    EXPECT_EQ(grid.at(1, 0).front().pos, Pos(15, 9));
    EXPECT_EQ(grid.at(0, 0).size(), 1u);
    // A point past the image falls outside the grid and is left out.
    std::size_t total = 0;
    for (const auto& cell : grid.data)
        total += cell.size();
    EXPECT_EQ(total, 3u);
}
