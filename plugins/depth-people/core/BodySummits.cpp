/*
 * Finds the tops of bodies in one segmented depth object, such as several heads in a group that
 * was segmented as one. Pixels are turned into camera space points and measured along axes derived
 * from the floor plane, which gives a height map seen from above. findSummits floods that map from
 * the highest cell down, records a summit where two bodies meet, and then sifts the summits by
 * rise, surroundings and height. The other public functions answer simpler questions about the
 * highest point with the same axes. Nothing is kept between calls, and a plane that cannot be used
 * is handled in each function.
 */
#include "BodySummits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

namespace bodySummits {

namespace {

// Grids wider than this many cells either way are refused: no object of a
// room spans 40 m.
const int kMaxCells = 400;

// Gives the position along an axis only; a height above the floor also needs FloorAxes::offset
// added.
double dot(const double a[3], double x, double y, double z)
{
    return a[0] * x + a[1] * y + a[2] * z;
}

// The pixel in camera space, millimetres.
Geometry::Pos3D cameraPoint(const CalibrationParameter& cal, const DepthPix& p)
{
    // Pinhole back-projection: with cx = 320 and fx = 525, column 425 at depth 3000 lies at x =
    // 105 * 3000 / 525 = 600 mm. The callers make sure that fx and fy are above zero.
    Geometry::Pos3D q;
    q.z = float(p.depth);
    q.x = float((double(p.x) - cal.cx) * p.depth / cal.fx);
    q.y = float((double(p.y) - cal.cy) * p.depth / cal.fy);
    return q;
}

struct Cell
{
    // Height and position belong to the cell's highest point and mean nothing while points is 0.
    float height = 0;
    int points = 0;
    Pos pos{-1, -1};
    Geometry::Pos3D pos3D;
};

// Follows the parents to the cell that is its own parent, shortening the path on the way. The
// start must be a cell already taken: a parent of -1 would be used as an index.
int findRoot(std::vector<int>& parent, int i)
{
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

} // namespace

// Four coefficients and a normal of non-zero length are needed, since floorAxes divides by that
// length.
bool isUsablePlane(const std::vector<double>& floor)
{
    return floor.size() >= 4 && floor[0] * floor[0] + floor[1] * floor[1] + floor[2] * floor[2] > 0;
}

// Builds three perpendicular unit axes, one up from the floor and two lying in it. On false, out
// is left untouched.
bool floorAxes(const std::vector<double>& floor, FloorAxes& out)
{
    if (!isUsablePlane(floor))
        return false;
    // Dividing the normal and the offset by the same length turns plane values into distances: (0,
    // -2, 0, 5000) becomes up (0, -1, 0) with offset 2500.
    const double n = std::sqrt(floor[0] * floor[0] + floor[1] * floor[1] + floor[2] * floor[2]);
    // The camera, at the origin, is above the floor.
    const double sign = floor[3] < 0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
        out.up[i] = sign * floor[std::size_t(i)] / n;
    out.offset = sign * floor[3] / n;
    // The optical axis without its part along the normal; a camera looking
    // straight down takes its image's vertical instead.
    double a[3] = {-out.up[0] * out.up[2], -out.up[1] * out.up[2], 1.0 - out.up[2] * out.up[2]};
    double length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    // When the optical axis is almost parallel to the normal, next to nothing remains after the
    // subtraction, and dividing by that length would give a meaningless direction.
    if (!(length > 1e-6)) {
        a[0] = -out.up[0] * out.up[1];
        a[1] = 1.0 - out.up[1] * out.up[1];
        a[2] = -out.up[2] * out.up[1];
        length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    }
    for (int i = 0; i < 3; ++i)
        out.along[i] = a[i] / length;
    // The cross product of up and along; both are perpendicular unit vectors, so it needs no
    // scaling.
    out.across[0] = out.up[1] * out.along[2] - out.up[2] * out.along[1];
    out.across[1] = out.up[2] * out.along[0] - out.up[0] * out.along[2];
    out.across[2] = out.up[0] * out.along[1] - out.up[1] * out.along[0];
    return true;
}

// Pixels without a depth are skipped, and of equally high points the first wins. When it returns
// false, top and height keep what the caller put in them.
bool highestPoint(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  Geometry::Pos3D& top, double& height)
{
    FloorAxes axes;
    if (!floorAxes(floor, axes) || !(cal.fx > 0) || !(cal.fy > 0))
        return false;
    bool any = false;
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        const Geometry::Pos3D q = cameraPoint(cal, p);
        const double h = dot(axes.up, q.x, q.y, q.z) + axes.offset;
        if (!any || h > height) {
            height = h;
            top = q;
            any = true;
        }
    }
    return any;
}

// A result of 0 also stands for an unusable plane or calibration and for an object without
// measured pixels.
double highestAboveFloor(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj)
{
    Geometry::Pos3D top;
    double height = 0;
    return highestPoint(cal, floor, obj, top, height) ? height : 0;
}

// Looks for one measured point at least kBodyBelow lower than top and within kColumnRadius of it
// on the floor. Without a usable plane or calibration it answers true, so that no summit is
// rejected for lack of data.
bool hasBodyBelow(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  const Geometry::Pos3D& top)
{
    FloorAxes axes;
    if (!floorAxes(floor, axes) || !(cal.fx > 0) || !(cal.fy > 0))
        return true;
    // The offset is left out on both sides of the comparison below, where it would cancel.
    const double topHeight = dot(axes.up, top.x, top.y, top.z);
    const double topAcross = dot(axes.across, top.x, top.y, top.z), topAlong = dot(axes.along, top.x, top.y, top.z);
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        const Geometry::Pos3D q = cameraPoint(cal, p);
        if (dot(axes.up, q.x, q.y, q.z) <= topHeight - kBodyBelow &&
            std::hypot(dot(axes.across, q.x, q.y, q.z) - topAcross, dot(axes.along, q.x, q.y, q.z) - topAlong) <=
                kColumnRadius)
            return true;
    }
    return false;
}

void findSummits(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                 std::vector<Summit>& summits)
{
    summits.clear();
    FloorAxes axes;
    if (!floorAxes(floor, axes) || obj.pixels.empty() || !(cal.fx > 0) || !(cal.fy > 0))
        return;

    // Each point's cell on the floor and its height.
    struct Point
    {
        int a, b;
        float height;
        Pos pos;
        Geometry::Pos3D pos3D;
    };
    std::vector<Point> points;
    points.reserve(obj.pixels.size());
    int aMin = 0, aMax = 0, bMin = 0, bMax = 0;
    for (const DepthPix& p : obj.pixels) {
        if (p.depth <= 0)
            continue;
        const Geometry::Pos3D q = cameraPoint(cal, p);
        // Rounding down matters for negative coordinates: half a cell left of the origin is cell
        // -1, while a plain cast would put it in cell 0 and make that cell twice as wide.
        const int a = int(std::floor(dot(axes.across, q.x, q.y, q.z) / kCell));
        const int b = int(std::floor(dot(axes.along, q.x, q.y, q.z) / kCell));
        // The bounds start at the first point, not at 0, or the grid would stretch from the object
        // to the camera's origin.
        if (points.empty()) {
            aMin = aMax = a;
            bMin = bMax = b;
        }
        aMin = std::min(aMin, a), aMax = std::max(aMax, a);
        bMin = std::min(bMin, b), bMax = std::max(bMax, b);
        points.push_back({a, b, float(dot(axes.up, q.x, q.y, q.z) + axes.offset), Pos(p.x, p.y), q});
    }
    if (points.empty())
        return;
    // The limit keeps the grid to at most 400 x 400 = 160000 cells; a wider object yields no
    // summits.
    const int w = aMax - aMin + 1, h = bMax - bMin + 1;
    if (w > kMaxCells || h > kMaxCells)
        return;
    std::vector<Cell> grid(std::size_t(w) * std::size_t(h));
    for (const Point& p : points) {
        Cell& c = grid[std::size_t(p.b - bMin) * std::size_t(w) + std::size_t(p.a - aMin)];
        // The test for an empty cell is needed because a point below the floor plane has a
        // negative height and would never beat the initial 0.
        if (c.points == 0 || p.height > c.height) {
            c.height = p.height;
            c.pos = p.pos;
            c.pos3D = p.pos3D;
        }
        ++c.points;
    }

    // The cells from the highest down; each joins the bodies of cells
    // already taken that it touches. Where two bodies meet, the one with
    // the lower summit ends: its summit rose that far above the pass.
    std::vector<int> order;
    // Cells with too few points are left out of the flood, so stray measurements neither form a
    // summit nor join two bodies.
    for (int i = 0; i < int(grid.size()); ++i)
        if (grid[std::size_t(i)].points >= kMinCellPoints)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [&grid](int x, int y) {
        return grid[std::size_t(x)].height > grid[std::size_t(y)].height;
    });
    // A parent of -1 marks a cell not taken yet. The entries of peak and lowest are current only
    // at the root of a body.
    std::vector<int> parent(grid.size(), -1), peak(grid.size(), -1);
    std::vector<float> lowest(grid.size(), 0);
    std::vector<Summit> found;
    const auto summitOf = [&grid](int cell, float rise) {
        Summit s;
        s.pos = grid[std::size_t(cell)].pos;
        s.pos3D = grid[std::size_t(cell)].pos3D;
        s.height = grid[std::size_t(cell)].height;
        s.rise = rise;
        return s;
    };
    for (const int i : order) {
        const int a = i % w, b = i / w;
        const float height = grid[std::size_t(i)].height;
        parent[std::size_t(i)] = i;
        peak[std::size_t(i)] = i;
        lowest[std::size_t(i)] = height;
        int root = i;
        for (int db = -1; db <= 1; ++db)
            for (int da = -1; da <= 1; ++da) {
                const int na = a + da, nb = b + db;
                if ((da == 0 && db == 0) || na < 0 || nb < 0 || na >= w || nb >= h)
                    continue;
                const int n = nb * w + na;
                if (parent[std::size_t(n)] < 0)
                    continue;
                const int other = findRoot(parent, n);
                if (other == root)
                    continue;
                // The higher summit goes on; the other ends at this pass.
                int keep = root, end = other;
                // A new cell gives way to the first body it touches. If it then touches a second
                // body, the two meet here: with summits at 1700 and 1500 and this cell at 1300,
                // the lower one is recorded with a rise of 200 and the other goes on.
                if (root == i || grid[std::size_t(peak[std::size_t(other)])].height >
                                     grid[std::size_t(peak[std::size_t(root)])].height) {
                    keep = other;
                    end = root;
                }
                // A cell that merely joins a neighbour was no summit, so nothing is recorded for
                // it.
                if (end != i)
                    found.push_back(summitOf(peak[std::size_t(end)],
                                             grid[std::size_t(peak[std::size_t(end)])].height - height));
                parent[std::size_t(end)] = keep;
                lowest[std::size_t(keep)] = std::min(lowest[std::size_t(keep)], lowest[std::size_t(end)]);
                root = keep;
            }
        lowest[std::size_t(root)] = std::min(lowest[std::size_t(root)], height);
    }
    // The bodies that met no higher one: their summits rise above their
    // lowest cells.
    for (const int i : order)
        if (parent[std::size_t(i)] == i) {
            found.push_back(summitOf(peak[std::size_t(i)], grid[std::size_t(peak[std::size_t(i)])].height -
                                                               lowest[std::size_t(i)]));
        }

    // Around a head, at the distance of the shoulders (kRingInner to
    // kRingOuter from it), most of the body lies kMinRise below it, and
    // nothing there is higher.
    const auto isHeadOfItsOwn = [&](const Summit& x) {
        const int xa = int(std::floor(dot(axes.across, x.pos3D.x, x.pos3D.y, x.pos3D.z) / kCell)) - aMin;
        const int xb = int(std::floor(dot(axes.along, x.pos3D.x, x.pos3D.y, x.pos3D.z) / kCell)) - bMin;
        const int reach = kRingOuter / kCell;
        int ring = 0, below = 0;
        for (int db = -reach; db <= reach; ++db)
            for (int da = -reach; da <= reach; ++da) {
                const int a = xa + da, b = xb + db;
                if (a < 0 || b < 0 || a >= w || b >= h)
                    continue;
                const Cell& c = grid[std::size_t(b) * std::size_t(w) + std::size_t(a)];
                const int d2 = (da * da + db * db) * kCell * kCell;
                if (c.points < kMinCellPoints || d2 > kRingOuter * kRingOuter)
                    continue;
                // This comes before the inner radius is tested, so a higher cell right beside the
                // summit rules it out too.
                if (c.height > x.height)
                    return false;
                if (d2 < kRingInner * kRingInner)
                    continue;
                ++ring;
                if (c.height <= x.height - kMinRise)
                    ++below;
            }
        // Half of the ring is enough: of 10 cells 5 must lie low. Too few ring cells count as no
        // evidence for a head.
        return ring >= kMinRingCells && 2 * below >= ring;
    };

    // Highest first; the highest tops the object, each lower one must be a
    // head of its own.
    std::vector<std::size_t> byHeight(found.size());
    std::iota(byHeight.begin(), byHeight.end(), std::size_t(0));
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [&found](std::size_t x, std::size_t y) { return found[x].height > found[y].height; });
    std::vector<Summit> kept;
    for (const std::size_t k : byHeight) {
        const Summit& c = found[k];
        // A skipped summit leaves kept empty, so the next lower one is judged as the top of the
        // object in its place.
        if (kept.empty() && c.height >= kMinHeadHeight && !hasBodyBelow(cal, floor, obj, c.pos3D))
            continue; // a hand raised above the head, no head
        // The top needs only its rise; for the lower ones the surroundings decide and the rise is
        // not looked at.
        if (kept.empty() ? c.rise >= kMinRise : isHeadOfItsOwn(c))
            kept.push_back(c);
    }
    // Height limits come last on purpose of order: a top outside them is not reported, yet the
    // summits below it still had to pass as heads of their own. The result stays sorted from the
    // highest down.
    for (const Summit& c : kept)
        if (c.height >= kMinHeadHeight && c.height <= kMaxHeadHeight)
            summits.push_back(c);
}

} // namespace bodySummits
