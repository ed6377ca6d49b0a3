/*
 * Cleans integer masks and measures what is in them. Erosion followed by dilation forms the
 * opening, which frameDifference applies to a raw change mask before thinning it to pixels with a
 * full 3 x 3 foreground block. Region removal scans a mask in row order and floods each unvisited
 * region, with one `visited` mask shared by the whole scan. The neighbourhood passes read one mask
 * and write another, so a result does not feed back into the decisions still to come.
 */
#include "bvMorphology.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// Reads m(c, r), or `outside` when (c, r) lies outside the mask.
int valueOr(const TOMatrix<int>& m, int c, int r, int outside)
{
    return m.contains(c, r) ? m.data[static_cast<std::size_t>(c) + static_cast<std::size_t>(r) * m.width] : outside;
}

void matchSize(const TOMatrix<int>& src, TOMatrix<int>& dst)
{
    // When the sizes already agree, `dst` keeps its contents. The passes below skip the outer rows
    // and columns, so what the caller left there can survive into the result.
    if (!dst.sameSize(src.width, src.height) || !src.sameSize(src.width, src.height))
        dst = src;
}

// Cuts a rectangle (edges included) to the mask.
Rect clip(const TOMatrix<int>& m, const Rect& r)
{
    return Rect(std::max(r.xTop, 0), std::max(r.yTop, 0), std::min(r.xBottom, m.width - 1),
                std::min(r.yBottom, m.height - 1));
}

} // namespace

bool isEroseElement(TOMatrix<int>& m, int c, int r, int value)
{
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& o : offsets)
        if (!m.contains(c + o[0], r + o[1]) || m.get(c + o[0], r + o[1]) != value)
            return true;
    return false;
}

void erosion(TOMatrix<int>& src, TOMatrix<int>& dst, int value, int replacement)
{
    // `src` and `dst` must be different masks: the neighbour test has to see values from before
    // the pass, or one removed cell would expose the next and the erosion would run on across the
    // mask.
    matchSize(src, dst);
    for (int r = 1; r < src.height - 1; ++r)
        for (int c = 1; c < src.width - 1; ++c) {
            const int v = src.get(c, r);
            dst.set(c, r, (v == value && isEroseElement(src, c, r, value)) ? replacement : v);
        }
}

void dilateElement(int c, int r, int value, TOMatrix<int>& m)
{
    const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& o : offsets)
        if (m.contains(c + o[0], r + o[1]))
            m.set(c + o[0], r + o[1], value);
}

void dilation(TOMatrix<int>& src, TOMatrix<int>& dst, int value)
{
    matchSize(src, dst);
    for (int r = 1; r < src.height - 1; ++r)
        for (int c = 1; c < src.width - 1; ++c) {
            const int v = src.get(c, r);
            // This write replaces whatever the left or upper neighbour spread here earlier in the
            // pass. A lone value at (5, 5) therefore ends up at (5, 5), (4, 5) and (5, 4), but not
            // at (6, 5) or (5, 6), which are rewritten when their own turn comes. Outer cells have
            // no turn, so a value spread onto them stays.
            dst.set(c, r, v);
            if (v == value)
                dilateElement(c, r, value, dst);
        }
}

void opening(TOMatrix<int>& src, TOMatrix<int>& dst, int value, int replacement)
{
    // Starting from a copy gives the outer rows and columns, which erosion does not write, their
    // source values.
    TOMatrix<int> eroded = src;
    erosion(src, eroded, value, replacement);
    dilation(eroded, dst, value);
}

void applyMorphology(TOMatrix<int>& m)
{
    // The copy supplies the outer rows and columns of the result, since opening does not copy them
    // from its source.
    TOMatrix<int> result = m;
    opening(m, result, 1, 2);
    m = result;
}

bool isInnerPixels(int c, int r, int value, TOMatrix<int>& m)
{
    for (int y = r - 1; y <= r + 1; ++y)
        for (int x = c - 1; x <= c + 1; ++x)
            if (!m.contains(x, y) || m.get(x, y) != value)
                return false;
    return true;
}

void extractInnerFgPixels(TOMatrix<int>& m)
{
    // Tests read `m` and removals go to the copy. Clearing in place would make the neighbours of a
    // removed pixel fail their own test and eat the region away.
    TOMatrix<int> result = m;
    for (int r = 1; r < m.height - 1; ++r)
        for (int c = 1; c < m.width - 1; ++c)
            if (m.get(c, r) == 1 && !isInnerPixels(c, r, 1, m))
                result.set(c, r, 2);
    m = result;
}

// The centre is counted too if it is background. Cells outside the mask read as -1, so the image
// edge alone does not make a border point.
bool isBorderPoint(TOMatrix<int>& m, int c, int r)
{
    int background = 0;
    for (int y = r - 1; y <= r + 1; ++y)
        for (int x = c - 1; x <= c + 1; ++x)
            if (valueOr(m, x, y, -1) == 2)
                ++background;
    return background >= 3;
}

int countValue(TOMatrix<int>& m, Rect& rect, int value)
{
    // Clipping keeps the reads inside the mask; a rectangle wholly outside it yields empty loops
    // and a count of 0.
    const Rect r = clip(m, rect);
    int n = 0;
    for (int y = r.yTop; y <= r.yBottom; ++y)
        for (int x = r.xTop; x <= r.xBottom; ++x)
            if (m.get(x, y) == value)
                ++n;
    return n;
}

int noisePercentage(TOMatrix<int>& m, Rect& rect)
{
    const long long extent = static_cast<long long>(rect.xBottom - rect.xTop) * (rect.yBottom - rect.yTop);
    if (extent <= 0)
        return 0;
    // The scan leaves out a margin of the rectangle while the divisor stays the full extent. For
    // (0, 0, 10, 10) the extent is 100 but columns and rows 1 to 8 are visited, 64 cells, so the
    // result cannot exceed 64.
    const int x0 = std::max(rect.xTop + 1, 0), x1 = std::min(rect.xBottom - 2, m.width - 1);
    const int y0 = std::max(rect.yTop + 1, 0), y1 = std::min(rect.yBottom - 2, m.height - 1);
    long long n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (m.get(x, y) != 2 && isBorderPoint(m, x, y))
                ++n;
    return static_cast<int>(100 * n / extent);
}

int noisePercentage(TOMatrix<int>& m, TOMatrix<int>& a, TOMatrix<int>& b, Rect& rect)
{
    const long long extent = static_cast<long long>(rect.xBottom - rect.xTop + 1) * (rect.yBottom - rect.yTop + 1);
    const Rect r = clip(m, rect);
    long long n = 0;
    // The fast path indexes rows through raw pointers, so each mask must really hold width *
    // height cells. If one does not, the cell-by-cell branch is taken.
    const auto whole = [](const TOMatrix<int>& t) {
        return t.data.size() >= std::size_t(std::max(t.width, 0)) * std::size_t(std::max(t.height, 0));
    };
    if (whole(m) && whole(a) && whole(b)) {
        // Row by row: a 1 of `a` or `b` anywhere in the rectangle gives -1.
        for (int y = r.yTop; y <= r.yBottom; ++y) {
            // Whole rows without early exits: loops the compiler runs
            // several cells at a time.
            int ones = 0;
            // `a` and `b` may be smaller than `m`. Their missing rows and columns are skipped,
            // which matches the slow branch, where outside cells read as 0.
            for (const TOMatrix<int>* t : {&b, &a}) {
                if (y >= t->height)
                    continue;
                const int* row = t->data.data() + std::size_t(y) * std::size_t(t->width);
                const int end = std::min(r.xBottom, t->width - 1);
                for (int x = r.xTop; x <= end; ++x)
                    ones |= row[x] == 1;
            }
            if (ones != 0)
                return -1;
            const int* row = m.data.data() + std::size_t(y) * std::size_t(m.width);
            int counted = 0;
            for (int x = r.xTop; x <= r.xBottom; ++x)
                counted += row[x] != 2;
            n += counted;
        }
    } else {
        for (int y = r.yTop; y <= r.yBottom; ++y)
            for (int x = r.xTop; x <= r.xBottom; ++x) {
                if (valueOr(b, x, y, 0) == 1 || valueOr(a, x, y, 0) == 1)
                    return -1;
                if (m.get(x, y) != 2)
                    ++n;
            }
    }
    if (extent <= 0)
        return 0;
    return static_cast<int>(100 * n / extent);
}

void clearRegion(std::list<Pos>& region, TOMatrix<int>& m)
{
    for (const Pos& p : region)
        m.set(p.x, p.y, 2);
}

// The start cell is taken without a test, so the caller must pass a free cell that holds `key`.
// Positions are appended to `region` and added to `count`; neither is reset here.
bool findRegion(int /*minSize*/, int c, int r, int width, int height, int key, TOMatrix<int>& image,
                TOMatrix<int>& visited, std::list<Pos>& region, int& count)
{
    // Each seed floods its 4-connected component breadth first, then looks
    // at the 3 x 3 block around itself for diagonal neighbours of the same
    // value that are still free; each of those becomes a seed in turn before
    // the block scan goes on.
    struct Seed
    {
        int c, r, next;
    };
    std::vector<Seed> seeds;
    std::deque<Pos> queue;
    auto flood = [&](int sc, int sr) {
        // Cells are marked when queued, not when taken out, so a cell reachable from two sides
        // enters the queue once.
        visited.set(sc, sr, 1);
        queue.emplace_back(sc, sr);
        while (!queue.empty()) {
            const Pos p = queue.front();
            queue.pop_front();
            region.push_back(p);
            ++count;
            const Pos next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
            const bool inside[4] = {p.x > 0, p.x < width - 1, p.y > 0, p.y < height - 1};
            for (int k = 0; k < 4; ++k)
                if (inside[k] && visited.get(next[k].x, next[k].y) == 2 && image.get(next[k].x, next[k].y) == key) {
                    visited.set(next[k].x, next[k].y, 1);
                    queue.push_back(next[k]);
                }
        }
        seeds.push_back({sc, sr, 0});
    };
    flood(c, r);
    while (!seeds.empty()) {
        // Diagonal links are followed from seeds alone. With seed (0, 0) and its component (0, 0),
        // (1, 0), a cell at (2, 1) touches (1, 0) diagonally but is outside the seed's block, so
        // it is not joined through it.
        Seed& s = seeds.back();
        if (s.next >= 9) {
            seeds.pop_back();
            continue;
        }
        // `next` counts the block row by row: 5 gives column c + 1 and row r. The centre, 4, is
        // already visited and is passed over.
        const int x = s.c + s.next % 3 - 1;
        const int y = s.r + s.next / 3 - 1;
        // Must advance before flood() runs: flood() appends to `seeds`, which may move its storage
        // and leave `s` dangling.
        ++s.next;
        if (x < 0 || y < 0 || x > width - 1 || y > height - 1)
            continue;
        if (image.get(x, y) == key && visited.get(x, y) == 2)
            flood(x, y);
    }
    return true;
}

bool eliminateSmallFgRegion(int minSize, int key, TOMatrix<int>& mask)
{
    TOMatrix<int> visited;
    visited.init(mask.width, mask.height, 2);
    std::list<Pos> region;
    for (int r = 0; r < mask.height; ++r)
        for (int c = 0; c < mask.width; ++c) {
            if (mask.get(c, r) != key || visited.get(c, r) != 2)
                continue;
            int count = 0;
            // findRegion appends, so the list must be emptied, or clearing a small region would
            // also wipe the one found before it.
            region.clear();
            findRegion(minSize, c, r, mask.width, mask.height, key, mask, visited, region, count);
            if (count < minSize)
                clearRegion(region, mask);
        }
    return true;
}

// Compares the first channel and ignores the other two.
bool isSimilar(Pix& a, Pix& b) { return std::fabs(a.r - b.r) < 10.0f; }

bool isSimilar(CIntImg& a, CIntImg& b, int threshold, int& percent)
{
    const long long total = static_cast<long long>(b.width) * b.height;
    if (total <= 0) {
        percent = 0;
        return false;
    }
    long long similar = 0;
    for (int r = 0; r < b.height; ++r)
        for (int c = 0; c < b.width; ++c) {
            Pix pa, pb;
            a.getPix(c, r, pa);
            b.getPix(c, r, pb);
            if (isSimilar(pa, pb))
                ++similar;
        }
    // The percentage is cut to an integer before the strict comparison: 2 similar pixels of 3 give
    // 66, which does not pass a threshold of 66.
    percent = static_cast<int>(100 * similar / total);
    return percent > threshold;
}

bool frameDifference(CIntImg& a, CIntImg& b, int threshold, TOMatrix<int>& mask)
{
    // Initialised before the size check so that the failure return also leaves an all-background
    // mask.
    mask.init(b.width, b.height, 2);
    if (a.pixels.size() != b.pixels.size() || b.pixels.size() != mask.data.size())
        return false;
    // One channel differing by more than the threshold is enough to mark the pixel.
    for (std::size_t k = 0; k < a.pixels.size(); ++k)
        for (int ch = 0; ch < 3; ++ch)
            if (std::fabs(a.pixels[k][ch] - b.pixels[k][ch]) > static_cast<float>(threshold)) {
                mask.data[k] = 1;
                break;
            }
    applyMorphology(mask);
    extractInnerFgPixels(mask);
    return true;
}

void getPos(float sx, float sy, Pos p, int& gx, int& gy)
{
    // Maps by cell size and truncates: an image 320 wide over 16 columns has sx = 20, so x = 45
    // falls in column 2.
    gx = static_cast<int>(static_cast<float>(p.x) / sx);
    gy = static_cast<int>(static_cast<float>(p.y) / sy);
}

void convertBorderVector(const std::vector<Pos>& border, int imgWidth, int imgHeight, int gridWidth,
                         int gridHeight, TOMatrix<std::list<PosVal>>& grid)
{
    grid.init(gridWidth, gridHeight, std::list<PosVal>());
    // Without this guard the cell sizes below would be divided by zero.
    if (gridWidth <= 0 || gridHeight <= 0)
        return;
    const float sx = static_cast<float>(imgWidth) / static_cast<float>(gridWidth);
    const float sy = static_cast<float>(imgHeight) / static_cast<float>(gridHeight);
    for (std::size_t i = 0; i < border.size(); ++i) {
        int gx = 0, gy = 0;
        getPos(sx, sy, border[i], gx, gy);
        // The border index is stored with the point, so a cell lookup leads back to the point's
        // place along the border.
        if (grid.contains(gx, gy))
            grid.at(gx, gy).emplace_back(border[i], static_cast<int>(i));
    }
}
