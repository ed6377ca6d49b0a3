#include "HeadRefinement.h"

#include "DepthSegmentation.h"
#include "GhostRemoval.h"
#include "ObjectContours.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace headRefinement {

namespace {

struct Reading
{
    int col = 0;
    int row = 0;
    int depth = 0;
    int rootCol = 0; // the object's own pixel the chain started from
    int rootRow = 0;
};

float pixelsFor(float mm, float focal, float depth) { return mm * focal / depth; }

// The share of a body's pixels that may lie beyond either of its ends along
// its axis: a few stray readings do not make the end.
const double kBeyondTheEnd = 0.01;

Geometry::Pos3D cameraPoint(const CalibrationParameter& cal, int col, int row, float depth)
{
    return Geometry::Pos3D((float(col) - cal.cx) * depth / cal.fx, (float(row) - cal.cy) * depth / cal.fy, depth);
}

// A reading no object holds: foreground left out of every object, or
// background (2 in the label map) that the sensor reads only here and there,
// a pixel beside it without a reading: a still person's scattered hair is
// soon learnt into the room, while the room read whole (a wall behind the
// head) is not gathered.
bool heldByNoObject(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int c, int r)
{
    const int label = labelMap.get(c, r);
    if (segmentation::isForeground(label))
        return true;
    if (label != 2)
        return false;
    const auto missing = [&depthMap](int x, int y) { return depthMap.contains(x, y) && depthMap.get(x, y) == 0; };
    return missing(c - 1, r) || missing(c + 1, r) || missing(c, r - 1) || missing(c, r + 1);
}

bool meets(const Rect& a, const Rect& b)
{
    return a.xTop <= b.xBottom && b.xTop <= a.xBottom && a.yTop <= b.yBottom && b.yTop <= a.yBottom;
}

// The readings around the found head: the object's own pixels there, at
// the head's depth (the first `own`), then the readings no object holds,
// chained from them (placeOnWholeHead). Empty when the point or the maps
// give nothing to gather from, or the body lies across the view.
std::vector<Reading> gatherHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                const TOMatrix<int>& labelMap, const DepthObj& obj, const skeleton::Position& found,
                                std::size_t& own)
{
    own = 0;
    const int w = depthMap.width, h = depthMap.height;
    const float z0 = found.pos3d.z;
    if (!(z0 > 0) || !(cal.fx > 0) || !(cal.fy > 0) || !depthMap.sameSize(w, h) || !labelMap.sameSize(w, h) ||
        !depthMap.contains(found.col, found.line))
        return {};
    if (liesAcrossTheView(obj))
        return {};

    // The window the head may take: a head's size either side of the found
    // column, from the frame's top down to the found row.
    const int half = int(std::ceil(pixelsFor(float(kHeadSizeMm), cal.fx, z0)));
    const int x0 = std::max(found.col - half, 0), x1 = std::min(found.col + half, w - 1);
    const int y0 = 0, y1 = found.line;
    const int ww = x1 - x0 + 1;
    std::vector<char> taken(std::size_t(ww) * std::size_t(y1 - y0 + 1), 0);
    const auto cell = [&](int c, int r) -> char& { return taken[std::size_t(c - x0) + std::size_t(r - y0) * ww]; };
    const auto atHeadDepth = [z0](int d) { return d > 0 && std::abs(float(d) - z0) <= float(kHeadSizeMm); };

    // The object's own pixels around the found point, at the head's depth.
    std::vector<Reading> head;
    for (const DepthPix& p : obj.pixels)
        if (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1 && atHeadDepth(depthMap.get(p.x, p.y))) {
            head.push_back({p.x, p.y, depthMap.get(p.x, p.y), p.x, p.y});
            cell(p.x, p.y) = 1;
        }
    own = head.size();

    // Gather the readings no object holds, chained from the object's own
    // pixels: past a few pixels without a reading, no further than a head's
    // size from the chain's own pixel, a head's radius of depth at most from
    // the reading before.
    const auto visit = [&](const Reading& p, int dx, int dy) {
        int c = p.col + dx, r = p.row + dy;
        for (int k = 0; k <= kMissingReadingReach; ++k, c += dx, r += dy) {
            if (c < x0 || c > x1 || r < y0 || r > y1)
                return;
            const int d = depthMap.get(c, r);
            if (d == 0)
                continue;
            if (cell(c, r) || !heldByNoObject(depthMap, labelMap, c, r) || !atHeadDepth(d) ||
                std::abs(d - p.depth) > kHeadRadiusMm)
                return;
            const float ex = float(c - p.rootCol), ey = float(r - p.rootRow);
            if (std::sqrt(ex * ex + ey * ey) * float(d) > float(kHeadSizeMm) * cal.fx)
                return;
            cell(c, r) = 1;
            head.push_back({c, r, d, p.rootCol, p.rootRow});
            return;
        }
    };
    for (std::size_t next = 0; next < head.size(); ++next) {
        const Reading p = head[next];
        visit(p, -1, 0);
        visit(p, 1, 0);
        visit(p, 0, -1);
        visit(p, 0, 1);
    }
    return head;
}

} // namespace

skeleton::Position placeOnWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                    const TOMatrix<int>& labelMap, const DepthObj& obj,
                                    const skeleton::Position& found)
{
    std::size_t own = 0;
    const std::vector<Reading> head = gatherHead(cal, depthMap, labelMap, obj, found, own);
    if (own == 0)
        return found;
    const float z0 = found.pos3d.z;
    int ownTop = depthMap.height;
    for (std::size_t i = 0; i < own; ++i)
        ownTop = std::min(ownTop, head[i].row);
    if (head.size() == own)
        return found;
    int top = depthMap.height;
    for (std::size_t i = own; i < head.size(); ++i)
        top = std::min(top, head[i].row);
    if (top >= ownTop)
        return found;

    // The head is the top a head's height of what was gathered: its centre
    // a head's radius below the top, at the mean column of that part and
    // at its depth.
    const int band = int(std::lround(pixelsFor(float(2 * kHeadRadiusMm), cal.fy, z0)));
    std::vector<int> depths;
    long long columns = 0;
    for (const Reading& p : head)
        if (p.row <= top + band) {
            depths.push_back(p.depth);
            columns += p.col;
        }
    const int depth = contours::median(depths);
    const int row = top + int(std::lround(pixelsFor(float(kHeadRadiusMm), cal.fy, float(depth))));
    if (row >= found.line)
        return found;
    skeleton::Position moved = found;
    moved.col = int(std::lround(double(columns) / double(depths.size())));
    moved.line = row;
    moved.pos3d = cameraPoint(cal, moved.col, moved.line, float(depth));
    return moved;
}

int takeInWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
                    DepthObj& obj, const skeleton::Position& found)
{
    std::size_t own = 0;
    const std::vector<Reading> head = gatherHead(cal, depthMap, labelMap, obj, found, own);
    if (head.size() <= own)
        return 0;
    for (std::size_t i = own; i < head.size(); ++i) {
        const Reading& p = head[i];
        segmentation::addPixel(DepthPix(p.col, p.row, p.depth), obj);
        labelMap.set(p.col, p.row, obj.curObjId);
    }
    const int meanDepth = obj.count > 0 ? int(obj.totalDepth / obj.count) : 0;
    segmentation::convertImg2WorldRect(obj.bbox, cal, meanDepth, obj.worldBbox);
    return int(head.size() - own);
}

skeleton::Position placeAtTheCarriedEnd(const CalibrationParameter& cal, const DepthObj& obj,
                                        const skeleton::Position& found, const Geometry::Pos3D& carried,
                                        float reach)
{
    if (!liesAcrossTheView(obj) || !(cal.fx > 0) || !(cal.fy > 0))
        return found;
    std::vector<Geometry::Pos3D> points;
    points.reserve(obj.pixels.size());
    cv::Vec3d mean(0, 0, 0);
    for (const DepthPix& p : obj.pixels)
        if (p.depth > 0) {
            points.push_back(cameraPoint(cal, p.x, p.y, float(p.depth)));
            mean += cv::Vec3d(points.back().x, points.back().y, points.back().z);
        }
    if (points.size() < 3)
        return found;
    mean *= 1.0 / double(points.size());

    // The body's main axis: the leading eigenvector of its points' spread.
    cv::Matx33d spread = cv::Matx33d::zeros();
    for (const Geometry::Pos3D& q : points) {
        const cv::Vec3d d(q.x - mean[0], q.y - mean[1], q.z - mean[2]);
        spread += d * d.t();
    }
    cv::Matx31d values;
    cv::Matx33d vectors;
    if (!cv::eigen(spread, values, vectors) || !(values(0) > 0))
        return found;
    const cv::Vec3d axis(vectors(0, 0), vectors(0, 1), vectors(0, 2));
    const auto along = [&](const Geometry::Pos3D& q) {
        return (q.x - mean[0]) * axis[0] + (q.y - mean[1]) * axis[1] + (q.z - mean[2]) * axis[2];
    };

    std::vector<double> t;
    t.reserve(points.size());
    for (const Geometry::Pos3D& q : points)
        t.push_back(along(q));
    std::vector<double> sorted = t;
    const std::size_t beyond = std::size_t(kBeyondTheEnd * double(sorted.size()));
    std::nth_element(sorted.begin(), sorted.begin() + beyond, sorted.end());
    const double lowEnd = sorted[beyond];
    std::nth_element(sorted.begin(), sorted.end() - 1 - beyond, sorted.end());
    const double highEnd = sorted[sorted.size() - 1 - beyond];

    // The head's place at each end: the pixels within two head radii of it.
    const double headSpan = 2.0 * kHeadRadiusMm;
    skeleton::Position place[2];
    bool placed[2] = {false, false};
    for (int end = 0; end < 2; ++end) {
        std::vector<int> depths;
        double cols = 0, rows = 0;
        std::size_t i = 0;
        for (const DepthPix& p : obj.pixels) {
            if (p.depth <= 0)
                continue;
            const double u = t[i++];
            if (end == 0 ? u <= lowEnd + headSpan : u >= highEnd - headSpan) {
                depths.push_back(p.depth);
                cols += p.x;
                rows += p.y;
            }
        }
        if (depths.empty())
            continue;
        const double n = double(depths.size());
        // The point handed on lies on the head's surface, a head radius in
        // front of its centre; the median depth of a ball's pixels lies
        // only sqrt(1/2) of its radius in front of its centre (the share of
        // its image disc within a distance of the disc's centre grows as the
        // square of that distance).
        const int depth = contours::median(depths) -
                          int(std::lround((1.0 - std::sqrt(0.5)) * double(kHeadRadiusMm)));
        place[end].col = int(std::lround(cols / n));
        place[end].line = int(std::lround(rows / n));
        place[end].pos3d = cameraPoint(cal, place[end].col, place[end].line, float(depth));
        placed[end] = true;
    }
    if (!placed[0] || !placed[1])
        return found;
    const float toLow = Geometry::distance(place[0].pos3d, carried);
    const float toHigh = Geometry::distance(place[1].pos3d, carried);
    const int end = toHigh < toLow ? 1 : 0;
    if (std::min(toLow, toHigh) > reach)
        return found;

    // A found head already at that end stays where the analysis put it.
    if (found.col >= 0 && found.pos3d.z > 0) {
        const double u = along(found.pos3d);
        if (end == 0 ? u <= lowEnd + kHeadSizeMm : u >= highEnd - kHeadSizeMm)
            return found;
    }
    skeleton::Position moved = found;
    moved.col = place[end].col;
    moved.line = place[end].line;
    moved.pos3d = place[end].pos3d;
    return moved;
}

skeleton::Position settleOnHeadSurface(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                       const DepthObj& obj, const skeleton::Position& found)
{
    const float z0 = found.pos3d.z;
    if (!(z0 > 0) || !(cal.fx > 0) || found.col < 0 || !depthMap.contains(found.col, found.line))
        return found;
    const double reach = kHeadDiscShare * kHeadRadiusMm * double(cal.fx) / double(z0);
    std::vector<int> depths;
    for (const DepthPix& p : obj.pixels) {
        const double dx = p.x - found.col, dy = p.y - found.line;
        if (dx * dx + dy * dy > reach * reach || !depthMap.contains(p.x, p.y))
            continue;
        const int d = depthMap.get(p.x, p.y);
        if (d > 0 && std::abs(float(d) - z0) <= float(kHeadSizeMm))
            depths.push_back(d);
    }
    if (int(depths.size()) < kMinHeadDiscReadings)
        return found;
    // Half the disc's pixels lie within sqrt(1/2) of its radius of its
    // centre: the median reading lies on the ball that far out, behind its
    // front by a radius less the ball's half chord there.
    const double behind = kHeadRadiusMm * (1.0 - std::sqrt(1.0 - kHeadDiscShare * kHeadDiscShare / 2.0));
    const float front = float(contours::median(depths) - behind);
    // Farther from the point's own reading than the sensor's spread, the
    // readings around it are not one head's (a camera looking down past the
    // head onto the shoulders and back).
    if (std::abs(front - z0) > float(ghosts::sensorDepthSpread(cal.fx, int(z0))))
        return found;
    skeleton::Position settled = found;
    settled.pos3d = cameraPoint(cal, found.col, found.line, front);
    return settled;
}

void CarriedHeads::place(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
                         std::list<DepthObj>& objs)
{
    std::vector<Carried> next;
    for (DepthObj& obj : objs) {
        skeleton::Position reported = placeOnWholeHead(cal, depthMap, labelMap, obj, obj.skeleton.head);
        takeInWholeHead(cal, depthMap, labelMap, obj, obj.skeleton.head);
        if (liesAcrossTheView(obj)) {
            const Carried* from = nullptr;
            for (const Carried& c : last)
                if (c.objId == obj.objId && meets(c.bbox, obj.bbox))
                    from = &c;
            // A body whose pieces joined may have taken the identifier of a
            // piece without a head: the head of a piece that is gone, on
            // the body's box, is the body's.
            for (const Carried& c : last)
                if (!from && meets(c.bbox, obj.bbox) &&
                    std::none_of(objs.begin(), objs.end(), [&c](const DepthObj& o) { return o.objId == c.objId; }))
                    from = &c;
            if (from) {
                const float seconds = obj.timestamp > from->time ? float(obj.timestamp - from->time) / 1000.f : 0.f;
                reported = placeAtTheCarriedEnd(cal, obj, reported, from->head,
                                                float(kHeadSizeMm) + kHeadTopSpeedMmPerS * seconds);
            }
        }
        if (!liesAcrossTheView(obj))
            reported = settleOnHeadSurface(cal, depthMap, obj, reported);
        obj.reportedHead = reported;
        if (!obj.headCenters.empty() && reported.col >= 0 && reported.pos3d.z > 0)
            next.push_back({obj.objId, obj.bbox, reported.pos3d, obj.timestamp});
    }
    last.swap(next);
}

} // namespace headRefinement
