#pragma once

#include "Vec3.h"

#include <cstdint>

// One analytic shape of the rendered scene, in room coordinates (metres,
// z up). Rays are intersected analytically; the nearest hit wins.
struct Primitive
{
    enum Type : std::uint8_t
    {
        RoomInside, // the room seen from inside: a box whose far side is hit
        Box,        // box turned about the vertical axis
        Cylinder,   // vertical cylinder with caps
        Ellipsoid,  // ellipsoid with axes u, v, w
        Capsule     // segment a-b swept by a sphere of radius r
    };

    // Colour rules: Plain uses colour; Head uses colour2 (hair) above the face;
    // Floor (the room) uses colour for walls and ceiling and colour2 for the floor.
    enum Material : std::uint8_t
    {
        Plain,
        Head,
        Floor
    };

    Type type = Box;
    Material material = Plain;
    std::uint8_t owner = 0;     // 0 for the room and furniture, person index + 1 otherwise
    Vec3 a;                     // centre (box, cylinder base centre, ellipsoid) or first end (capsule)
    Vec3 b;                     // second end (capsule)
    Vec3 half;                  // half sizes (box, room) or radii along u, v, w (ellipsoid)
    Vec3 u{1, 0, 0}, v{0, 1, 0}, w{0, 0, 1}; // local axes (box: u, v horizontal; ellipsoid)
    double radius = 0;          // capsule, cylinder
    double height = 0;          // cylinder
    Vec3 colour{128, 128, 128}; // R, G, B
    Vec3 colour2{40, 30, 20};   // second colour: hair, floor tiles

    // Nearest hit of the ray o + t d (d of unit length) with t > tMin.
    bool intersect(const Vec3& o, const Vec3& d, double tMin, double& t, Vec3& normal) const;

    // Axis-aligned bounds in room coordinates (enclosing, not always tight).
    void bounds(Vec3& lo, Vec3& hi) const;

    // The point of the shape farthest along the unit direction n (exact).
    Vec3 support(const Vec3& n) const;

    // Surface colour at a point (R, G, B); hair, when given, tells whether
    // the point is hair.
    Vec3 colourAt(const Vec3& p, const Vec3& n, bool* hair = nullptr) const;

    static Primitive capsule(const Vec3& a, const Vec3& b, double r, const Vec3& colour, std::uint8_t owner);
    static Primitive ellipsoid(const Vec3& c, const Vec3& u, const Vec3& v, const Vec3& w, const Vec3& radii,
                               const Vec3& colour, std::uint8_t owner);
    static Primitive box(const Vec3& centre, const Vec3& half, double yawRadians, const Vec3& colour);
    static Primitive cylinder(const Vec3& baseCentre, double radius, double height, const Vec3& colour);
};
