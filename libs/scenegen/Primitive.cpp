/*
 * Geometry and surface colour of the scene's shapes: ray hits, bounding boxes, farthest points
 * along a direction, and colour at a hit. The shape type decides how the shared fields are read: a
 * is the centre of a box or ellipsoid, the base centre of a cylinder and one end of a capsule. The
 * factory functions at the end fill in the fields that their shape needs. Ray distances are
 * multiples of the direction vector, and the capsule formulas hold only when that vector has
 * length one.
 */
#include "Primitive.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Slab test of a ray in the box's local frame; returns entry and exit.
bool slabs(const Vec3& o, const Vec3& d, const Vec3& half, double& tNear, double& tFar, int& nearAxis,
           int& farAxis)
{
    // Start with the whole line and let each axis narrow the interval. With half size 1, origin -3
    // and direction 1 on an axis, the interval becomes 2 to 4.
    tNear = -std::numeric_limits<double>::infinity();
    tFar = std::numeric_limits<double>::infinity();
    nearAxis = farAxis = 0;
    const double oc[3] = {o.x, o.y, o.z};
    const double dc[3] = {d.x, d.y, d.z};
    const double hc[3] = {half.x, half.y, half.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this pair of faces would divide by almost zero. It either runs between
        // them all along, so the axis sets no limit, or misses the box.
        if (std::fabs(dc[i]) < 1e-12) {
            if (oc[i] < -hc[i] || oc[i] > hc[i])
                return false;
            continue;
        }
        double t1 = (-hc[i] - oc[i]) / dc[i];
        double t2 = (hc[i] - oc[i]) / dc[i];
        if (t1 > t2)
            std::swap(t1, t2);
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
        }
        if (t2 < tFar) {
            tFar = t2;
            farAxis = i;
        }
        // The ray leaves one pair of faces before it enters another, so it passes beside the box.
        if (tNear > tFar)
            return false;
    }
    return true;
}

Vec3 axisNormal(int axis, double sign)
{
    Vec3 n;
    if (axis == 0)
        n.x = sign;
    else if (axis == 1)
        n.y = sign;
    else
        n.z = sign;
    return n;
}

double component(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

} // namespace

bool Primitive::intersect(const Vec3& o, const Vec3& d, double tMin, double& t, Vec3& normal) const
{
    switch (type) {
    case RoomInside:
    case Box: {
        // Boxes turn only about the vertical, so z needs no projection. With u and v perpendicular
        // and of unit length, distances along the ray are the same in both frames.
        const Vec3 rel = o - a;
        const Vec3 lo(rel.dot(u), rel.dot(v), rel.z);
        const Vec3 ld(d.dot(u), d.dot(v), d.z);
        double tn, tf;
        int an, af;
        if (!slabs(lo, ld, half, tn, tf, an, af))
            return false;
        Vec3 ln;
        if (type == RoomInside) {
            // The room is seen from within, so the hit is where the ray leaves the box.
            if (tf <= tMin)
                return false;
            t = tf;
            // The normal points back into the room: a ray leaving through the +x wall gets -x.
            ln = axisNormal(af, -(component(ld, af) > 0 ? 1.0 : -1.0));
        } else {
            if (tn > tMin)
                t = tn;
            else
                return false; // the camera is never inside furniture
            ln = axisNormal(an, component(ld, an) > 0 ? -1.0 : 1.0);
        }
        normal = u * ln.x + v * ln.y + Vec3(0, 0, ln.z);
        return true;
    }
    case Cylinder: {
        const Vec3 rel = o - a;
        double best = std::numeric_limits<double>::infinity();
        Vec3 bestN;
        // The side is solved in the horizontal plane as qa t² + 2 qb t + qc = 0, which is why no
        // factors 2 and 4 appear in the root. A vertical ray has qa near zero and can meet only
        // the end discs.
        const double qa = d.x * d.x + d.y * d.y;
        if (qa > 1e-12) {
            const double qb = rel.x * d.x + rel.y * d.y;
            const double qc = rel.x * rel.x + rel.y * rel.y - radius * radius;
            const double h = qb * qb - qa * qc;
            if (h >= 0) {
                const double tc = (-qb - std::sqrt(h)) / qa;
                const double zc = rel.z + tc * d.z;
                if (tc > tMin && zc >= 0 && zc <= height) {
                    best = tc;
                    bestN = Vec3(rel.x + tc * d.x, rel.y + tc * d.y, 0) / radius;
                }
            }
        }
        if (std::fabs(d.z) > 1e-12) {
            // The discs compete with the side hit through best. For height 2 and a ray straight
            // down from 5 above the base, the base gives 5 and the top gives 3, so the top wins.
            for (double zc : {0.0, height}) {
                const double tc = (zc - rel.z) / d.z;
                if (tc > tMin && tc < best) {
                    const double px = rel.x + tc * d.x, py = rel.y + tc * d.y;
                    if (px * px + py * py <= radius * radius) {
                        best = tc;
                        bestN = Vec3(0, 0, zc > 0 ? 1 : -1);
                    }
                }
            }
        }
        if (!std::isfinite(best))
            return false;
        t = best;
        normal = bestN;
        return true;
    }
    case Ellipsoid: {
        const Vec3 rel = o - a;
        // Dividing by the radii turns the ellipsoid into a unit sphere. The scaled direction is
        // deliberately not normalised, so tc remains a distance along the original ray. All radii
        // must be nonzero.
        const Vec3 lo(rel.dot(u) / half.x, rel.dot(v) / half.y, rel.dot(w) / half.z);
        const Vec3 ld(d.dot(u) / half.x, d.dot(v) / half.y, d.dot(w) / half.z);
        const double qa = ld.dot(ld);
        const double qb = lo.dot(ld);
        const double qc = lo.dot(lo) - 1;
        const double h = qb * qb - qa * qc;
        if (h < 0)
            return false;
        const double tc = (-qb - std::sqrt(h)) / qa;
        if (tc <= tMin)
            return false;
        t = tc;
        const Vec3 q = lo + ld * tc;
        // Dividing by the radii a second time gives the surface gradient; q alone is the normal of
        // the unit sphere, not of the ellipsoid.
        normal = (u * (q.x / half.x) + v * (q.y / half.y) + w * (q.z / half.z)).normalized();
        return true;
    }
    case Capsule: {
        const Vec3 ba = b - a;
        const Vec3 oa = o - a;
        const double baba = ba.dot(ba);
        const double bard = ba.dot(d);
        const double baoa = ba.dot(oa);
        const double rdoa = d.dot(oa);
        const double oaoa = oa.dot(oa);
        // Quadratic for the endless cylinder around the line from a to b, multiplied through by
        // baba to avoid a division. It is near zero when the ray runs along the axis or when a
        // equals b, and then only the end spheres count.
        const double qa = baba - bard * bard;
        if (qa > 1e-12) {
            const double qb = baba * rdoa - baoa * bard;
            const double qc = baba * oaoa - baoa * baoa - radius * radius * baba;
            const double h = qb * qb - qa * qc;
            // The end spheres lie within the endless cylinder, so a ray that misses it misses them
            // too.
            if (h < 0)
                return false;
            const double tc = (-qb - std::sqrt(h)) / qa;
            // Position of the hit along the axis, scaled so that a is 0 and b is baba. Outside
            // that range the ray can only hit an end sphere.
            const double y = baoa + tc * bard;
            if (y > 0 && y < baba) {
                if (tc <= tMin)
                    return false;
                t = tc;
                const Vec3 p = o + d * tc;
                normal = (p - (a + ba * (y / baba))) / radius;
                return true;
            }
        }
        // End spheres.
        double best = std::numeric_limits<double>::infinity();
        for (const Vec3* c : {&a, &b}) {
            const Vec3 oc = o - *c;
            const double sb = d.dot(oc);
            const double sc = oc.dot(oc) - radius * radius;
            const double h = sb * sb - sc;
            if (h <= 0)
                continue;
            const double tc = -sb - std::sqrt(h);
            if (tc > tMin && tc < best) {
                best = tc;
                // Written only when a nearer hit is found, so the normal left at the end belongs
                // to best.
                normal = (o + d * tc - *c) / radius;
            }
        }
        if (!std::isfinite(best))
            return false;
        t = best;
        return true;
    }
    }
    return false;
}

void Primitive::bounds(Vec3& lo, Vec3& hi) const
{
    switch (type) {
    case RoomInside:
    case Box: {
        // Half the extent along a room axis is the sum of the projected half sizes. A box with
        // half sizes 1 and 1 turned by 45 degrees reaches 0.707 + 0.707 = 1.414.
        const double ex = std::fabs(u.x) * half.x + std::fabs(v.x) * half.y;
        const double ey = std::fabs(u.y) * half.x + std::fabs(v.y) * half.y;
        lo = Vec3(a.x - ex, a.y - ey, a.z - half.z);
        hi = Vec3(a.x + ex, a.y + ey, a.z + half.z);
        return;
    }
    case Cylinder:
        lo = Vec3(a.x - radius, a.y - radius, a.z);
        hi = Vec3(a.x + radius, a.y + radius, a.z + height);
        return;
    case Ellipsoid: {
        // Encloses the box around the ellipsoid's axes, so for a tilted ellipsoid the bounds are
        // roomier than the surface itself.
        const Vec3 e(std::fabs(u.x) * half.x + std::fabs(v.x) * half.y + std::fabs(w.x) * half.z,
                     std::fabs(u.y) * half.x + std::fabs(v.y) * half.y + std::fabs(w.y) * half.z,
                     std::fabs(u.z) * half.x + std::fabs(v.z) * half.y + std::fabs(w.z) * half.z);
        lo = a - e;
        hi = a + e;
        return;
    }
    case Capsule:
        lo = Vec3(std::min(a.x, b.x) - radius, std::min(a.y, b.y) - radius, std::min(a.z, b.z) - radius);
        hi = Vec3(std::max(a.x, b.x) + radius, std::max(a.y, b.y) + radius, std::max(a.z, b.z) + radius);
        return;
    }
}

// Returns the point of the shape farthest along n. The capsule needs n of unit length, because it
// steps by n times the radius.
Vec3 Primitive::support(const Vec3& n) const
{
    auto sign = [](double x) { return x >= 0 ? 1.0 : -1.0; };
    switch (type) {
    case RoomInside:
    case Box:
        return a + u * (sign(u.dot(n)) * half.x) + v * (sign(v.dot(n)) * half.y) + Vec3(0, 0, sign(n.z) * half.z);
    case Cylinder: {
        const Vec3 across(n.x, n.y, 0);
        const double len = across.norm();
        // For a vertical n every point of the end disc is equally far, so its centre serves.
        const Vec3 rim = len > 1e-12 ? across * (radius / len) : Vec3();
        return a + rim + Vec3(0, 0, n.z >= 0 ? height : 0);
    }
    case Ellipsoid: {
        // x = a + M s with |s| = 1, M = [u rx, v ry, w rz]: the farthest point
        // has s along M^T n.
        const Vec3 m(u.dot(n) * half.x, v.dot(n) * half.y, w.dot(n) * half.z);
        const double len = m.norm();
        if (len < 1e-12)
            return a;
        return a + u * (half.x * m.x / len) + v * (half.y * m.y / len) + w * (half.z * m.z / len);
    }
    case Capsule:
        return (a.dot(n) >= b.dot(n) ? a : b) + n * radius;
    }
    return a;
}

Vec3 Primitive::colourAt(const Vec3& p, const Vec3& n, bool* hair) const
{
    // Cleared first, so the caller gets a defined value for every material.
    if (hair)
        *hair = false;
    switch (material) {
    case Head: {
        // Hair on the top and the back of the head; face and sides in skin.
        const double up = n.dot(w);
        const double front = n.dot(u);
        const bool isHair = up > 0.35 || front < -0.25;
        if (hair)
            *hair = isHair;
        return isHair ? colour2 : colour;
    }
    case Floor:
        // The room: colour is the walls and ceiling, colour2 the floor, laid
        // in tiles of 40 cm with a thin darker joint.
        if (n.z > 0.5) {
            // Position within the tile from 0 to 1; floor() keeps it so for negative coordinates,
            // as -0.1 gives 0.75. The joint takes 0.03 of 40 cm, which is 12 mm.
            const double fx = p.x / 0.4 - std::floor(p.x / 0.4);
            const double fy = p.y / 0.4 - std::floor(p.y / 0.4);
            if (fx < 0.03 || fy < 0.03)
                return colour2 * 0.75;
            // Neighbouring tiles alternate like a chessboard: x = 0.5, y = 0.1 gives 1 + 0, an odd
            // tile, drawn slightly darker.
            const bool odd = (int(std::floor(p.x / 0.4)) + int(std::floor(p.y / 0.4))) & 1;
            return odd ? colour2 * 0.93 : colour2;
        }
        return colour;
    case Plain:
        break;
    }
    return colour;
}

Primitive Primitive::capsule(const Vec3& a, const Vec3& b, double r, const Vec3& colour, std::uint8_t owner)
{
    Primitive p;
    p.type = Capsule;
    p.a = a;
    p.b = b;
    p.radius = r;
    p.colour = colour;
    p.owner = owner;
    return p;
}

// The axes must be perpendicular unit vectors, since intersect() projects onto them without
// normalising.
Primitive Primitive::ellipsoid(const Vec3& c, const Vec3& u, const Vec3& v, const Vec3& w, const Vec3& radii,
                               const Vec3& colour, std::uint8_t owner)
{
    Primitive p;
    p.type = Ellipsoid;
    p.a = c;
    p.u = u;
    p.v = v;
    p.w = w;
    p.half = radii;
    p.colour = colour;
    p.owner = owner;
    return p;
}

Primitive Primitive::box(const Vec3& centre, const Vec3& half, double yawRadians, const Vec3& colour)
{
    Primitive p;
    p.type = Box;
    p.a = centre;
    p.half = half;
    // Yaw 0 puts u along +x and v along +y; a quarter turn puts u along +y and v along -x.
    p.u = Vec3(std::cos(yawRadians), std::sin(yawRadians), 0);
    p.v = Vec3(-std::sin(yawRadians), std::cos(yawRadians), 0);
    p.colour = colour;
    return p;
}

Primitive Primitive::cylinder(const Vec3& baseCentre, double radius, double height, const Vec3& colour)
{
    Primitive p;
    p.type = Cylinder;
    // The base, not the middle: the body extends upwards from here by height.
    p.a = baseCentre;
    p.radius = radius;
    p.height = height;
    p.colour = colour;
    return p;
}
