/*
 * Ray-casts a room, its furniture and people through a pinhole camera, and imitates a depth sensor
 * whose projector sits beside the camera. The constructor computes one ray per pixel and casts the
 * static scene once into background buffers, along with the light reaching it. render() starts
 * from copies of that background, casts the moving shapes over it, then colours, shadows and
 * degrades the image pixel by pixel. castInto() is the shared core and keeps the nearest depth.
 * Working buffers and light levels are members, so two render() calls on one object must not
 * overlap.
 */
#include "SceneRenderer.h"

#include "SceneRandom.h"

#include "Pinhole.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Marks a pixel where no ray has hit anything. Any real hit is nearer, and isfinite() tells the
// two apart.
constexpr float kFar = std::numeric_limits<float>::infinity();

} // namespace

// The room box has to stay first in the list, because lightBackground() skips index 0 when it
// looks for shadows. Furniture follows, broken down into boxes and cylinders.
std::vector<Primitive> SceneRenderer::roomPrimitives(const SceneDescription& scene)
{
    std::vector<Primitive> out;
    Primitive room;
    room.type = Primitive::RoomInside;
    room.material = Primitive::Floor;
    // Equal centre and half size put one corner at the origin: a 4 m side has centre 2 and half
    // size 2, so it spans 0 to 4 and the floor is z = 0.
    room.a = scene.roomSize * 0.5;
    room.half = scene.roomSize * 0.5;
    room.colour = scene.wallColour;
    room.colour2 = scene.floorColour;
    out.push_back(room);

    for (const SceneDescription::Furniture& f : scene.furniture) {
        const double yaw = f.yaw * kPi / 180.0;
        // The furniture's own horizontal axes in the room. Offsets of legs, backs and pillows are
        // laid along them, so they turn with the piece.
        const Vec3 u(std::cos(yaw), std::sin(yaw), 0), v(-std::sin(yaw), std::cos(yaw), 0);
        const Vec3 c(f.centre.x, f.centre.y, 0);
        const Vec3 up(0, 0, 1);
        auto part = [&](const Vec3& centre, const Vec3& half, const Vec3& colour) {
            out.push_back(Primitive::box(centre, half, yaw, colour));
        };
        if (f.type == "cylinder") {
            out.push_back(Primitive::cylinder(c, f.radius, f.size.z, f.colour));
        } else if (f.type == "floorlamp") {
            // A heavy round foot, a thin pole and a shade (`radius`, 0.3 m
            // high) whose top is the lamp's height.
            const double shade = std::min(0.3, f.size.z / 3), foot = 0.03;
            // Cylinders are placed by their base, boxes by their centre. For a lamp 1.8 m high,
            // the foot fills 0 to 0.03, the pole 0.03 to 1.5 and the shade 1.5 to 1.8. Below 0.9 m
            // the shade shrinks to a third of the height.
            out.push_back(Primitive::cylinder(c, std::min(0.14, f.radius), foot, f.colour * 0.6));
            out.push_back(Primitive::cylinder(c + up * foot, 0.015, f.size.z - shade - foot, f.colour * 0.6));
            out.push_back(Primitive::cylinder(c + up * (f.size.z - shade), f.radius, shade, f.colour));
        } else if (f.type == "table") {
            const double top = 0.03;
            // The centre lies half a thickness below the given height, so the upper face ends
            // exactly at it and the legs reach the underside.
            part(c + up * (f.size.z - top / 2), Vec3(f.size.x / 2, f.size.y / 2, top / 2), f.colour);
            const double legH = f.size.z - top;
            // The four sign pairs give the four corners. Leg centres are 0.06 m inside the edge
            // and legs are 0.05 m wide, which leaves 0.035 m between leg and edge.
            for (double sx : {-1.0, 1.0})
                for (double sy : {-1.0, 1.0})
                    part(c + u * (sx * (f.size.x / 2 - 0.06)) + v * (sy * (f.size.y / 2 - 0.06)) + up * (legH / 2),
                         Vec3(0.025, 0.025, legH / 2), f.colour * 0.8);
        } else if (f.type == "chair") {
            const double seat = 0.04;
            part(c + up * (f.seatHeight - seat / 2), Vec3(f.size.x / 2, f.size.y / 2, seat / 2), f.colour);
            // The back rises from the seat to the full height: 0.9 m with a seat at 0.45 m gives
            // 0.45 m. The lower bound keeps a thin back when the seat is as high as the chair.
            const double backH = std::max(0.05, f.size.z - f.seatHeight);
            // The back stands on the -u side, so the chair faces along its yaw. Its outer face is
            // flush with the seat's rear edge.
            part(c - u * (f.size.x / 2 - 0.02) + up * (f.seatHeight + backH / 2), Vec3(0.02, f.size.y / 2, backH / 2),
                 f.colour * 0.9);
            const double legH = f.seatHeight - seat;
            for (double sx : {-1.0, 1.0})
                for (double sy : {-1.0, 1.0})
                    part(c + u * (sx * (f.size.x / 2 - 0.03)) + v * (sy * (f.size.y / 2 - 0.03)) + up * (legH / 2),
                         Vec3(0.02, 0.02, legH / 2), f.colour * 0.7);
        } else if (f.type == "bed") {
            // The mattress never takes more than half of the height: a 0.5 m bed has 0.2 m of
            // mattress on a 0.3 m frame, a 0.3 m bed has 0.15 m of each.
            const double mattress = std::min(0.2, f.size.z / 2);
            const double frame = f.size.z - mattress;
            part(c + up * (frame / 2), Vec3(f.size.x / 2, f.size.y / 2, frame / 2), f.colour);
            part(c + up * (frame + mattress / 2), Vec3(f.size.x / 2 - 0.02, f.size.y / 2 - 0.02, mattress / 2),
                 Vec3(225, 225, 215));
            // The pillow rests on the mattress at the +u end, which makes that end the head of the
            // bed. It rises 0.1 m above the stated height.
            part(c + u * (f.size.x / 2 - 0.25) + up * (f.size.z + 0.05), Vec3(0.18, f.size.y / 2 - 0.15, 0.05),
                 Vec3(245, 245, 240));
        } else {
            // Types not named above become a plain box standing on the floor.
            part(c + up * (f.size.z / 2), f.size * 0.5, f.colour);
        }
    }
    return out;
}

// The steps depend on each other: the ray tables and buffers come before the casts, and the casts
// and lights before lightBackground(). A camera index out of range throws from at().
SceneRenderer::SceneRenderer(const SceneDescription& scene, int cameraIndex)
    : m_scene(scene), m_camera(scene.cameras.at(size_t(cameraIndex))), m_cameraIndex(cameraIndex),
      m_w(m_camera.width), m_h(m_camera.height)
{
    const double yaw = m_camera.yaw * kPi / 180.0, tilt = m_camera.tilt * kPi / 180.0;
    // Positive tilt looks down. With yaw and tilt 0 the camera looks along +x, its right is -y and
    // its down is -z, which matches image columns and rows.
    m_forward = Vec3(std::cos(yaw) * std::cos(tilt), std::sin(yaw) * std::cos(tilt), -std::sin(tilt));
    m_right = m_forward.cross(Vec3(0, 0, 1)).normalized();
    m_down = m_forward.cross(m_right);

    const size_t n = size_t(m_w) * size_t(m_h);
    m_dirs.resize(n);
    m_zScale.resize(n);
    for (int y = 0; y < m_h; ++y)
        for (int x = 0; x < m_w; ++x) {
            // The ray through the pixel, taken at depth 1, is stored as a unit vector together
            // with the factor from ray length to depth. With a focal length of 400, a pixel 300
            // columns off the centre gives (0.75, 0, 1) of length 1.25 and factor 0.8: a hit 5 m
            // along the ray has depth 4 m.
            const Vec3 c((x - m_camera.cx) / m_camera.fx, (y - m_camera.cy) / m_camera.fy, 1.0);
            const double len = c.norm();
            const size_t i = size_t(y) * size_t(m_w) + size_t(x);
            m_dirs[i] = (m_right * c.x + m_down * c.y + m_forward * c.z) / len;
            m_zScale[i] = float(1.0 / len);
        }

    m_static = roomPrimitives(scene);
    // Light 0 is the main light and lamp k is light k + 1. setLights() relies on this order.
    m_lights.push_back(scene.lightPosition);
    for (const SceneDescription::Lamp& lamp : scene.lighting.lamps)
        m_lights.push_back(lamp.position);
    m_levels.assign(m_lights.size(), 0.0f);
    m_camView.origin = m_camera.position;
    // The projector looks the same way as the camera, shifted to its right, so both views share
    // m_dirs and m_zScale.
    m_projView.origin = m_camera.position + m_right * scene.sensor.baseline;
    m_camView.z.assign(n, kFar);
    m_projView.z.assign(n, kFar);
    m_colour.assign(n * 3, 0);
    m_owner.assign(n, 0);
    m_grazing.assign(n, 0);
    m_absorb.assign(n, 0);
    m_bgAlbedo.assign(n * 3, 0.0f);
    m_bgNormal.assign(n * 3, 0.0f);
    // This cast also fills owner, grazing, absorption, albedo and normal for the camera. The
    // copies below must be taken after it, since render() goes back to them for each frame.
    castInto(m_static, m_camView, Cast::Background);
    castInto(m_static, m_projView, Cast::DepthOnly);
    m_bgCamera = m_camView;
    m_bgProjector = m_projView;
    m_bgOwner = m_owner;
    m_bgGrazing = m_grazing;
    m_bgAbsorb = m_absorb;
    lightBackground();
    // Only lightBackground() needs the normals. Swapping with an empty vector gives the memory
    // back, which clear() need not do.
    std::vector<float>().swap(m_bgNormal);
}

void SceneRenderer::lightBackground()
{
    // Per pixel and light: how much of the light reaches the surface seen
    // (diffuse factor, 0 in the furniture's shadows).
    const size_t lights = m_lights.size();
    // Laid out by pixel, then by light: the factor of light l at pixel i is at i * lights + l.
    m_bgLight.assign(size_t(m_w) * size_t(m_h) * lights, 0.0f);
    for (size_t i = 0; i < size_t(m_w) * size_t(m_h); ++i) {
        const float z = m_bgCamera.z[i];
        if (!std::isfinite(z))
            continue;
        // Dividing the depth by m_zScale gives the length along the ray again, and so the point in
        // the room.
        const Vec3 hit = m_camView.origin + m_dirs[i] * (double(z) / m_zScale[i]);
        const Vec3 n(m_bgNormal[3 * i], m_bgNormal[3 * i + 1], m_bgNormal[3 * i + 2]);
        // Computed whether a lamp is on or off, because the levels change with time and are
        // applied later. The shadow ray starts 1 mm off the surface, so that the surface does not
        // shade itself.
        for (size_t l = 0; l < lights; ++l) {
            const Vec3 toLight = (m_lights[l] - hit).normalized();
            const double diffuse = n.dot(toLight);
            if (diffuse <= 0)
                continue;
            // The room box itself (first shape) casts no shadow inside.
            if (m_scene.lighting.shadows && shadowed(hit + n * 1e-3, m_lights[l], m_static, 1))
                continue;
            m_bgLight[i * lights + l] = float(diffuse);
        }
    }
}

// True as soon as one shape, from index first onwards, lies between the point and the light. The
// two must not coincide, as the distance is a divisor.
bool SceneRenderer::shadowed(const Vec3& point, const Vec3& light, const std::vector<Primitive>& shapes,
                             size_t first) const
{
    const Vec3 d = light - point;
    const double distance = d.norm();
    const Vec3 dir = d / distance;
    for (size_t k = first; k < shapes.size(); ++k) {
        double t;
        Vec3 n;
        // The direction has unit length, so t compares directly with the distance to the light,
        // and a shape behind the light casts no shadow.
        if (shapes[k].intersect(point, dir, 1e-4, t, n) && t < distance)
            return true;
    }
    return false;
}

// Has to run before castInto() draws moving shapes, which reads m_ambient and m_levels.
void SceneRenderer::setLights(double t)
{
    const SceneDescription::Lighting& lighting = m_scene.lighting;
    m_ambient = m_scene.ambientAt(t);
    m_levels[0] = float(lighting.main);
    for (size_t k = 0; k < lighting.lamps.size(); ++k) {
        const SceneDescription::Lamp& lamp = lighting.lamps[k];
        // A lamp lights from its on time up to but not including its off time: on at 2 s and off
        // at 5 s, it is lit at 2.0 and dark at 5.0.
        m_levels[k + 1] = t >= lamp.on && t < lamp.off ? float(lamp.intensity) : 0.0f;
    }
}

// Chance that a surface returns no depth, scaled to 0..255. Hair and darkness do not add up; the
// larger one counts. With a dark level of 60, a dark dropout of 0.8 and a luminance of 15, the
// chance is 0.8 * 0.75 = 0.6, stored as 153.
std::uint8_t SceneRenderer::absorption(const Vec3& albedo, bool hair) const
{
    const SceneDescription::Sensor& sensor = m_scene.sensor;
    double p = hair ? sensor.hairDropout : 0.0;
    const double luminance = 0.299 * albedo.x + 0.587 * albedo.y + 0.114 * albedo.z;
    if (sensor.darkLevel > 0 && luminance < sensor.darkLevel)
        p = std::max(p, sensor.darkDropout * (1.0 - luminance / sensor.darkLevel));
    return std::uint8_t(std::lround(std::clamp(p, 0.0, 1.0) * 255.0));
}

// Camera coordinates in metres: x to the right, y down, z forward. z is the depth and not the
// distance to the point.
Vec3 SceneRenderer::toCamera(const Vec3& room) const
{
    const Vec3 d = room - m_camera.position;
    return Vec3(d.dot(m_right), d.dot(m_down), d.dot(m_forward));
}

// Plane (a, b, c, d) with a x + b y + c z + d = 0 on the floor, for camera coordinates in
// millimetres. The subtraction leaves the pure direction of the room's vertical. d is the camera's
// height: 2000 for a camera 2 m up.
std::array<double, 4> SceneRenderer::floorPlaneCameraMm() const
{
    const Vec3 up = toCamera(m_camera.position + Vec3(0, 0, 1)) - toCamera(m_camera.position);
    const Vec3 floorPoint = toCamera(Vec3(0, 0, 0)) * 1000.0;
    return {up.x, up.y, up.z, -up.dot(floorPoint)};
}

// Undoes toCamera(): the axes are perpendicular unit vectors, so the same components rebuild the
// offset from the camera.
Vec3 SceneRenderer::toRoom(const Vec3& c) const
{
    return m_camera.position + m_right * c.x + m_down * c.y + m_forward * c.z;
}

// Returns false and leaves u and v alone for points at or behind the camera plane. True does not
// mean that the pixel lies inside the image.
bool SceneRenderer::project(const Vec3& room, double& u, double& v) const
{
    const Vec3 c = toCamera(room);
    if (c.z <= 1e-6)
        return false;
    toImage(c, u, v);
    return true;
}

void SceneRenderer::toImage(const Vec3& c, double& u, double& v) const
{
    pinholeCamera::project(m_camera.fx, m_camera.fy, m_camera.cx, m_camera.cy, c.x, c.y, c.z, u, v);
}

// Gives an inclusive pixel rectangle, clipped to the image, that holds the shape as seen from
// origin, which may be the camera or the projector. It is found from the corners of the bounding
// box, so it can be too large. False means the shape is off the image.
bool SceneRenderer::pixelRect(const Primitive& p, const Vec3& origin, int& x0, int& y0, int& x1, int& y1) const
{
    Vec3 lo, hi;
    p.bounds(lo, hi);
    double minU = 1e30, minV = 1e30, maxU = -1e30, maxV = -1e30;
    bool anyInFront = false;
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        const Vec3 d = corner - origin;
        const Vec3 c(d.dot(m_right), d.dot(m_down), d.dot(m_forward));
        // Corners less than 5 cm in front count as well, because their projection runs off towards
        // infinity. A shape wholly behind also ends here; its rays then miss, which costs time but
        // draws nothing.
        if (c.z <= 0.05) {
            // A corner behind the camera: the shape may cover any pixel.
            x0 = 0;
            y0 = 0;
            x1 = m_w - 1;
            y1 = m_h - 1;
            return true;
        }
        anyInFront = true;
        double u, v;
        toImage(c, u, v);
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    if (!anyInFront)
        return false;
    // One pixel of margin on each side covers rounding: 100.4 to 200.2 becomes 99 to 202. A shape
    // beyond the right edge of a 640 wide image, starting at 700, gives x0 = 699 and x1 = 639,
    // which is reported as empty.
    x0 = std::max(0, int(std::floor(minU)) - 1);
    y0 = std::max(0, int(std::floor(minV)) - 1);
    x1 = std::min(m_w - 1, int(std::ceil(maxU)) + 1);
    y1 = std::min(m_h - 1, int(std::ceil(maxV)) + 1);
    return x0 <= x1 && y0 <= y1;
}

namespace {

// Where a shape can appear on one image row: a rectangle, or for capsules and
// ellipsoids the row's stretch of their projected outline, widened by the
// largest perspective stretch of the image (so that nothing is missed).
struct Footprint
{
    enum Kind { Rect, Capsule, Disc } kind = Rect;
    double au = 0, av = 0, bu = 0, bv = 0; // projected ends (capsule) or centre (disc)
    double r = 0;                          // radius in pixels

    // Widens [lo, hi] by the x values of row y inside the footprint.
    static void linear(double a, double b, double l, double h, double& lo, double& hi)
    {
        // a x + b within [l, h].
        if (std::fabs(a) < 1e-12) {
            // Without a slope the condition does not depend on x: it holds for the whole row or
            // nowhere, and nowhere is written as lo > hi.
            if (b >= l && b <= h) {
                lo = -1e30;
                hi = 1e30;
            } else {
                lo = 1e30;
                hi = -1e30;
            }
            return;
        }
        // Overwrites lo and hi. A negative slope swaps the ends: -2 x + 10 within [0, 4] gives 5
        // and 3, so the interval becomes 3 to 5.
        double x1 = (l - b) / a, x2 = (h - b) / a;
        if (x1 > x2)
            std::swap(x1, x2);
        lo = x1;
        hi = x2;
    }

    // The outline of a capsule is a disc at each end plus the strip between them. The result is
    // the interval spanning the parts that meet the row; false means that the row misses them all.
    bool row(double y, double& lo, double& hi) const
    {
        lo = 1e30;
        hi = -1e30;
        auto disc = [&](double u, double v) {
            const double dy = y - v;
            if (std::fabs(dy) <= r) {
                // Half the chord at this height: radius 5 and a row 3 off the centre give 4, so a
                // disc at column 20 covers 16 to 24.
                const double h = std::sqrt(r * r - dy * dy);
                lo = std::min(lo, u - h);
                hi = std::max(hi, u + h);
            }
        };
        disc(au, av);
        if (kind == Disc)
            return lo <= hi;
        disc(bu, bv);
        const double du = bu - au, dv = bv - av;
        const double len2 = du * du + dv * dv;
        // When both ends fall on one point the strip has no direction, and the discs alone cover
        // the shape.
        if (len2 > 1e-12) {
            const double len = std::sqrt(len2);
            double l1, h1, l2, h2;
            // Distance from the axis, then position along it.
            linear(-dv / len, (dv * au + du * (y - av)) / len, -r, r, l1, h1);
            // Left unnormalised, so the position along the axis runs from 0 to the squared length.
            // The strip is where this interval and the one above overlap.
            linear(du, dv * (y - av) - du * au, 0, len2, l2, h2);
            const double l = std::max(l1, l2), h = std::min(h1, h2);
            if (l <= h) {
                lo = std::min(lo, l);
                hi = std::max(hi, h);
            }
        }
        return lo <= hi;
    }
};

} // namespace

// Narrows each shape to a rectangle and then to a stretch per row, and intersects only those
// pixels. The narrowing just saves time, so it must never cut off a pixel that the shape covers.
// The view has to hold kFar or a background depth beforehand. DepthOnly changes nothing but
// view.z; the other modes also write the camera's per-pixel buffers, so they belong with
// m_camView.
void SceneRenderer::castInto(const std::vector<Primitive>& shapes, View& view, Cast mode)
{
    const double grazing = m_scene.sensor.grazingCos;
    // Largest widening of a sphere's outline by perspective in this image.
    const double ex = std::max(m_camera.cx, m_w - m_camera.cx) / m_camera.fx;
    // ex and ey are the tangents towards the image border farthest from the principal point. With
    // 0.8 and 0.6 the stretch is 1 + 0.64 + 0.36 = 2.
    const double ey = std::max(m_camera.cy, m_h - m_camera.cy) / m_camera.fy;
    const double stretch = 1.0 + ex * ex + ey * ey;
    const double f = std::max(m_camera.fx, m_camera.fy);
    for (const Primitive& p : shapes) {
        int x0, y0, x1, y1;
        if (!pixelRect(p, view.origin, x0, y0, x1, y1))
            continue;
        Footprint fp;
        if ((p.type == Primitive::Capsule || p.type == Primitive::Ellipsoid)) {
            // An ellipsoid is covered by the sphere of its largest half axis, whichever way it is
            // turned.
            const double radius = p.type == Primitive::Capsule ? p.radius
                                                               : std::max(p.half.x, std::max(p.half.y, p.half.z));
            const Vec3 a = p.a - view.origin;
            const Vec3 b = (p.type == Primitive::Capsule ? p.b : p.a) - view.origin;
            const Vec3 ca(a.dot(m_right), a.dot(m_down), a.dot(m_forward));
            const Vec3 cb(b.dot(m_right), b.dot(m_down), b.dot(m_forward));
            const double zmin = std::min(ca.z, cb.z) - radius;
            // Only a shape entirely more than 5 cm in front gets the tighter outline; otherwise
            // the whole rectangle is tried.
            if (zmin > 0.05) {
                fp.kind = p.type == Primitive::Capsule ? Footprint::Capsule : Footprint::Disc;
                toImage(ca, fp.au, fp.av);
                toImage(cb, fp.bu, fp.bv);
                // Uses the shape's nearest depth and the larger focal length, so the radius errs
                // on the large side. Focal length 400, stretch 2, radius 0.1 m and nearest depth 2
                // m give 40 + 2 = 42 pixels.
                fp.r = stretch * f * radius / zmin + 2.0;
            }
        }
        for (int y = y0; y <= y1; ++y) {
            int xa = x0, xb = x1;
            if (fp.kind != Footprint::Rect) {
                double lo, hi;
                if (!fp.row(y, lo, hi))
                    continue;
                xa = std::max(x0, int(std::floor(lo)) - 1);
                xb = std::min(x1, int(std::ceil(hi)) + 1);
            }
            size_t i = size_t(y) * size_t(m_w) + size_t(xa);
            for (int x = xa; x <= xb; ++x, ++i) {
                double t;
                Vec3 n;
                if (!p.intersect(view.origin, m_dirs[i], 1e-4, t, n))
                    continue;
                // Depths are compared, not ray lengths, so the values fit the background view and
                // the sensor model. At equal depth the shape drawn first stays.
                const float z = float(t) * m_zScale[i];
                if (!(z < view.z[i]))
                    continue;
                view.z[i] = z;
                if (mode == Cast::DepthOnly)
                    continue;
                const Vec3& d = m_dirs[i];
                // Turns the normal towards the viewer, so that lighting works on whichever side of
                // a surface is seen.
                if (n.dot(d) > 0)
                    n = -n;
                const Vec3 hit = view.origin + d * t;
                bool hair = false;
                const Vec3 albedo = p.colourAt(hit, n, &hair);
                m_owner[i] = p.owner;
                m_absorb[i] = absorption(albedo, hair);
                if (mode == Cast::Background) {
                    for (int c = 0; c < 3; ++c) {
                        m_bgAlbedo[3 * i + size_t(c)] = float(c == 0 ? albedo.x : c == 1 ? albedo.y : albedo.z);
                        m_bgNormal[3 * i + size_t(c)] = float(c == 0 ? n.x : c == 1 ? n.y : n.z);
                    }
                } else {
                    // People are lit by every light, without shadows.
                    double k = m_ambient;
                    for (size_t l = 0; l < m_lights.size(); ++l)
                        if (m_levels[l] > 0)
                            k += m_levels[l] * std::max(0.0, n.dot((m_lights[l] - hit).normalized()));
                    const Vec3 c = albedo * k;
                    // Colours are held as red, green, blue and written as blue, green, red, the
                    // order OpenCV uses. Clamping makes strong light saturate instead of wrapping
                    // round.
                    m_colour[i * 3 + 0] = std::uint8_t(std::clamp(c.z, 0.0, 255.0));
                    m_colour[i * 3 + 1] = std::uint8_t(std::clamp(c.y, 0.0, 255.0));
                    m_colour[i * 3 + 2] = std::uint8_t(std::clamp(c.x, 0.0, 255.0));
                }
                // The product is the cosine between ray and normal. Under a limit of 0.1, surfaces
                // seen more than about 84 degrees off their normal are marked, and render() gives
                // them no depth.
                m_grazing[i] = std::fabs(n.dot(d)) < grazing ? 1 : 0;
            }
        }
    }
}

// Draws the shapes alone into a scratch view and measures the area covered. Between calls the
// scratch depth is kFar throughout, which is why it is filled only once.
SceneRenderer::Silhouette SceneRenderer::unoccluded(const std::vector<Primitive>& shapes)
{
    const size_t n = size_t(m_w) * size_t(m_h);
    if (m_scratch.z.size() != n) {
        m_scratch.origin = m_camera.position;
        m_scratch.z.assign(n, kFar);
    }
    // castInto() stays within the same rectangles, so their union holds each pixel it can touch.
    // Only that area is scanned and reset. With no shape in the image the ranges stay inverted and
    // the loops do not run.
    int rx0 = m_w, ry0 = m_h, rx1 = -1, ry1 = -1;
    for (const Primitive& p : shapes) {
        int x0, y0, x1, y1;
        if (!pixelRect(p, m_scratch.origin, x0, y0, x1, y1))
            continue;
        rx0 = std::min(rx0, x0);
        ry0 = std::min(ry0, y0);
        rx1 = std::max(rx1, x1);
        ry1 = std::max(ry1, y1);
    }
    castInto(shapes, m_scratch, Cast::DepthOnly);
    Silhouette out;
    int bx0 = m_w, by0 = m_h, bx1 = -1, by1 = -1;
    for (int y = ry0; y <= ry1; ++y)
        for (int x = rx0; x <= rx1; ++x) {
            float& z = m_scratch.z[size_t(y) * size_t(m_w) + size_t(x)];
            if (!std::isfinite(z))
                continue;
            // Put back at once, or the next person's silhouette would include this one.
            z = kFar;
            ++out.pixels;
            bx0 = std::min(bx0, x);
            by0 = std::min(by0, y);
            bx1 = std::max(bx1, x);
            by1 = std::max(by1, y);
        }
    if (out.pixels > 0) {
        out.x = bx0;
        out.y = by0;
        out.width = bx1 - bx0 + 1;
        out.height = by1 - by0 + 1;
    }
    return out;
}

// The lights are set before the cast, and the background is restored before people are drawn,
// which removes those of the previous frame. The output depends on the shapes and the frame index,
// not on which frames were rendered earlier.
void SceneRenderer::render(const std::vector<Primitive>& moving, int frameIndex, Frame& out)
{
    setLights(frameIndex / m_scene.fps);
    m_camView.z = m_bgCamera.z;
    m_projView.z = m_bgProjector.z;
    m_owner = m_bgOwner;
    m_grazing = m_bgGrazing;
    m_absorb = m_bgAbsorb;
    castInto(moving, m_camView, Cast::Moving);
    // The projector view is used only for the sensor's shadow test, so an ideal sensor does
    // without it.
    if (m_scene.sensor.enabled)
        castInto(moving, m_projView, Cast::DepthOnly);

    out.depth.create(m_h, m_w, CV_16UC1);
    out.colour.create(m_h, m_w, CV_8UC3);
    out.ideal.create(m_h, m_w, CV_32FC1);
    out.owner.create(m_h, m_w, CV_8UC1);
    out.measured.create(m_h, m_w, CV_8UC1);
    out.castShadow.create(m_h, m_w, CV_8UC1);
    // A single copy needs the owner image to be one continuous block, as create() allocates it.
    std::memcpy(out.owner.data, m_owner.data(), m_owner.size());

    // Shadows of the moving shapes on the room: the cone that a bounding
    // sphere casts from a light holds the shadow; a person's cone first,
    // then the cones of the person's shapes, then the shapes themselves.
    const size_t lights = m_lights.size();
    struct Cone
    {
        Vec3 axis;               // unit direction from the light to the sphere's centre
        double nearest2 = 0;     // squared distance from the light to the sphere's near side
        double cos2 = 0;         // squared cosine of the cone's half angle
        bool everywhere = false; // the light lies inside the sphere

        // The sphere goes round the box's centre through its corners. At distance 5 with radius 3,
        // nearest2 is 4 and cos2 is 1 - 9/25 = 0.64. The cone only sorts out points that cannot be
        // in shadow; the exact test follows.
        Cone(const Vec3& light, const Vec3& lo, const Vec3& hi)
        {
            const Vec3 d = (lo + hi) * 0.5 - light;
            const double radius = (hi - lo).norm() * 0.5, distance = d.norm();
            everywhere = distance <= radius;
            if (!everywhere) {
                axis = d / distance;
                nearest2 = (distance - radius) * (distance - radius);
                cos2 = 1.0 - (radius * radius) / (distance * distance);
            }
        }
        // d: from the light to the point, d2 its squared length.
        bool holds(const Vec3& d, double d2) const
        {
            if (everywhere)
                return true;
            // Comparing squares avoids a root per pixel. The sign has to be tested separately,
            // since squaring would let the opposite cone behind the light pass too.
            const double along = d.dot(axis);
            return d2 > nearest2 && along > 0 && along * along >= cos2 * d2;
        }
    };
    // One person under one light. The numbers beside the cones are indices into moving.
    struct Caster
    {
        size_t light = 0;
        Cone cone;
        std::vector<std::pair<Cone, size_t>> shapes;
    };
    std::vector<Caster> casters;
    if (m_scene.lighting.shadows)
        for (size_t k = 0; k < moving.size();) {
            // The inner loop moves k past a run of shapes with one owner and takes at least the
            // first, so the outer loop needs no step of its own. An owner split into several runs
            // would only give more casters.
            const size_t first = k;
            Vec3 lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
            std::vector<std::pair<Vec3, Vec3>> bounds;
            for (; k < moving.size() && moving[k].owner == moving[first].owner; ++k) {
                Vec3 a, b;
                moving[k].bounds(a, b);
                bounds.emplace_back(a, b);
                lo = Vec3(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
                hi = Vec3(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
            }
            for (size_t l = 0; l < lights; ++l) {
                if (m_levels[l] <= 0)
                    continue;
                Caster c{l, Cone(m_lights[l], lo, hi), {}};
                for (size_t s = 0; s < bounds.size(); ++s)
                    c.shapes.emplace_back(Cone(m_lights[l], bounds[s].first, bounds[s].second), first + s);
                casters.push_back(std::move(c));
            }
        }
    // The cones look from the light to the point, while the ray runs back from the point to the
    // light; hence the negative factor. A hit beyond the light does not count.
    auto inShadow = [&](const Vec3& point, size_t light) {
        const Vec3 d = point - m_lights[light];
        const double d2 = d.dot(d);
        for (const Caster& c : casters) {
            if (c.light != light || !c.cone.holds(d, d2))
                continue;
            const double length = std::sqrt(d2);
            const Vec3 dir = d * (-1.0 / length);
            for (const auto& shape : c.shapes) {
                double t;
                Vec3 n;
                if (shape.first.holds(d, d2) && moving[shape.second].intersect(point, dir, 1e-4, t, n) && t < length)
                    return true;
            }
        }
        return false;
    };

    const SceneDescription::Sensor& sensor = m_scene.sensor;
    // Seeded from scene, camera and frame, so a frame has the same noise whether it is rendered
    // alone or within a sequence, and cameras differ from each other.
    SceneRandom rng(SceneRandom::mix(SceneRandom::mix(m_scene.seed, std::uint64_t(m_cameraIndex) + 1),
                                     std::uint64_t(frameIndex)));
    // Focal length times baseline: depth is fb / disparity. With 400 pixels and 0.075 m it is 30,
    // so a point at 3 m has a disparity of 10 pixels.
    const float fb = float(m_camera.fx * sensor.baseline);
    const float minR = float(sensor.minRange), maxR = float(sensor.maxRange);
    const float edge = float(1.0 - sensor.edgeStep);
    const double pEdge = sensor.edgeDropout, pFlying = sensor.flyingPixels;
    // The chance on a 16-bit scale: 0.25 becomes 16384. A chance of 1 gives 65536, above any
    // 16-bit draw, so each reading is dropped.
    const std::uint64_t dropThreshold = std::uint64_t(std::llround(sensor.dropout * 65536.0));
    const float sigma = float(sensor.disparityNoise), step = float(sensor.disparityStep);
    const float invStep = step > 0 ? 1.0f / step : 0.0f;
    const int colourAmp = int(std::lround(sensor.colourNoise));
    const std::vector<float>& zb = m_camView.z;

    for (int y = 0; y < m_h; ++y) {
        std::uint16_t* drow = out.depth.ptr<std::uint16_t>(y);
        float* irow = out.ideal.ptr<float>(y);
        std::uint8_t* crow = out.colour.ptr<std::uint8_t>(y);
        std::uint8_t* mrow = out.measured.ptr<std::uint8_t>(y);
        std::uint8_t* srow = out.castShadow.ptr<std::uint8_t>(y);
        for (int x = 0; x < m_w; ++x) {
            srow[x] = 0;
            const size_t i = size_t(y) * size_t(m_w) + size_t(x);
            const float z = zb[i];
            // The exact depth in metres before any sensor effect, with 0 where nothing was hit.
            irow[x] = std::isfinite(z) ? z : 0.0f;
            // Pixels of people were already coloured in castInto(); only the room is lit here,
            // because its light factors are stored per pixel.
            if (m_owner[i] == 0 && std::isfinite(z)) {
                // The room under the frame's lights, less what people shadow.
                double k = m_ambient;
                for (size_t l = 0; l < lights; ++l) {
                    const float lit = m_bgLight[i * lights + l];
                    if (lit <= 0 || m_levels[l] <= 0)
                        continue;
                    if (!casters.empty()
                        && inShadow(m_camView.origin + m_dirs[i] * (double(z) / m_zScale[i]), l)) {
                        // One blocked light is enough to mark the pixel, while the other lights
                        // still brighten it.
                        srow[x] = 1;
                        continue;
                    }
                    k += double(m_levels[l]) * lit;
                }
                for (int c = 0; c < 3; ++c)
                    crow[3 * x + c] = std::uint8_t(std::clamp(m_bgAlbedo[3 * i + size_t(2 - c)] * k, 0.0, 255.0));
            } else {
                std::memcpy(crow + 3 * x, &m_colour[3 * i], 3);
            }
            // An ideal sensor only rounds to millimetres, so 2.3456 m becomes 2346, capped at
            // 65535. It draws no random numbers and adds no colour noise.
            if (!sensor.enabled) {
                drow[x] = std::isfinite(z) ? std::uint16_t(int(std::min(65535.0f, z * 1000.0f + 0.5f))) : 0;
                mrow[x] = drow[x] > 0 ? m_owner[i] : 0;
                continue;
            }
            // One draw gives the colour noise (three 16-bit parts) and the
            // dropout test (the fourth).
            const std::uint64_t r = rng.next();
            if (colourAmp > 0) {
                const std::uint64_t span = std::uint64_t(2 * colourAmp + 1);
                for (int c = 0; c < 3; ++c) {
                    // Scales 16 bits to a whole number without division: an amplitude of 2 gives a
                    // span of 5, values 0 to 4, and noise from -2 to 2.
                    const int noise = int((((r >> (16 * c)) & 0xFFFF) * span) >> 16) - colourAmp;
                    crow[3 * x + c] = std::uint8_t(std::clamp(int(crow[3 * x + c]) + noise, 0, 255));
                }
            }
            std::uint16_t value = 0;
            bool valid = std::isfinite(z) && z >= minR && z <= maxR && !m_grazing[i];
            // Disparity of the point; the projector sees it that many columns to the left.
            const float disparity0 = valid ? fb / z : 0.0f;
            if (valid) {
                // Projector shadow: the projector ray towards this point meets
                // something nearer first.
                const float column = float(x) - disparity0 + 0.5f;
                // Points outside the projector's image get no reading: at disparity 10, column 5
                // falls at -4.5, so a strip on the left stays empty. The tolerance of 1.5 % plus 1
                // cm keeps a surface from hiding itself: at 3 m, only something nearer than 2.945
                // m blocks.
                if (column < 0.0f || column >= float(m_w))
                    valid = false;
                else if (m_projView.z[size_t(y) * size_t(m_w) + size_t(column)] < z * 0.985f - 0.01f)
                    valid = false;
            }
            float zMeasured = z;
            bool flying = false;
            if (valid && (pEdge > 0 || pFlying > 0)) {
                // At the image border the pixel's own depth stands in for the neighbour, so the
                // border does not count as an edge.
                const float zl = x > 0 ? zb[i - 1] : z;
                const float zr = x + 1 < m_w ? zb[i + 1] : z;
                const float zu = y > 0 ? zb[i - size_t(m_w)] : z;
                const float zd = y + 1 < m_h ? zb[i + size_t(m_w)] : z;
                const float nearest = std::min(std::min(zl, zr), std::min(zu, zd));
                // Only a nearer neighbour counts, so readings are lost on the far side of an edge.
                // With an edge step of 0.1, a pixel at 3 m needs a neighbour nearer than 2.7 m.
                if (pEdge > 0 && nearest < z * edge && rng.uniform() < pEdge)
                    valid = false;
                if (valid && pFlying > 0) {
                    // A depth step on either side: the sensor may mix both sides.
                    float other = z, gap = 0;
                    for (const float zn : {zl, zr, zu, zd})
                        if (std::isfinite(zn) && std::fabs(zn - z) > gap) {
                            gap = std::fabs(zn - z);
                            other = zn;
                        }
                    if (gap > float(sensor.edgeStep) * std::min(z, other) && rng.uniform() < pFlying) {
                        // Lands between 15 % and 85 % of the way to the neighbour with the largest
                        // step: from 2 m towards 3 m, a draw of 0.5 gives 2.5 m, where there is no
                        // surface.
                        zMeasured = z + (other - z) * float(0.15 + 0.7 * rng.uniform());
                        flying = true;
                    }
                }
            }
            // A stored 153 drops about 60 % of such pixels, and 255 drops them all because the
            // draw stays below 1.
            if (valid && m_absorb[i] > 0 && rng.uniform() * 255.0 < m_absorb[i])
                valid = false;
            if (valid && (r >> 48) < dropThreshold)
                valid = false;
            if (valid) {
                // The noise is added to the disparity, so the depth error grows with the square of
                // the distance. With fb = 30, losing 0.1 pixel moves 3 m by about 3 cm and 6 m by
                // about 12 cm.
                float disparity = fb / zMeasured + sigma * rng.gaussian();
                // Rounds to the nearest step: with a step of 0.125, 10.07 becomes 10.125. Far
                // surfaces thus fall into visible depth layers.
                if (step > 0)
                    disparity = float(int(disparity * invStep + 0.5f)) * step; // disparity > 0 here
                // Noise or rounding can bring the disparity down to 0, which has no depth; the
                // pixel then stays 0.
                if (disparity > 0) {
                    const float mm = fb / disparity * 1000.0f + 0.5f;
                    value = mm >= 65535.0f ? std::uint16_t(65535) : std::uint16_t(int(mm));
                }
            }
            drow[x] = value;
            // A mixed depth keeps its value in the depth image but belongs to nobody, so the
            // labels and measured pixel counts leave it out.
            mrow[x] = value > 0 && !flying ? m_owner[i] : 0;
        }
    }
}
