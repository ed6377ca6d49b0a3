#pragma once

#include <set>

namespace mebo
{

// An integer image box; both corners are inside the box. `width` and
// `height` are stored, not derived: areas are always width * height.
struct rectangle
{
    int xleft;
    int ytop;
    int xright;
    int ybottom;
    int width;
    int height;
};

// The same box in doubles.
struct frectangle
{
    double xleft;
    double ytop;
    double xright;
    double ybottom;
    double width;
    double height;
};

// Records are allocated zero-filled and released with free_rectangle.
rectangle* new_rectangle();
void free_rectangle(rectangle* r);
// xright/ybottom from the extent when it is positive, else the corner itself.
void init_rectangle(rectangle* r, int x, int y, int w, int h);
// xright = x + w - 1 and ybottom = y + h - 1 whatever the extent.
void initRectangle(rectangle* r, int x, int y, int w, int h);
rectangle* make_rectangle(int x, int y, int w, int h);
rectangle* copy_rectangle(const rectangle* r);

frectangle* new_frectangle();
void free_frectangle(frectangle* f);
void init_frectangle(frectangle* f, double x, double y, double w, double h);
frectangle* make_frectangle(double x, double y, double w, double h);

// Widens r1 to cover r2 and returns it (r1 unchanged for a null r2).
rectangle* absorb_rectangle(rectangle* r1, const rectangle* r2);
// A new box covering both; a copy of the other when one is null.
rectangle* merge_rectangle(const rectangle* r1, const rectangle* r2);
rectangle* rectangle_union(const rectangle* r1, const rectangle* r2);
// The common part, or null; boxes sharing one row or column meet in that line.
rectangle* rectangle_intersection(const rectangle* r1, const rectangle* r2);
int rectangleIntersectionArea(const rectangle* r1, const rectangle* r2);
// The area common to every box of the set; 0 for an empty set.
int rectangleNIntersectionArea(const std::set<rectangle*>& set);
// Strict: boxes that only touch do not intersect.
bool rectangles_intersect(const rectangle* r1, const rectangle* r2);
bool rectangle_in_rectangle(const rectangle* r1, const rectangle* r2);
int rectangleArea(const rectangle* r);

// Intersection area over r1's area.
double rectangle_intersect_ratio(const rectangle* r1, const rectangle* r2);
double rectangle_intersect_ratio_strict(const rectangle* r1, const rectangle* r2);
int rectangle_distance(const rectangle* r1, const rectangle* r2);
float rectangle_exact_distance(const rectangle* r1, const rectangle* r2);
double rect_distance(const rectangle* r1, const rectangle* r2);

} // namespace mebo
