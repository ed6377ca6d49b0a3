/*
 * Measures and edits the matrices that steer a background update, in which a segmentation cell
 * holds 1 for foreground and 2 for background. Colour differences between neighbouring pixels mark
 * edges; getBorder pairs such edges on a row, and checkPersonVisualEvidence adds up the rows,
 * while checkGhostEvidence counts edges over a whole blob. Further helpers write rectangles into
 * matrices, compare tracked positions, and grow or clear connected regions. Some results come back
 * through reference arguments that stay unwritten when nothing is found, so the return value, or b
 * for getBorder, has to be looked at first.
 */
#include "TUpdateHelpers.h"

#include "bvMorphology.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bgUpdate {

namespace {

// The rectangle, edges included, cut to the matrix.
Rect clipped(const Rect& r, int width, int height)
{
    // A rectangle wholly outside comes back with its start past its end, so the callers' <= loops
    // run zero times.
    return Rect(std::max(r.xTop, 0), std::max(r.yTop, 0), std::min(r.xBottom, width - 1),
                std::min(r.yBottom, height - 1));
}

// Row after row, x + y * width, with no range check: the caller keeps x and y inside the matrix.
int cell(const TOMatrix<int>& m, int x, int y) { return m.data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m.width]; }

Pix pixel(const CIntImg& img, int x, int y)
{
    Pix p;
    img.getPix(x, y, p);
    return p;
}

// Also checks that the data really holds width * height cells, since the sizes alone do not prove
// it.
bool fits(const TOMatrix<int>& m, int x, int y) { return m.contains(x, y) && m.data.size() >= std::size_t(m.width) * m.height; }

} // namespace

bool isLightCondChange(const TOMatrix<int>& seg, int threshold)
{
    // Smaller matrices would give a step of 0 below, and the loops would never advance.
    if (seg.width < 20 || seg.height < 10)
        return false;
    const int sx = seg.width / 20, sy = seg.height / 10;
    // The samples are counted because the grid is not always 20 x 10: width 320 gives step 16 and
    // 20 columns, but width 39 gives step 1 and 39 columns.
    long long sampled = 0, changed = 0;
    for (int y = sy - 1; y < seg.height; y += sy)
        for (int x = sx - 1; x < seg.width; x += sx) {
            ++sampled;
            if (cell(seg, x, y) != 2)
                ++changed;
        }
    // The division drops the fraction: with 200 samples and threshold 50, 101 changed cells give
    // 50 and do not pass, 102 give 51 and do.
    return changed * 100 / sampled > threshold;
}

bool isPointDifferent(const Pix& a, const Pix& b)
{
    // One channel is enough. The cast drops the fraction, so a difference of 10.9 counts as 10 and
    // only 11 or more passes.
    for (int k = 0; k < 3; ++k)
        if (static_cast<int>(std::fabs(a[k] - b[k])) > 10)
            return true;
    return false;
}

bool isBorderPoint(int x, int y, const CIntImg& img)
{
    // The image's rim counts as border, which also keeps the neighbour reads below inside the
    // image.
    if (x <= 0 || y <= 0 || x >= img.width - 1 || y >= img.height - 1)
        return true;
    // Only the left and right neighbours are compared, so this finds the sides of a shape, not its
    // top or bottom.
    const Pix c = pixel(img, x, y);
    return isPointDifferent(c, pixel(img, x - 1, y)) || isPointDifferent(c, pixel(img, x + 1, y));
}

bool isBorderPoint2(int x, int y, const CIntImg& img)
{
    if (x <= 0 || y <= 0 || x >= img.width - 1 || y >= img.height - 1)
        return true;
    const Pix c = pixel(img, x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx || dy) && isPointDifferent(c, pixel(img, x + dx, y + dy)))
                return true;
    return false;
}

// Looks for the outermost foreground edges of row y and grades their distance against q. left and
// right are written only when b becomes 75 or 100.
void getBorder(int x0, int x1, int y, const CIntImg& img, const TOMatrix<int>& seg, const TOMatrix<int>& contour,
               int q, int& left, int& right, int& b)
{
    b = 0;
    if (x0 >= x1)
        return;
    // fE and lE are the first and last edges off the contour; lC is the last contour edge,
    // recorded from the second one on, so a single contour point never closes a pair.
    int fE = -1, lE = -1, lC = -1, contourPoints = 0;
    for (int x = std::max(x0, 0); x < x1 && x < seg.width; ++x) {
        if (!fits(seg, x, y) || cell(seg, x, y) != 1 || !isBorderPoint(x, y, img))
            continue;
        if (fits(contour, x, y) && cell(contour, x, y) == 1) {
            if (++contourPoints >= 2)
                lC = x;
        } else if (fE == -1) {
            fE = x;
        } else {
            lE = x;
        }
    }
    if (fE == -1)
        return;
    // With q 20 and a first edge at 10, a last edge at 30 gives 100 and one at 20 gives 75.
    // Failing that, a contour edge beyond 30 gives 75.
    if (lE != -1 && fE + q <= lE) {
        b = 100;
        left = fE;
        right = lE;
    } else if (lE != -1 && fE + q / 2 <= lE) {
        b = 75;
        left = fE;
        right = lE;
    } else if (fE > 0 && lC != -1 && fE + q < lC) {
        b = 75;
        left = fE;
        right = lC;
    }
}

int getDensityScore(int x0, int x1, int y, const TOMatrix<int>& seg, int lo, int hi)
{
    int k = 0;
    for (int x = std::max(x0, 0); x < x1 && x < seg.width; ++x)
        if (fits(seg, x, y) && cell(seg, x, y) == 1)
            ++k;
    // Testing hi first keeps the division below from meeting hi == lo. With lo 10 and hi 20, 15
    // foreground cells score 50.
    if (k >= hi)
        return 100;
    if (k < lo)
        return 0;
    return (k - lo) * 100 / (hi - lo);
}

// Samples one row per 30 units of reference height, wants a pair of edges on each, and follows the
// longest unbroken run of such rows.
bool checkPersonVisualEvidence(const Blob& blob, const CIntImg& img, const TOMatrix<int>& seg,
                               const TOMatrix<int>& contour, int& score)
{
    score = 0;
    const int n = blob.refHeight / 30;
    // A reference width of 0 gives no scale for the edge distance.
    if (n <= 0 || blob.refWidth <= 0)
        return false;
    const Rect& r = blob.rect;
    const int step = std::max((r.yBottom - r.yTop) / n, 1);
    // The edge distance asked for scales with the blob: 20 at the reference width, 10 at half of
    // it.
    const int q = 20 * (r.xBottom - r.xTop) / blob.refWidth;
    // L starts at -1 so that a blob with n 1, where m is 0, still fails when its only row has no
    // edges.
    int c = 0, S = 0, run = 0, L = -1;
    for (int k = 1; k <= n; ++k) {
        const int y = std::min(r.yTop + k * step, img.height - 1);
        int left = 0, right = 0, b = 0;
        getBorder(r.xTop + 1, r.xBottom - 1, y, img, seg, contour, q, left, right, b);
        if (b > 74) {
            ++c;
            const int d = getDensityScore(left, right, y, seg, q / 2, q);
            S += b * d / 100;
            L = std::max(L, ++run);
        } else {
            run = 0;
        }
    }
    // The run must reach n - 1 rows, at most 5: reference height 120 gives n 4 and needs 3 rows in
    // a row.
    const int m = std::min(n - 1, 5);
    if (L < m || S * 100 < c * 75)
        return false;
    score = S * 100 >= c * 87 ? 2 : 1;
    return true;
}

bool checkGhostEvidence(const Blob& blob, const CIntImg& img, const TOMatrix<int>& seg,
                        const TOMatrix<int>& /*contour*/, int& out)
{
    int fg = 0, edges = 0;
    const Rect& r = blob.rect;
    for (int y = std::max(r.yTop, 0); y < r.yBottom && y < seg.height; ++y)
        for (int x = std::max(r.xTop, 0); x < r.xBottom && x < seg.width; ++x)
            if (cell(seg, x, y) == 1) {
                ++fg;
                if (isBorderPoint2(x, y, img))
                    ++edges;
            }
    // Without foreground there is no ratio to form, and out keeps the caller's value.
    if (fg == 0)
        return false;
    const float ratio = static_cast<float>(edges) / static_cast<float>(fg);
    out = static_cast<int>(ratio);
    return ratio < 0.4f;
}

// The zone must be strictly wider on both sides and hold the bottom edge; the top is not tested,
// so a rectangle may rise above its zone.
bool isInZones(const Rect& rect, const std::list<Rect>& zones)
{
    for (const Rect& z : zones)
        if (z.xTop < rect.xTop && z.xBottom > rect.xBottom && z.yTop < rect.yBottom && rect.yBottom < z.yBottom)
            return true;
    return false;
}

void setRectMask(const Rect& rect, TOMatrix<int>& m, int value)
{
    const Rect r = clipped(rect, m.width, m.height);
    for (int y = r.yTop; y <= r.yBottom; ++y)
        for (int x = r.xTop; x <= r.xBottom; ++x) {
            int& v = m.data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * m.width];
            // Cells are only ever raised, so overlapping rectangles give the same result in
            // whatever order they are written.
            v = std::max(v, value);
        }
}

void setRectScore(const Rect& rect, TOMatrix<int>& m, int value) { setRectMask(rect, m, value); }

void clearQuickUpdate(const Rect& rect, TOMatrix<int>& quick)
{
    const Rect r = clipped(rect, quick.width, quick.height);
    for (int y = r.yTop; y <= r.yBottom; ++y)
        for (int x = r.xTop; x <= r.xBottom; ++x)
            quick.data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * quick.width] = 0;
}

void addQuickUpdate(TOMatrix<int>& upd, const TOMatrix<int>& quick, const TOMatrix<int>& seg)
{
    // Cells are paired by index, so the three matrices need the same width for their rows to line
    // up.
    const std::size_t n = std::min({upd.data.size(), quick.data.size(), seg.data.size()});
    for (std::size_t k = 0; k < n; ++k)
        if (seg.data[k] == 1 && quick.data[k] == 3 && upd.data[k] == 0)
            upd.data[k] = 3;
}

bool foundSimilarPos(const Rect& rect, std::list<Blob>& blobs, std::list<Blob>::iterator& found)
{
    // The first blob in list order with each edge at most one off wins; found stays as it was when
    // none fits.
    for (auto it = blobs.begin(); it != blobs.end(); ++it) {
        const Rect& o = it->rect;
        if (std::abs(o.xTop - rect.xTop) <= 1 && std::abs(o.yTop - rect.yTop) <= 1 &&
            std::abs(o.xBottom - rect.xBottom) <= 1 && std::abs(o.yBottom - rect.yBottom) <= 1) {
            found = it;
            return true;
        }
    }
    return false;
}

int computeMotionScore(const Rect& rect, const TOMatrix<int>& motion, int& score)
{
    score = 0;
    for (int y = std::max(rect.yTop, 0); y < rect.yBottom && y < motion.height && !score; ++y)
        for (int x = std::max(rect.xTop, 0); x < rect.xBottom && x < motion.width; ++x)
            if (cell(motion, x, y) == 1) {
                score = 498;
                break;
            }
    return score;
}

bool isInsideOther(const TrackedBlobPos& p, const std::list<TrackedBlobPos>& list)
{
    for (const TrackedBlobPos& o : list) {
        // Equal rectangles do not count as inside each other; otherwise two persons at the same
        // place would both be removed.
        if (&o == &p || o.rect == p.rect)
            continue;
        if (o.rect.xTop <= p.rect.xTop && o.rect.yTop <= p.rect.yTop && o.rect.xBottom >= p.rect.xBottom &&
            o.rect.yBottom >= p.rect.yBottom)
            return true;
    }
    return false;
}

void removePersonInsideOthers(std::list<TrackedBlobPos>& persons)
{
    // Erasing on the way loses nothing: if A lies in B and B in C, A still lies in C once B is
    // gone.
    for (auto it = persons.begin(); it != persons.end();) {
        if (isInsideOther(*it, persons))
            it = persons.erase(it);
        else
            ++it;
    }
}

void RGBtoHSV(int, int, int, int&, int&, int&) {}

namespace {

// The 8-connected region of `value` from (x, y), breadth first, appended to
// `cells` (which is also the queue); its cells are marked 1 in `visited`.
void growRegion(int x, int y, int width, int height, int value, const TOMatrix<int>& seg, TOMatrix<int>& visited,
                std::vector<Pos>& cells)
{
    const std::size_t first = cells.size();
    auto take = [&](int cx, int cy) {
        visited.data[static_cast<std::size_t>(cx) + static_cast<std::size_t>(cy) * visited.width] = 1;
        cells.emplace_back(cx, cy);
    };
    // The start cell is taken unchecked, so the caller must pass one that holds `value` and is
    // still free.
    take(x, y);
    for (std::size_t head = first; head < cells.size(); ++head) {
        // Copied, because take may reallocate the vector. Cells are marked when queued, not when
        // read, so none enters twice.
        const Pos p = cells[head];
        for (int ny = std::max(p.y - 1, 0); ny <= std::min(p.y + 1, height - 1); ++ny)
            for (int nx = std::max(p.x - 1, 0); nx <= std::min(p.x + 1, width - 1); ++nx)
                if (cell(seg, nx, ny) == value && cell(visited, nx, ny) == 2)
                    take(nx, ny);
    }
}

} // namespace

// Appends to cells and adds to count without clearing either, so a caller can gather several
// regions.
void findRegion(int /*minSize*/, int x, int y, int width, int height, int value, const TOMatrix<int>& seg,
                TOMatrix<int>& visited, std::list<Pos>& cells, int& count)
{
    std::vector<Pos> grown;
    grown.reserve(64);
    growRegion(x, y, width, height, value, seg, visited, grown);
    cells.insert(cells.end(), grown.begin(), grown.end());
    count += static_cast<int>(grown.size());
}

void eliminateSmallFgRegionOld(int minSize, int value, TOMatrix<int>& seg)
{
    if (seg.data.size() < std::size_t(std::max(seg.width, 0)) * std::max(seg.height, 0))
        return;
    // The rows' runs of `value`, joined where runs of neighbouring rows
    // overlap or touch at a corner (the 8-connected regions); a run's
    // `parent` leads to the first run of its region. Runs once a frame over
    // the whole mask: the runs are kept between calls.
    struct Run
    {
        int row, start, end; // cells [start, end) of the row
        int parent, cells;
    };
    thread_local std::vector<Run> runs;
    runs.clear();
    // Follows the parents to the region's first run, halving the path on the way to keep later
    // lookups short.
    const auto root = [](int r) {
        while (runs[std::size_t(r)].parent != r) {
            Run& run = runs[std::size_t(r)];
            run.parent = runs[std::size_t(run.parent)].parent;
            r = run.parent;
        }
        return r;
    };
    std::size_t aboveFirst = 0, aboveEnd = 0;
    for (int y = 0; y < seg.height; ++y) {
        const int* row = seg.data.data() + std::size_t(y) * std::size_t(seg.width);
        const std::size_t first = runs.size();
        std::size_t above = aboveFirst;
        for (int x = 0; x < seg.width;) {
            if (row[x] != value) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < seg.width && row[x] == value)
                ++x;
            const int index = static_cast<int>(runs.size());
            runs.push_back({y, start, x, index, x - start});
            // Runs above that end before this one's left neighbour touch
            // neither it nor a later run of this row.
            while (above < aboveEnd && runs[above].end < start)
                ++above;
            // end is exclusive, so start == x still touches at a corner. `above` stays put here
            // because one run above may also touch the next run of this row.
            for (std::size_t a = above; a < aboveEnd && runs[a].start <= x; ++a) {
                const int ra = root(static_cast<int>(a)), rb = root(index);
                // The lower index becomes the parent, which keeps each root the first run of its
                // region.
                if (ra != rb)
                    runs[std::size_t(std::max(ra, rb))].parent = std::min(ra, rb);
            }
        }
        // A row without runs leaves this window empty, so regions never join across a gap.
        aboveFirst = first;
        aboveEnd = runs.size();
    }
    // Cells counted at each region's first run, which comes before the
    // region's other runs.
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int r = root(static_cast<int>(i));
        if (std::size_t(r) != i)
            runs[std::size_t(r)].cells += runs[i].cells;
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        // Totals are complete only after the loop before. With minSize 4, runs of 2 and 1 cells
        // are cleared, while a region of exactly 4 stays.
        if (runs[std::size_t(root(static_cast<int>(i)))].cells >= minSize)
            continue;
        int* row = seg.data.data() + std::size_t(run.row) * std::size_t(seg.width);
        std::fill(row + run.start, row + run.end, 2);
    }
}

} // namespace bgUpdate
