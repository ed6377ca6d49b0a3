/*
 * Creates and copies the plain box record and works out which of its vertical edges bound its
 * image projection. The limit tables are three views of one assignment: which maps a limit to its
 * edge, lim marks the same pairs, and count holds the number of limits per edge.
 */
#include "parallelepiped.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>

namespace mebo
{

parallelepiped* new_parallelepiped()
{
    // The record is zero-filled by calloc and must go back through free, not delete; the result is
    // null when memory runs out.
    return static_cast<parallelepiped*>(std::calloc(1, sizeof(parallelepiped)));
}

void free_parallelepiped(parallelepiped* p)
{
    std::free(p);
}

parallelepiped* copy_parallelepiped(const parallelepiped* p)
{
    if (!p)
        return nullptr;
    parallelepiped* c = new_parallelepiped();
    if (c)
        *c = *p;
    return c;
}

void get_w_l(const parallelepiped* p, double* w, double* l)
{
    const double* v = p->v;
    *w = std::hypot(v[6] - v[4], v[7] - v[5]);
    *l = std::hypot(v[4] - v[2], v[5] - v[3]);
}

// The default assignment gives limit i to edge i, so each edge holds exactly one.
void init_parall_limits(int lim[4][4], int count[4], int which[4])
{
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            lim[i][k] = (k == i) ? 1 : 0;
        count[i] = 1;
        which[i] = i;
    }
}

void get_parall_limits(const parallelepiped* p, int lim[4][4], int count[4], int which[4])
{
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 4; ++k)
            lim[i][k] = 0;
        count[i] = 0;
    }
    const double big = std::numeric_limits<double>::max();
    double left = big, top = big, right = -big, bottom = -big;
    int edge[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const double* a = p->v + 8 + 2 * i;
        const double* b = p->v + 16 + 2 * i;
        // The four tests are independent because one point can set several limits; the first point
        // normally sets all of them. Bottom is the largest y, as image rows grow downwards.
        for (const double* pt : {a, b}) {
            if (pt[0] < left) {
                left = pt[0];
                edge[0] = i;
            }
            if (pt[1] > bottom) {
                bottom = pt[1];
                edge[1] = i;
            }
            if (pt[0] > right) {
                right = pt[0];
                edge[2] = i;
            }
            if (pt[1] < top) {
                top = pt[1];
                edge[3] = i;
            }
        }
    }
    // An edge may hold several limits: if edge 0 gives left and top, which[0] and which[3] are 0,
    // count[0] is 2, and lim[0][0] and lim[0][3] are 1.
    for (int k = 0; k < 4; ++k) {
        which[k] = edge[k];
        count[edge[k]] += 1;
        lim[edge[k]][k] = 1;
    }
}

} // namespace mebo
