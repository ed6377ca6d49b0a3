/*
 * Provides stateless helpers for integer image points and float 3-D points: line intersection,
 * sampling, angles, distances, rigid moves and height over a plane. Image y grows downwards, so
 * going up means subtracting from y. Results stored in integer pixels are mostly truncated towards
 * zero. Degenerate input is answered by a false flag or a fallback value, so callers must look at
 * the flag before they use a point. The 3-D part builds on small vector helpers, and a matrix from
 * constructRotation can be passed to rotate or move.
 */
#include "Geometry.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Geometry {

namespace {
const float kPi = 3.14159f;
}

void Pos3D::save(std::ostream& out) const
{
    out << "\nx: " << x << " y: " << y << " depth: " << z;
}

// Reads into a temporary, so a wrong label or bad number part way through leaves this point
// unchanged.
bool Pos3D::load(LabelReader& in)
{
    Pos3D p;
    if (!(in.label("x:") && in.value(p.x) && in.label("y:") && in.value(p.y) && in.label("depth:") &&
          in.value(p.z)))
        return false;
    *this = p;
    return true;
}

// Lines have the form a*x + b*y + c = 0. Use p only when ok is true, since p.y can already be
// overwritten when the lines turn out parallel. For x - y = 0 and x + y - 4 = 0 the result is (2,
// 2).
void intersect(const Line& l1, const Line& l2, bool& ok, CoOrdinate2D& p)
{
    // A horizontal l2 needs its own path because the general formulas divide by l2.a. With b zero
    // as well, l2 is no line at all.
    if (l2.a == 0.0f) {
        if (l2.b == 0.0f) {
            ok = false;
            return;
        }
        p.y = static_cast<int>(-l2.c / l2.b);
        if (l1.a == 0.0f) {
            ok = false;
            return;
        }
        p.x = static_cast<int>(-(static_cast<float>(p.y) * l1.b + l1.c) / l1.a);
        ok = true;
        return;
    }
    // Cross-multiplied slopes are equal for parallel and for identical lines; going on would
    // divide by zero.
    if (l1.a * l2.b == l2.a * l1.b) {
        ok = false;
        return;
    }
    // Subtracting l1.a / l2.a times l2 from l1 removes x and leaves one equation in y.
    p.y = static_cast<int>(-(l1.c - l1.a * l2.c / l2.a) / (-l1.a * l2.b / l2.a + l1.b));
    p.x = static_cast<int>(-(static_cast<float>(p.y) * l2.b + l2.c) / l2.a);
    ok = true;
}

// Appends without clearing out. There is one step per pixel of the longer axis, so (0,0) to (4,2)
// gives five points; equal end points give a single one.
void getPoints(CoOrdinate2D a, CoOrdinate2D b, std::list<CoOrdinate2D>& out)
{
    const int n = std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
    out.push_back(a);
    for (int i = 1; i < n; ++i) {
        const float e = static_cast<float>(i) / static_cast<float>(n);
        const float x = static_cast<float>(a.x) * e + static_cast<float>(b.x) * (1.0f - e);
        const float y = static_cast<float>(a.y) * e + static_cast<float>(b.y) * (1.0f - e);
        out.emplace_back(static_cast<int>(std::round(x)), static_cast<int>(std::round(y)));
    }
    if (!(a == b))
        out.push_back(b);
}

float computeAngle(int x1, int y1, int x2, int y2)
{
    // Handling equal y first keeps the divisor below from being zero. Coincident points also end
    // here and give 180.
    if (y1 == y2)
        return x1 < x2 ? 0.0f : 180.0f;
    if (x1 == x2)
        return y1 > y2 ? 90.0f : 270.0f;
    const int q = (x2 - x1) / (y1 - y2);
    float a = static_cast<float>(std::atan(static_cast<double>(q)) * 180.0 / static_cast<double>(kPi));
    if (a < 0)
        a += (y1 < y2 && x1 < x2) ? 360.0f : 180.0f;
    else if (y1 < y2 && x2 < x1)
        a += 180.0f;
    return a;
}

// Takes degrees. From (10, 20) with angle 90 and length 5 the result is (10, 15), five rows up.
void computeCoordonate(float angle, int x, int y, float length, int& outX, int& outY)
{
    const float r = angle * kPi / 180.0f;
    outX = static_cast<int>(static_cast<float>(x) + std::cos(r) * length);
    outY = static_cast<int>(static_cast<float>(y) - std::sin(r) * length);
}

bool computeCircleCenter3Points(Pos a, Pos b, Pos c, Pos& centre)
{
    // Both y differences are divisors below. Each false return leaves centre unchanged.
    if (b.y == a.y || c.y == b.y)
        return false;
    const int m1 = (a.x - b.x) / (b.y - a.y);
    const int m2 = (b.x - c.x) / (c.y - b.y);
    // Equal values would make the divisor m1 - m2 zero.
    if (m1 == m2)
        return false;
    const double num = 0.5 * (c.y - a.y) - static_cast<double>((b.x + c.x) * (b.x - c.x)) / (2.0 * (c.y - b.y)) +
                       static_cast<double>((a.x + b.x) * (a.x - b.x)) / (2.0 * (b.y - a.y));
    const int x = static_cast<int>(num) / (m1 - m2);
    // Follows the perpendicular bisector of a and b from their midpoint to the x just found.
    const double y = 0.5 * (a.y + b.y) + (x - 0.5 * (a.x + b.x)) * (a.x - b.x) / static_cast<double>(b.y - a.y);
    centre.x = x;
    centre.y = static_cast<int>(y);
    return true;
}

void computeCircleCenter(const std::list<Pos>& points, Pos& /*centre*/)
{
    std::vector<Pos> copy(points.begin(), points.end());
    (void)copy;
}

// Measures to the endless line through a and b, not to the segment. For a (0,0), b (3,4) and p
// (5,0), num is 20 and the length 5, giving 4.
int lineDistance(Pos a, Pos b, Pos p)
{
    const float len = std::sqrt(static_cast<float>((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y)));
    // Without a direction the distance to the single point a is used.
    if (len == 0.0f)
        return static_cast<int>(
            std::sqrt(static_cast<float>((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y))));
    const int num = (p.x - a.x) * (b.y - a.y) + (p.y - a.y) * (a.x - b.x);
    return static_cast<int>(std::fabs(static_cast<float>(num) / len));
}

// The inputs are copies, so out may be the same variable as a or b.
void crossProduct(Pos3D a, Pos3D b, Pos3D& out)
{
    out = Pos3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

namespace {
float norm(const Pos3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
Pos3D minus(const Pos3D& a, const Pos3D& b) { return Pos3D(a.x - b.x, a.y - b.y, a.z - b.z); }
} // namespace

float distance(const Pos3D& a, const Pos3D& b) { return norm(minus(a, b)); }

// The cross product's length is the parallelogram area over p1 and p2; dividing by the base leaves
// the height, cut to a whole unit.
int lineDistance3d(Pos3D p1, Pos3D p2, Pos3D q)
{
    const Pos3D d = minus(p2, p1);
    const float len = norm(d);
    if (len == 0.0f)
        return static_cast<int>(norm(minus(q, p1)));
    Pos3D c;
    crossProduct(d, minus(q, p1), c);
    return static_cast<int>(norm(c) / len);
}

// Distance of r from the line through p and q, found by removing from p - r its part along the
// line. For p (0,0,0), q (4,0,0), r (1,3,0) the remainder is (0,-3,0), so 3.
float compute3dDistance(const Pos3D& p, const Pos3D& q, const Pos3D& r, float& out)
{
    const Pos3D w = minus(p, r);
    const Pos3D pq = minus(p, q);
    const float len = norm(pq);
    if (len == 0.0f) {
        out = norm(w);
        return out;
    }
    const Pos3D u(pq.x / len, pq.y / len, pq.z / len);
    const float uw = u.x * w.x + u.y * w.y + u.z * w.z;
    out = norm(Pos3D(w.x - uw * u.x, w.y - uw * u.y, w.z - uw * u.z));
    return out;
}

// Builds A*x + B*y + C = 0 through p1 and p2 and tests the sign at q; points on the line count as
// left. For a horizontal line, true means q.y is at most the line's y. Every call also prints to
// standard output.
bool isOnLeft(Pos p1, Pos p2, Pos q, float& dist)
{
    float A, B, C;
    if (p1.x == p2.x) {
        A = 1;
        B = 0;
        C = static_cast<float>(-p1.x);
    } else if (p1.y == p2.y) {
        A = 0;
        B = 1;
        C = static_cast<float>(-p1.y);
    } else {
        A = static_cast<float>(p2.y - p1.y);
        B = static_cast<float>(p1.x - p2.x);
        C = static_cast<float>(p2.x * p1.y - p1.x * p2.y);
        // Keeping A positive ties a negative result to smaller x, so swapping p1 and p2 does not
        // change the answer.
        if (A < 0) {
            A = -A;
            B = -B;
            C = -C;
        }
    }
    // dist keeps the sign of res: for the line (0,0) to (4,4) and q (1,3), res is -8 and dist
    // about -1.41.
    const float res = A * static_cast<float>(q.x) + B * static_cast<float>(q.y) + C;
    dist = res / std::sqrt(A * A + B * B);
    std::cout << "\n head pos, center pos, shoulder pos, line: ";
    for (const Pos& p : {p1, p2, q})
        std::cout << "\n col, line: " << p.x << ' ' << p.y;
    std::cout << "\n a, b, c: " << A << ' ' << B << ' ' << C << "\n res: " << res;
    return res <= 0;
}

void rotate(const TOMatrix<float>& m, Pos3D& p)
{
    // Collected separately because all three rows need the old coordinates of p.
    float v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = m.get(i, 0) * p.x + m.get(i, 1) * p.y + m.get(i, 2) * p.z;
    p = Pos3D(v[0], v[1], v[2]);
}

// A vector shorter than three makes at() throw, with the earlier components already added.
void translate(const std::vector<float>& t, Pos3D& p)
{
    p.x += t.at(0);
    p.y += t.at(1);
    p.z += t.at(2);
}

// Rotation comes first; the other order would rotate the offset too.
void move(const std::vector<float>& t, const TOMatrix<float>& m, Pos3D& p)
{
    rotate(m, p);
    translate(t, p);
}

// Builds a right-handed rotation that takes the y axis onto direction. A zero direction falls back
// to the y axis itself, which yields the identity matrix.
void constructRotation(const Pos3D& direction, TOMatrix<float>& m)
{
    const float len = norm(direction);
    const Pos3D d = len == 0.0f ? Pos3D(0, 1, 0) : Pos3D(direction.x / len, direction.y / len, direction.z / len);
    Pos3D u;
    if (d.x != 0.0f) {
        // This is the x axis with its part along d removed, hence perpendicular to d.
        u = Pos3D(1.0f - d.x * d.x, -d.x * d.y, -d.x * d.z);
        const float ul = norm(u);
        // Along the x axis the projection vanishes: any axis across it will do.
        u = ul == 0.0f ? Pos3D(0, 0, 1) : Pos3D(u.x / ul, u.y / ul, u.z / ul);
    } else {
        u = d.y > 0 ? Pos3D(1, 0, 0) : Pos3D(-1, 0, 0);
    }
    Pos3D w;
    crossProduct(u, d, w);
    m.init(3, 3, 0.0f);
    const Pos3D rows[3] = {u, d, w};
    // Vector r fills column r, so rotate applied to (0,1,0) returns d.
    for (int r = 0; r < 3; ++r) {
        m.set(0, r, rows[r].x);
        m.set(1, r, rows[r].y);
        m.set(2, r, rows[r].z);
    }
}

double heightAbovePlane(const std::vector<double>& plane, double x, double y, double z)
{
    if (plane.size() < 4)
        return 0;
    const double n = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    // Written this way to catch NaN as well; the 0 returned looks the same as a point on the
    // plane.
    if (!(n > 0))
        return 0;
    // Chooses the sign that gives the origin a height of zero or more, so a plane and its negated
    // form agree: {0,1,0,-2} and {0,-1,0,2} both put y = 0.5 at height 1.5.
    const double up = plane[3] < 0 ? -1.0 : 1.0;
    return up * (plane[0] * x + plane[1] * y + plane[2] * z + plane[3]) / n;
}

} // namespace Geometry
