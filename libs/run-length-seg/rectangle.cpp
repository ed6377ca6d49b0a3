/*
 * Builds, combines and measures axis-aligned rectangles whose right and bottom edges are
 * inclusive, which is why widths and edges differ by 1 throughout. Each rectangle stores both its
 * edges and its size, and functions that change one must keep the other in step. Functions that
 * return a new rectangle allocate it with calloc, and the caller releases it with free_rectangle.
 * The overlap tests do not all treat touching edges alike, so they are not interchangeable.
 */
#include "rectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mebo
{

rectangle* new_rectangle()
{
    return static_cast<rectangle*>(std::calloc(1, sizeof(rectangle)));
}

void free_rectangle(rectangle* r)
{
    std::free(r);
}

void init_rectangle(rectangle* r, int x, int y, int w, int h)
{
    if (!r)
        return;
    r->xleft = x;
    r->ytop = y;
    r->width = w;
    r->height = h;
    // With x = 10 and w = 5 the last column is 14. A width of 0 or less is stored as given, but
    // the right edge stays at x instead of falling left of it.
    r->xright = w > 0 ? x + w - 1 : x;
    r->ybottom = h > 0 ? y + h - 1 : y;
}

// Unlike init_rectangle it needs a non-null r and does not clamp the edges: w = 0 gives xright = x
// - 1.
void initRectangle(rectangle* r, int x, int y, int w, int h)
{
    r->xleft = x;
    r->ytop = y;
    r->width = w;
    r->height = h;
    r->xright = x + w - 1;
    r->ybottom = y + h - 1;
}

rectangle* make_rectangle(int x, int y, int w, int h)
{
    rectangle* r = new_rectangle();
    // A failed allocation is passed on as null, which init_rectangle ignores.
    init_rectangle(r, x, y, w, h);
    return r;
}

rectangle* copy_rectangle(const rectangle* r)
{
    rectangle* c = new_rectangle();
    if (c)
        *c = *r;
    return c;
}

frectangle* new_frectangle()
{
    return static_cast<frectangle*>(std::calloc(1, sizeof(frectangle)));
}

void free_frectangle(frectangle* f)
{
    std::free(f);
}

void init_frectangle(frectangle* f, double x, double y, double w, double h)
{
    if (!f)
        return;
    f->xleft = x;
    f->ytop = y;
    f->width = w;
    f->height = h;
    // The inclusive rule of the integer version holds here too: x = 0.5 and w = 2 give 1.5.
    f->xright = w > 0 ? x + w - 1 : x;
    f->ybottom = h > 0 ? y + h - 1 : y;
}

frectangle* make_frectangle(double x, double y, double w, double h)
{
    frectangle* f = new_frectangle();
    init_frectangle(f, x, y, w, h);
    return f;
}

namespace
{

// out may be the same object as a, as in absorb_rectangle: each edge depends only on the same edge
// of the inputs, and the size is taken last from the finished edges.
void cover(rectangle& out, const rectangle& a, const rectangle& b)
{
    out.xleft = std::min(a.xleft, b.xleft);
    out.ytop = std::min(a.ytop, b.ytop);
    out.xright = std::max(a.xright, b.xright);
    out.ybottom = std::max(a.ybottom, b.ybottom);
    out.width = out.xright - out.xleft + 1;
    out.height = out.ybottom - out.ytop + 1;
}

} // namespace

rectangle* absorb_rectangle(rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return r1;
    cover(*r1, *r1, *r2);
    return r1;
}

// Neither input is changed. When only one is given the result is still a fresh copy, so the caller
// can free it in every case.
rectangle* merge_rectangle(const rectangle* r1, const rectangle* r2)
{
    if (!r1 && !r2)
        return nullptr;
    if (!r1)
        return copy_rectangle(r2);
    if (!r2)
        return copy_rectangle(r1);
    rectangle* r = new_rectangle();
    if (r)
        cover(*r, *r1, *r2);
    return r;
}

// Gives the bounding box, including area that belongs to neither input. Both inputs must be
// non-null; null comes back if the combined edges are inverted or the allocation fails.
rectangle* rectangle_union(const rectangle* r1, const rectangle* r2)
{
    const int left = std::min(r1->xleft, r2->xleft);
    const int top = std::min(r1->ytop, r2->ytop);
    const int right = std::max(r1->xright, r2->xright);
    const int bottom = std::max(r1->ybottom, r2->ybottom);
    if (right < left || bottom < top)
        return nullptr;
    return make_rectangle(left, top, right - left + 1, bottom - top + 1);
}

rectangle* rectangle_intersection(const rectangle* r1, const rectangle* r2)
{
    const int left = std::max(r1->xleft, r2->xleft);
    const int top = std::max(r1->ytop, r2->ytop);
    const int right = std::min(r1->xright, r2->xright);
    const int bottom = std::min(r1->ybottom, r2->ybottom);
    // Equal edges still count as overlap: columns 0 to 9 and 9 to 15 share column 9 and give a
    // width of 1.
    if (top > bottom || left > right)
        return nullptr;
    return make_rectangle(left, top, right - left + 1, bottom - top + 1);
}

int rectangleIntersectionArea(const rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return 0;
    const int left = std::max(r1->xleft, r2->xleft);
    const int top = std::max(r1->ytop, r2->ytop);
    const int right = std::min(r1->xright, r2->xright);
    const int bottom = std::min(r1->ybottom, r2->ybottom);
    if (top > bottom || left > right)
        return 0;
    // Both ends are counted: 0 to 9 and 5 to 14 overlap in 5 to 9, which is 9 - 5 + 1 = 5 columns.
    return (right - left + 1) * (bottom - top + 1);
}

int rectangleNIntersectionArea(const std::set<rectangle*>& set)
{
    if (set.empty())
        return 0;
    const rectangle* first = *set.begin();
    int left = first->xleft, top = first->ytop, right = first->xright, bottom = first->ybottom;
    // Narrows one running box by each member, so the result is the area common to the whole set; a
    // single member gives its own area. The set must not hold null.
    for (const rectangle* r : set) {
        left = std::max(left, r->xleft);
        top = std::max(top, r->ytop);
        right = std::min(right, r->xright);
        bottom = std::min(bottom, r->ybottom);
    }
    if (top > bottom || left > right)
        return 0;
    return (right - left + 1) * (bottom - top + 1);
}

// The comparisons are strict, so rectangles that share only an edge column or row do not intersect
// here, although rectangle_intersection returns a box for them.
bool rectangles_intersect(const rectangle* r1, const rectangle* r2)
{
    return r1->xleft < r2->xright && r2->xleft < r1->xright && r1->ytop < r2->ybottom &&
           r2->ytop < r1->ybottom;
}

// Tests whether r1 lies inside r2; equal edges are allowed, so a rectangle is inside itself.
bool rectangle_in_rectangle(const rectangle* r1, const rectangle* r2)
{
    return r1->xleft >= r2->xleft && r1->xright <= r2->xright && r1->ytop >= r2->ytop &&
           r1->ybottom <= r2->ybottom;
}

// Uses the stored size and not the edges, so width and height must be up to date.
int rectangleArea(const rectangle* r)
{
    return r->width * r->height;
}

// The share of r1 that r2 covers, so swapping the arguments can change the result: a 10 by 10 r1
// with 50 shared pixels gives 0.5 whatever the size of r2.
double rectangle_intersect_ratio(const rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return 0.0;
    rectangle* common = rectangle_intersection(r1, r2);
    if (!common)
        return 0.0;
    const double ratio = static_cast<double>(rectangleArea(common)) / rectangleArea(r1);
    free_rectangle(common);
    return ratio;
}

double rectangle_intersect_ratio_strict(const rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return 0.0;
    rectangle* common = rectangle_intersection(r1, r2);
    if (!common)
        return 0.0;
    const int a1 = rectangleArea(r1);
    const int a2 = rectangleArea(r2);
    const int ai = rectangleArea(common);
    free_rectangle(common);
    if (a2 > a1 || static_cast<double>(ai) / a2 < 0.5)
        return static_cast<double>((a2 - ai + 100) / 100);
    // Reached when r2 is no larger than r1 and at least half of r2 is shared: areas of 200 and 100
    // with 60 in common give 0.3.
    return static_cast<double>(ai) / a1;
}

namespace
{

// Squared gap between two intervals that lie strictly apart, else 0.
long long gap2(int a1, int a2, int b1, int b2)
{
    // Widening one factor makes the product 64-bit; a gap of 50000 squares to 2500000000, which
    // does not fit a 32-bit int.
    if (a1 < a2 && a2 < b1 && b1 < b2)
        return static_cast<long long>(b1 - a2) * (b1 - a2);
    if (b1 < b2 && b2 < a1 && a1 < a2)
        return static_cast<long long>(a1 - b2) * (a1 - b2);
    return 0;
}

} // namespace

int rectangle_distance(const rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return -1;
    if (r1 == r2)
        return 0;
    const long long dx2 = gap2(r1->xleft, r1->xright, r2->xleft, r2->xright);
    const long long dy2 = gap2(r1->ytop, r1->ybottom, r2->ytop, r2->ybottom);
    // The cast cuts off the fraction: gaps of 3 and 4 give 5, while gaps of 1 and 1 give 1.
    return static_cast<int>(std::sqrt(static_cast<double>(dx2 + dy2)));
}

float rectangle_exact_distance(const rectangle* r1, const rectangle* r2)
{
    if (!r1 || !r2)
        return -1.0f;
    if (r1 == r2)
        return 0.0f;
    // Measures between centres, not edges, so overlapping rectangles can be a positive distance
    // apart. Columns 0 to 9 have their centre at 4.5.
    const float x1 = static_cast<float>((r1->xleft + r1->xright) * 0.5);
    const float y1 = static_cast<float>((r1->ytop + r1->ybottom) * 0.5);
    const float x2 = static_cast<float>((r2->xleft + r2->xright) * 0.5);
    const float y2 = static_cast<float>((r2->ytop + r2->ybottom) * 0.5);
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Both pointers must be non-null. The gap on each axis is the difference of the facing edges, so
// columns 0 to 4 and 8 to 12 are 4 apart, and touching edges give 0.
double rect_distance(const rectangle* r1, const rectangle* r2)
{
    if (rectangles_intersect(r1, r2))
        return 0.0;
    int dx = 0;
    if (r1->xleft >= r2->xright)
        dx = r1->xleft - r2->xright;
    else if (r2->xleft >= r1->xright)
        dx = r2->xleft - r1->xright;
    int dy = 0;
    if (r1->ytop >= r2->ybottom)
        dy = r1->ytop - r2->ybottom;
    else if (r2->ytop >= r1->ybottom)
        dy = r2->ytop - r1->ybottom;
    // With a gap on one axis only, that gap is the distance; otherwise the corners are nearest and
    // the result keeps its fraction, unlike rectangle_distance.
    if (dx == 0)
        return dy;
    if (dy == 0)
        return dx;
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

} // namespace mebo
