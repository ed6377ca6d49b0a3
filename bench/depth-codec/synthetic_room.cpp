/*
 * Renders a room by casting one ray per pixel from a camera at the origin and keeping the nearest
 * surface hit. The hit functions share one convention: they return the ray parameter, or infinity
 * for no hit, so candidates can be compared directly. Depth and colour are filled first, then
 * shadow holes are cut into the millimetre image, and drop-outs and the metre image come last. The
 * noise depends only on pixel and frame index, so the same index gives the same frame again.
 */
#include "synthetic_room.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const int kWidth = 640, kHeight = 480;
const float kFocal = 525.0f, kCx = 319.5f, kCy = 239.5f;
const float kInf = std::numeric_limits<float>::infinity();

struct Vec {
    float x, y, z;
};

// Deterministic noise in [-1, 1).
float hashNoise(uint32_t a, uint32_t b, uint32_t c)
{
    uint32_t h = a * 73856093u ^ b * 19349663u ^ c * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits map 0 to -1 and 65535 to just under 1.
    return static_cast<float>(h & 0xFFFFu) / 32768.0f - 1.0f;
}

float planeHit(const Vec& d, int axis, float value)
{
    const float component = axis == 0 ? d.x : (axis == 1 ? d.y : d.z);
    // A ray almost parallel to the plane would divide by nearly zero, so it counts as a miss.
    if (std::fabs(component) < 1e-6f)
        return kInf;
    const float t = value / component;
    return t > 0 ? t : kInf;
}

// Intersects the ray's entry and exit intervals for the three axes; the box is hit only if they
// overlap. An origin inside the box leaves tNear at 0 and is reported as a miss.
float boxHit(const Vec& d, const Vec& lo, const Vec& hi)
{
    float tNear = 0.0f, tFar = kInf;
    const float dir[3] = {d.x, d.y, d.z}, l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dir[a]) < 1e-9f) {
            if (0.0f < l[a] || 0.0f > h[a])
                return kInf;
            continue;
        }
        float t1 = l[a] / dir[a], t2 = h[a] / dir[a];
        if (t1 > t2)
            std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar)
            return kInf;
    }
    return tNear > 0 ? tNear : kInf;
}

// Dividing by the radii turns the ellipsoid into a unit sphere without changing t. The smaller
// root is the side facing the camera.
float ellipsoidHit(const Vec& d, const Vec& c, const Vec& r)
{
    // |(t d - c) / r|^2 = 1
    const Vec dn{d.x / r.x, d.y / r.y, d.z / r.z}, cn{c.x / r.x, c.y / r.y, c.z / r.z};
    const float a = dn.x * dn.x + dn.y * dn.y + dn.z * dn.z;
    const float b = -2.0f * (dn.x * cn.x + dn.y * cn.y + dn.z * cn.z);
    const float cc = cn.x * cn.x + cn.y * cn.y + cn.z * cn.z - 1.0f;
    const float disc = b * b - 4 * a * cc;
    if (disc < 0)
        return kInf;
    const float t = (-b - std::sqrt(disc)) / (2 * a);
    return t > 0 ? t : kInf;
}

} // namespace

SyntheticFrame makeSyntheticRoom(int frameIndex)
{
    SyntheticFrame frame;
    frame.millimetres.assign(kWidth * kHeight, 0);
    frame.metres.assign(kWidth * kHeight, 0.0f);
    frame.rgb.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    const float pitch = 0.26f; // camera looks 15 degrees down
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    // Moves from -1.2 m to 1.12 m over frame indexes 0 to 29, then starts again.
    const float personX = -1.2f + 0.08f * static_cast<float>(frameIndex % 30);
    const Vec bodyCentre{personX, 0.35f, 2.4f}, bodyRadii{0.24f, 0.62f, 0.17f};
    const Vec headCentre{personX, -0.45f, 2.4f}, headRadii{0.11f, 0.13f, 0.11f};
    std::vector<int> object(kWidth * kHeight, 0);
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 0; col < kWidth; ++col) {
            // Ray in camera coordinates (y down), then into room coordinates.
            const float u = (static_cast<float>(col) - kCx) / kFocal, v = (static_cast<float>(row) - kCy) / kFocal;
            // Rotation by the pitch keeps t unchanged. At the image centre d is about (0, 0.257,
            // 0.966), so the floor is met at 1.25 / 0.257 = 4.86, ahead of the back wall at 5.38.
            const Vec d{u, v * cp + sp, -v * sp + cp};
            float t = kInf;
            int hit = 0;
            auto take = [&](float candidate, int id) {
                if (candidate < t) {
                    t = candidate;
                    hit = id;
                }
            };
            take(planeHit(d, 1, 1.25f), 1);  // floor, camera 1.25 m above it
            take(planeHit(d, 1, -1.35f), 2); // ceiling
            take(planeHit(d, 2, 5.2f), 3);   // back wall
            take(planeHit(d, 0, -2.6f), 4);  // side walls
            take(planeHit(d, 0, 2.4f), 5);
            take(boxHit(d, Vec{0.5f, 0.75f, 2.8f}, Vec{1.3f, 1.25f, 3.5f}), 6);
            take(ellipsoidHit(d, bodyCentre, bodyRadii), 7);
            take(ellipsoidHit(d, headCentre, headRadii), 8);
            // The ray is (u, v, 1) in camera coordinates, so its parameter is
            // the depth along the optical axis.
            const float z = t;
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            object[i] = hit;
            // Also rejects infinity. Skipped pixels keep the zeros assigned at the start, in depth
            // and colour alike.
            if (!(z > 0.4f && z < 8.0f))
                continue;
            // The amplitude at 4 m is 0.0012 * 16, about 19 mm either way.
            const float noise = 0.0012f * z * z * hashNoise(static_cast<uint32_t>(col), static_cast<uint32_t>(row),
                                                            static_cast<uint32_t>(frameIndex));
            const float mm = std::round((z + noise) * 1000.0f);
            frame.millimetres[i] = static_cast<uint16_t>(std::clamp(mm, 0.0f, 65535.0f));
            unsigned char* p = &frame.rgb[3 * i];
            const unsigned char shade = static_cast<unsigned char>(std::clamp(255.0f - 35.0f * z, 20.0f, 255.0f));
            // The sum can pass 255 and wraps in the cast: hit 8 with shade 174 gives 319, stored
            // as 63.
            p[0] = static_cast<unsigned char>(hit * 29 + shade / 2);
            p[1] = shade;
            p[2] = static_cast<unsigned char>(hit * 53);
        }
    }
    // Shadow holes to the right of near objects, and scattered drop-outs.
    for (int row = 0; row < kHeight; ++row) {
        for (int col = 1; col < kWidth; ++col) {
            const size_t i = static_cast<size_t>(row) * kWidth + col;
            const int near = frame.millimetres[i - 1], far = frame.millimetres[i];
            // A pixel without a measurement casts no shadow, and a depth step must exceed 300 mm.
            if (near > 0 && far > near + 300) {
                // The hole widens with the step: from 2000 to 4500 mm it is 4 + 2500 / 250 = 14
                // pixels, cut off at the end of the row so it can't spill into the next.
                const int width = std::min(kWidth - col, 4 + (far - near) / 250);
                for (int k = 0; k < width; ++k)
                    frame.millimetres[i + k] = 0;
                // Together with the loop's own increment, this resumes with the first pixel after
                // the hole as the near one.
                col += width;
            }
        }
    }
    for (size_t i = 0; i < frame.millimetres.size(); ++i) {
        // Only 163 of the 65536 possible noise values exceed this threshold, roughly one pixel in
        // 400.
        if (hashNoise(static_cast<uint32_t>(i), 7u, static_cast<uint32_t>(frameIndex)) > 0.995f)
            frame.millimetres[i] = 0;
        // Derived last, so the metre image has the same rounding, holes and drop-outs as the
        // millimetre image. The colour stays in place where depth was removed.
        frame.metres[i] = static_cast<float>(frame.millimetres[i]) / 1000.0f;
    }
    return frame;
}
