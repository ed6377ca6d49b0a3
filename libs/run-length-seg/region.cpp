/*
 * Builds region records from the runs of a frame: a first run initialises a region, later runs
 * extend it, and two regions that meet are folded together. Area and coordinate sums are additive,
 * so a merge is plain addition and visits no pixel again. Runs must arrive in row order, because
 * each one overwrites ymax.
 */
#include "region.h"

#include <algorithm>

namespace mebo
{

namespace
{

// The sum of the columns x1..x2.
double columnSum(int x1, int x2)
{
    const long long a = x1, b = x2;
    // For columns 3..5 this is (5 * 6 + (1 - 3) * 3) / 2 = 12; long long keeps the products from
    // overflowing int.
    return static_cast<double>((b * (b + 1) + (1 - a) * a) / 2);
}

} // namespace

RegionPtr region_new()
{
    return std::make_shared<region>();
}

void region_free(RegionPtr& r)
{
    r.reset();
}

void region_unlink(region& r)
{
    r.next.reset();
    r.absorbed_into.reset();
    r.hole.reset();
}

void region_initialize(const RegionPtr& r, int x1, int x2, int y)
{
    r->xmin = x1;
    r->xmax = x2;
    r->ytop = r->ymax = y;
    r->holes = 0;
    region_unlink(*r);
    r->area = x2 - x1 + 1;
    r->sumx = columnSum(x1, x2);
    r->sumy = static_cast<double>(y) * r->area;
}

void region_absorb_segment(const RegionPtr& r, int x1, int x2, int y)
{
    r->xmin = std::min(r->xmin, x1);
    r->xmax = std::max(r->xmax, x2);
    r->area += x2 - x1 + 1;
    r->ymax = y;
    r->sumx += columnSum(x1, x2);
    r->sumy += static_cast<double>(x2 - x1 + 1) * y;
}

void region_absorb_region(const RegionPtr& dst, const RegionPtr& src)
{
    // ytop is left alone, so dst must start no lower than src.
    src->absorbed_into = dst;
    dst->area += src->area;
    dst->holes += src->holes;
    dst->sumx += src->sumx;
    dst->sumy += src->sumy;
    dst->xmin = std::min(dst->xmin, src->xmin);
    dst->xmax = std::max(dst->xmax, src->xmax);
    dst->ymax = std::max(dst->ymax, src->ymax);
}

void region_add_hole(const RegionPtr& r, const RegionPtr& h)
{
    if (!r)
        return;
    r->hole = h;
    r->holes += 1;
}

} // namespace mebo
