/*
 * Does component-wise arithmetic on three doubles and builds length, interpolation and rotation
 * from those operators. Operations return new vectors, except += and -=, which change the left
 * operand.
 */
#pragma once

#include <cmath>

// Small 3-D vector used by the scene generator (room and camera coordinates).
struct Vec3
{
    double x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }

    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const
    {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    double norm() const { return std::sqrt(dot(*this)); }
    Vec3 normalized() const
    {
        const double n = norm();
        // A zero vector has no direction and comes back as zero instead of being divided by 0. (3,
        // 0, 4) has norm 5 and gives (0.6, 0, 0.8).
        return n > 0 ? *this / n : Vec3();
    }

    static Vec3 lerp(const Vec3& a, const Vec3& b, double u) { return a + (b - a) * u; }

    // Rotates v about the unit axis k by angle a (Rodrigues).
    static Vec3 rotate(const Vec3& v, const Vec3& k, double a)
    {
        const double c = std::cos(a), s = std::sin(a);
        // k must have length 1, or the result is scaled. A quarter turn of (1, 0, 0) about (0, 0,
        // 1) gives (0, 1, 0).
        return v * c + k.cross(v) * s + k * (k.dot(v) * (1 - c));
    }
};
