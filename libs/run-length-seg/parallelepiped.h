#pragma once

namespace mebo
{

// The 3-D box of an object with its image projection: v[0..7] four base
// corners P0..P3 (x, y), v[8..15] image points A0..A3, v[16..23] image points
// B0..B3 (vertical edge i joins Ai and Bi), v[24] a further value.
struct parallelepiped
{
    double v[25];
};

parallelepiped* new_parallelepiped();
void free_parallelepiped(parallelepiped* p);
parallelepiped* copy_parallelepiped(const parallelepiped* p);

// *w = |P2 P3|, *l = |P1 P2|.
void get_w_l(const parallelepiped* p, double* w, double* l);

// Limits are numbered 0 left, 1 bottom, 2 right, 3 top; lim[edge][limit].
void init_parall_limits(int lim[4][4], int count[4], int which[4]);
// Which vertical edge gives each limit of the projected box; on a tie the
// earlier edge keeps it.
void get_parall_limits(const parallelepiped* p, int lim[4][4], int count[4], int which[4]);

} // namespace mebo
