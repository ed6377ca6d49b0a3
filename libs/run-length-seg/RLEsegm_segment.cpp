// One frame of the segmenter: encoding, labelling, per-row records, blob
// extraction and statistics; the blob list; queries on the last frame.

#include "MV_RLEsegm.h"

#include <algorithm>
#include <cstdio>

namespace mebo
{

namespace
{

// Each exit of the segmentation goes through here once, so the previous values describe the
// preceding call even when that call found nothing. The old current values must move before they
// are overwritten.
void shiftStatistics(MV_RLEsegm& s, int blobs, int boxes)
{
    s.nb_blobs_prev = s.nb_blobs_cur;
    s.nb_blobs_cur = blobs;
    s.boxes_prev = s.boxes_cur;
    s.boxes_cur = boxes;
}

} // namespace

RLEblobPtr RLEsegm_segmentVYR(const cv::Mat& mask, const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    // Both limits are read before the reset, so the extraction works with the values held on
    // entry.
    const int minDim = s.min_dim;
    const int minArea = s.min_area;
    RLEsegm_reset(segm);
    RLEreset_blob_idents(segm);
    if (mask.empty() || mask.dims != 2 || mask.elemSize() != 1) {
        std::fputs("RLEsegm_segmentVYR(): the mask must be a two-dimensional image of one byte per pixel.\n",
                   stderr);
        shiftStatistics(s, 0, 0);
        return RLEblobPtr();
    }
    if (!s.i2r)
        s.i2r = std::make_shared<img2regs>();
    s.rle_img = s.RLEsegm_build_RLEimageVYR(mask);
    if (s.seg_used == 0) {
        shiftStatistics(s, 0, 0);
        return RLEblobPtr();
    }
    // The order matters: set_segs_in_regsVYR reads the region that each run points to and the
    // regions' row ranges, so labelling must be finished first.
    img2regs_init(s.i2r, segm);
    img2regs_exec(s.i2r, s.ymax - s.ymin + 1, segm);
    img2regs_pass2(s.i2r, segm);
    set_segs_in_regsVYR(segm, mask.rows);
    RLEblobPtr head = RLEsegm_regions2blobsVYR(minDim, minArea, segm);
    int count = 0;
    // Sums box areas, not foreground pixels, so a pixel lying in two overlapping boxes counts
    // twice.
    long long boxes = 0;
    for (const RLEblob* b = head.get(); b; b = b->next.get()) {
        ++count;
        boxes += static_cast<long long>(b->bbox.width) * b->bbox.height;
    }
    shiftStatistics(s, count, static_cast<int>(boxes));
    // Turns each stored value into a share of its rectangle's area: 50 for a rectangle of 10 by 20
    // becomes 0.25. The early returns above leave the values undivided.
    for (auto& entry : s.rect_ratios)
        entry.second /= static_cast<double>(entry.first->width * entry.first->height);
    return head;
}

// Gives every region one record per row from ytop to ymax, then walks the encoded rows once and
// enters each run in the record of its own region.
void set_segs_in_regsVYR(const MV_RLEsegmPtr& segm, int rows)
{
    MV_RLEsegm& s = *segm;
    for (int i = 0; i < s.reg_used; ++i) {
        region& r = *s.reg_pool[i];
        const int n = std::max(r.ymax - r.ytop + 1, 0);
        r.lines.assign(n, RLEregionline());
        for (int k = 0; k < n; ++k)
            r.lines[k].y = r.ytop + k;
    }
    if (!s.rle_img)
        return;
    const int lines = static_cast<int>(s.rle_img->lines.size());
    for (int y = 0; y < rows && y < lines; ++y) {
        const RLEline& line = *s.rle_img->lines[y];
        if (!line.runs)
            return;
        for (int k = 0; k < line.count; ++k) {
            region* r = line.runs[k]->region.get();
            if (!r)
                continue;
            // The record index is the row's offset from the region's top: with ytop 10, row 12
            // goes to record 2. Runs outside the region's rows are dropped.
            const int at = y - r->ytop;
            if (at < 0 || at >= static_cast<int>(r->lines.size()))
                continue;
            RLEregionline& record = r->lines[at];
            if (record.count == 0) {
                // `first` is a position within the row's runs, not within the pool. `count` is
                // only the number of this region's runs; they need not be adjacent. If runs 0 and
                // 2 belong to the region and run 1 to another, the record holds first 0 and count
                // 2.
                record.first = k;
                record.count = 1;
            } else {
                record.count += 1;
            }
        }
    }
}

RLEblobPtr RLEsegm_regions2blobsVYR(int min_dim, int min_area, const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    for (region* r = s.i2r ? s.i2r->first.get() : nullptr; r; r = r->next.get()) {
        // Regions merged into another one are skipped. Extents are inclusive, so xmin 4 and xmax 6
        // make a width of 3.
        if (r->absorbed_into || r->area < min_area || r->xmax - r->xmin + 1 < min_dim ||
            r->ymax - r->ytop + 1 < min_dim)
            continue;
        RLEblobPtr blob = RLEsegm_get_new_blob(segm);
        rectangle& box = blob->bbox;
        box.xleft = r->xmin;
        box.ytop = r->ytop;
        box.xright = r->xmax;
        box.ybottom = r->ymax;
        box.width = r->xmax - r->xmin + 1;
        box.height = r->ymax - r->ytop + 1;
        blob->area = r->area;
        blob->sum_pix = r->area;
        blob->sum_x = r->sumx;
        blob->sum_y = r->sumy;
        // The centroid is the mean column, cut to an integer: a sum of 25 over 10 pixels gives 2.
        blob->xcentroid = static_cast<int>(r->sumx / r->area);
        blob->ycentroid = static_cast<int>(r->sumy / r->area);
        blob->occl_type = MM_OCCL_NONE;
        blob->type = UNKNOWN;
        blob->nb_fathers = 1;
        blob->fathers[0] = r->index;
        // With the pool full, the blob handed out can be the one already at the tail. Appending it
        // again would make its `prev` refer to itself and lose the link to its predecessor.
        if (blob == s.list_last)
            s.nb_blobs += 1;
        else
            RLEsegm_blob_list_append(blob, segm);
    }
    return s.nb_blobs != 0 ? s.list_first : RLEblobPtr();
}

// Hands out the slot after `blob_last`, creating the blob only when that slot is used for the
// first time. A reused blob loses its class-data lists and buffer but keeps its other old values,
// so the caller must fill in what it needs.
RLEblobPtr RLEsegm_get_new_blob(const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    const int slot = s.blob_last + 1;
    s.blob_last = slot;
    if (slot >= s.blob_alloc) {
        if (slot >= MV_RLEsegm::BlobPoolSize) {
            std::fputs("RLEsegm_get_new_blob(): too many blobs !", stderr);
            std::fputs("Last blob reused.\n", stderr);
            // Put back to the last valid slot, so that the next call ends up in this branch again
            // instead of running past the pool.
            s.blob_last = MV_RLEsegm::BlobPoolSize - 1;
            const RLEblobPtr& last = s.blob_pool[s.blob_last];
            blob_clean(last);
            return last;
        }
        s.blob_pool[slot] = blob_new();
        s.blob_pool[slot]->ident = slot;
        s.blob_alloc += 1;
    }
    blob_clean(s.blob_pool[slot]);
    return s.blob_pool[slot];
}

namespace
{

// The first blob of an empty list is both its ends.
bool startList(const RLEblobPtr& blob, MV_RLEsegm& s)
{
    if (s.nb_blobs != 0)
        return false;
    // A pooled blob may still carry links from an earlier list.
    blob->prev.reset();
    blob->next.reset();
    s.list_first = s.list_last = blob;
    s.nb_blobs += 1;
    return true;
}

} // namespace

void RLEsegm_blob_list_append(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    if (startList(blob, s))
        return;
    // The old tail must be linked before `list_last` moves on, since it is reached only through
    // that pointer here.
    s.list_last->next = blob;
    blob->prev = s.list_last;
    blob->next.reset();
    s.list_last = blob;
    s.nb_blobs += 1;
}

void RLEsegm_blob_list_append_to_head(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    if (startList(blob, s))
        return;
    // `prev` is a weak reference, so linking both ways creates no ownership cycle.
    s.list_first->prev = blob;
    blob->next = s.list_first;
    blob->prev.reset();
    s.list_first = blob;
    s.nb_blobs += 1;
}

// The blob must belong to this list: membership is not tested, and the count drops for any blob
// passed while the list has a head. The removed blob keeps its own links; both append functions
// set them anew.
void RLEsegm_blob_list_remove_blob(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    if (!s.list_first)
        return;
    RLEblobPtr prev = blob->prev.lock();
    // For a single blob `prev` is empty, so the tail becomes empty here and the head just below.
    if (blob == s.list_last)
        s.list_last = prev;
    if (blob == s.list_first) {
        s.list_first = blob->next;
        if (s.list_first)
            s.list_first->prev.reset();
    } else {
        if (prev)
            prev->next = blob->next;
        if (blob->next)
            blob->next->prev = prev;
    }
    s.nb_blobs -= 1;
}

// ---------------------------------------------------------------- queries

namespace
{

// Calls f(y, a, c, run) for every run of region `index` in rows y1..y2 of
// the last frame, with a..c its columns clipped to x1..x2 (c < a when the
// run lies outside).
template <typename F>
void forRegionRuns(int index, int x1, int y1, int x2, int y2, const MV_RLEsegm& s, F&& f)
{
    // An index out of range or an absent image leads to no calls at all, so the callers keep their
    // starting values.
    if (index < 0 || index >= s.reg_used || index >= static_cast<int>(s.reg_pool.size()) || !s.rle_img)
        return;
    const region* r = s.reg_pool[index].get();
    const int lines = static_cast<int>(s.rle_img->lines.size());
    for (int y = std::max(y1, 0); y <= y2 && y < lines; ++y) {
        const RLEline& line = *s.rle_img->lines[y];
        if (!line.runs)
            continue;
        for (int k = 0; k < line.count; ++k) {
            const segment& run = *line.runs[k];
            if (run.region.get() != r)
                continue;
            f(y, std::max(run.xbegin, x1), std::min(run.xend, x2), run);
        }
    }
}

// Sum of the columns a to c without a loop: for 3 to 5 it is (30 - 6) / 2 = 12. The products are
// formed in long long.
long long columnSum(long long a, long long c)
{
    return (c * (c + 1) + (1 - a) * a) / 2;
}

} // namespace

double subregion_get_sumy(int index, int x1, int y1, int x2, int y2, const MV_RLEsegmPtr& segm)
{
    if (y1 > y2)
        return 0.0;
    double sum = 0.0;
    forRegionRuns(index, x1, y1, x2, y2, *segm, [&](int y, int a, int c, const segment&) {
        // Every pixel of the run adds its row number: columns 3 to 5 in row 7 add 21.
        if (c >= a)
            sum += static_cast<double>(y) * (c - a + 1);
    });
    return sum;
}

double subregion_get_sumx(int index, int x1, int y1, int x2, int y2, const MV_RLEsegmPtr& segm)
{
    double sum = 0.0;
    forRegionRuns(index, x1, y1, x2, y2, *segm, [&](int, int a, int c, const segment&) {
        if (c >= a)
            sum += static_cast<double>(columnSum(a, c));
    });
    return sum;
}

// Collects both sums and the pixel count in one walk; dividing the sums by the count gives the
// centroid. The count is 0 when nothing lies in the box, so check it before dividing.
int subregion_get_sumxsumy(int index, int x1, int y1, int x2, int y2, double& sumx, double& sumy,
                           const MV_RLEsegmPtr& segm)
{
    sumx = 0.0;
    sumy = 0.0;
    if (y1 > y2)
        return 0;
    int pixels = 0;
    forRegionRuns(index, x1, y1, x2, y2, *segm, [&](int y, int a, int c, const segment&) {
        if (c < a)
            return;
        sumx += static_cast<double>(columnSum(a, c));
        sumy += static_cast<double>(y) * (c - a + 1);
        pixels += c - a + 1;
    });
    return pixels;
}

int subregion_get_xlimit(int index, int x1, int y1, int x2, int y2, int& xleft, int& xright,
                         const MV_RLEsegmPtr& segm)
{
    // The limits start crossed, so any accepted run can pull them apart; they stay this way when
    // no run is accepted.
    xleft = x2;
    xright = x1;
    if (y1 > y2)
        return -1;
    bool leftOpen = true;
    bool rightOpen = true;
    bool done = false;
    forRegionRuns(index, x1, y1, x2, y2, *segm, [&](int, int, int, const segment& run) {
        if (done || !(run.xend > x1 && run.xbegin < x2))
            return;
        if (leftOpen)
            xleft = std::min(xleft, run.xbegin);
        if (rightOpen)
            xright = std::max(xright, run.xend);
        // Reaching the box edge fixes that side. For a box from 10 to 20 and a single run from 12
        // to 25, the right limit is cut to 20 and closed, while the left one stays open at 12.
        if (xleft <= x1) {
            xleft = x1;
            leftOpen = false;
        }
        if (xright >= x2) {
            xright = x2;
            rightOpen = false;
        }
        // The walk cannot be stopped from inside the callback, so this flag makes the remaining
        // calls return at once.
        done = !leftOpen && !rightOpen;
    });
    // -1 does not mean that nothing was found: it is also returned when limits were set but one
    // side did not reach the box edge.
    return done ? 1 : -1;
}

namespace
{

bool rowTouches(int index, int x1, int x2, int y, const MV_RLEsegm& s)
{
    bool found = false;
    // Passing y twice limits the walk to one row. The test uses the run's unclipped ends, and
    // sharing a single column with x1..x2 is enough.
    forRegionRuns(index, x1, y, x2, y, s, [&](int, int, int, const segment& run) {
        if (run.xend >= x1 && run.xbegin <= x2)
            found = true;
    });
    return found;
}

} // namespace

int subregion_get_ylimit(int index, int x1, int y1, int x2, int y2, int& ytop, int& ybottom,
                         const MV_RLEsegmPtr& segm)
{
    if (y2 < y1)
        return -1;
    bool topFound = false;
    bool bottomFound = false;
    // Searches from both ends at once. For rows 5 to 9 with the region on rows 6 and 7, the top is
    // found at k = 1 and the bottom at k = 2.
    for (int k = 0; k <= y2 - y1; ++k) {
        if (!topFound && rowTouches(index, x1, x2, y1 + k, *segm)) {
            ytop = y1 + k;
            topFound = true;
        }
        if (!bottomFound && rowTouches(index, x1, x2, y2 - k, *segm)) {
            ybottom = y2 - k;
            bottomFound = true;
        }
        if (topFound && bottomFound)
            return 1;
    }
    // Both searches cover the same rows, so getting here means that no row matched and neither
    // output was written.
    return -1;
}

} // namespace mebo
