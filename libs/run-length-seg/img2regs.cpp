/*
 * Groups the runs of a run-length image into connected regions. img2regs_init gives regions to the
 * first row that has runs, img2regs_exec walks the previous and current runs side by side, and
 * img2regs_pass2 comes last, when the rows are done, to resolve regions that were joined on the
 * way. The img2regs state carries the row, both run arrays and the region list from call to call,
 * so the rows can be handled in portions. Joined regions stay in the list and are told apart by
 * absorbed_into.
 */
#include "img2regs.h"

#include "MV_RLEsegm.h"

#include <algorithm>
#include <cstdio>

namespace mebo
{

namespace
{

// The runs of row y of the run-length image; none for a row outside it.
void rowRuns(const MV_RLEsegm& segm, int y, SegmentPtr*& runs, int& count)
{
    // The result points into the line's own array and is not a copy, so the lines must outlive the
    // state that keeps it.
    runs = nullptr;
    count = 0;
    if (!segm.rle_img || y < 0 || y >= static_cast<int>(segm.rle_img->lines.size()))
        return;
    const RLEline& line = *segm.rle_img->lines[y];
    if (line.runs) {
        runs = line.runs;
        count = line.count;
    }
}

// The last row that the labelling visits.
int lastLabelledRow(const MV_RLEsegm& segm)
{
    // Without an image the count is 0 and the bound is -1 or less, so no row from 0 up is visited.
    const int lines = segm.rle_img ? static_cast<int>(segm.rle_img->lines.size()) : 0;
    return std::min(segm.ymax, lines - 1);
}

// Follows absorbed_into to the region that still stands for the component.
RegionPtr standing(RegionPtr r)
{
    while (r->absorbed_into)
        r = r->absorbed_into;
    return r;
}

} // namespace

// Appending at the tail keeps the list in creation order. img2regs_pass2 walks this list, so a
// region left out of it would keep an unresolved absorbed_into chain.
void img2regs_new_region(const img2regsPtr& i2r, int xbegin, const SegmentPtr& run, const MV_RLEsegmPtr& segm)
{
    RegionPtr r = segm->takeRegion();
    region_initialize(r, xbegin, run->xend, i2r->y);
    if (!i2r->first)
        i2r->first = r;
    else
        i2r->last->next = r;
    i2r->last = r;
    run->region = r;
}

void img2regs_init(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm)
{
    i2r->first.reset();
    i2r->last.reset();
    i2r->y = segm->ymin;
    const int last = lastLabelledRow(*segm);
    i2r->cursegs = nullptr;
    i2r->curcount = 0;
    // Leading rows without runs are skipped; y stops on the first row that has some, or past last
    // when there is none.
    while (i2r->y <= last) {
        rowRuns(*segm, i2r->y, i2r->cursegs, i2r->curcount);
        if (i2r->curcount > 0)
            break;
        ++i2r->y;
    }
    for (i2r->curidx = 0; i2r->curidx < i2r->curcount; ++i2r->curidx) {
        const SegmentPtr& run = i2r->cursegs[i2r->curidx];
        img2regs_new_region(i2r, run->xbegin, run, segm);
    }
}

// Handles at most n rows and keeps its place in y, so the next call goes on from there: with rows
// 10 to 14 left and n = 3 it does 10, 11 and 12.
void img2regs_exec(const img2regsPtr& i2r, int n, const MV_RLEsegmPtr& segm)
{
    const int last = lastLabelledRow(*segm);
    if (n <= 0 || i2r->y > last)
        return;
    for (int step = 0; step < n && i2r->y <= last; ++step) {
        img2regs_initstep(i2r, segm);
        // With no previous runs img2regs_initstep has already made the regions, and with no
        // current runs there is nothing to link.
        if (i2r->curcount != 0 && i2r->prevcount != 0)
            img2regs_iter(i2r, segm);
        ++i2r->y;
    }
}

void img2regs_initstep(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm)
{
    i2r->prevsegs = i2r->cursegs;
    i2r->prevcount = i2r->curcount;
    rowRuns(*segm, i2r->y, i2r->cursegs, i2r->curcount);
    if (i2r->prevcount == 0 && i2r->curcount > 0)
        for (int k = 0; k < i2r->curcount; ++k) {
            const SegmentPtr& run = i2r->cursegs[k];
            img2regs_new_region(i2r, run->xbegin, run, segm);
        }
    // Starting at -1 lets the two advance calls load the first run of each row; the negative
    // curidx also keeps img2regs_avanc from labelling the curseg left over from the last row.
    i2r->previdx = -1;
    i2r->curidx = -1;
    img2regs_avanp(i2r);
    img2regs_avanc(i2r, segm);
}

void img2regs_avanp(const img2regsPtr& i2r)
{
    i2r->previdx += 1;
    // Past the last run prevseg keeps its old value, so callers must test previdx against
    // prevcount before using it.
    if (i2r->previdx < i2r->prevcount)
        i2r->prevseg = i2r->prevsegs[i2r->previdx];
}

void img2regs_avanc(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm)
{
    // A run left behind without a region met no previous run, so it starts a region of its own.
    if (i2r->curidx >= 0 && !i2r->curseg->region)
        img2regs_new_region(i2r, i2r->curseg->xbegin, i2r->curseg, segm);
    i2r->curidx += 1;
    if (i2r->curidx < i2r->curcount)
        i2r->curseg = i2r->cursegs[i2r->curidx];
}

void img2regs_iter(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm)
{
    while (i2r->curidx < i2r->curcount) {
        if (i2r->previdx == i2r->prevcount) {
            for (int k = i2r->curidx; k < i2r->curcount; ++k) {
                const SegmentPtr& run = i2r->cursegs[k];
                if (!run->region)
                    img2regs_new_region(i2r, run->xbegin, run, segm);
            }
            return;
        }
        const segment& prev = *i2r->prevseg;
        const segment& cur = *i2r->curseg;
        // Both rows must be ordered left to right. Runs join only if they share a column: a
        // previous run ending at 4 and a current one starting at 5 stay apart, while one ending at
        // 5 joins it.
        if (prev.xend < cur.xbegin) {
            img2regs_avanp(i2r);
        } else if (cur.xend < prev.xbegin) {
            img2regs_avanc(i2r, segm);
        } else {
            img2regs_fusion(i2r);
            // The run that ends first is left, because the longer one may still meet the next run
            // opposite; on equal ends the current row advances.
            if (i2r->prevseg->xend < i2r->curseg->xend)
                img2regs_avanp(i2r);
            else
                img2regs_avanc(i2r, segm);
        }
    }
}

void img2regs_fusion(const img2regsPtr& i2r)
{
    const RegionPtr p = i2r->prevseg->region;
    const RegionPtr c = i2r->curseg->region;
    if (!p) {
        std::fputs("precseg->region is null !!\n", stderr);
        return;
    }
    if (!c) {
        region_absorb_segment(p, i2r->curseg->xbegin, i2r->curseg->xend, i2r->y);
        i2r->curseg->region = p;
    } else if (c == p) {
        if (i2r->previdx != 0)
            region_add_hole(i2r->prevsegs[i2r->previdx - 1]->region, c);
    } else {
        // The region with the smaller index survives. Handles to the other are re-pointed at once,
        // so later contacts in this row compare regions that still stand.
        const RegionPtr& low = p->index < c->index ? p : c;
        const RegionPtr& high = p->index < c->index ? c : p;
        region_absorb_region(low, high);
        img2regs_replace(i2r, high, low);
    }
}

void img2regs_replace(const img2regsPtr& i2r, const RegionPtr& oldRegion, const RegionPtr& newRegion)
{
    // Copies first: the arguments may be the very handles re-pointed here.
    const RegionPtr from = oldRegion;
    const RegionPtr to = newRegion;
    for (int k = 0; k <= i2r->curidx && k < i2r->curcount; ++k)
        if (i2r->cursegs[k]->region == from)
            i2r->cursegs[k]->region = to;
    // Previous runs left of previdx are already passed by the walk and keep their old handle.
    for (int k = std::max(i2r->previdx, 0); k < i2r->prevcount; ++k)
        if (i2r->prevsegs[k]->region == from)
            i2r->prevsegs[k]->region = to;
}

void img2regs_pass2(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm)
{
    if (!i2r->first)
        return;
    // Shortens each absorbed_into chain to one hop: with 5 absorbed into 3 and 3 into 1, region 5
    // ends up pointing straight at 1. The loop over the runs below relies on this and follows a
    // single link.
    for (region* r = i2r->first.get(); r; r = r->next.get()) {
        if (r->absorbed_into)
            r->absorbed_into = standing(r->absorbed_into);
        if (r->hole && r->hole->absorbed_into) {
            RegionPtr s = standing(r->hole->absorbed_into);
            // The old hole region is updated before r->hole moves to s; in the other order s would
            // be absorbed into itself and standing would never return.
            r->hole->absorbed_into = s;
            r->hole = s;
        }
    }
    const int used = std::min<int>(segm->seg_used, static_cast<int>(segm->seg_pool.size()));
    for (int i = 0; i < used; ++i) {
        segment& run = *segm->seg_pool[i];
        if (run.region && run.region->absorbed_into)
            run.region = run.region->absorbed_into;
    }
}

} // namespace mebo
