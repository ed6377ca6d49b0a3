#include "HeadRefinement.h"

#include "DepthSegmentation.h"
#include "ObjectContours.h"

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

} // namespace

skeleton::Position placeOnWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                    const TOMatrix<int>& labelMap, const DepthObj& obj,
                                    const skeleton::Position& found)
{
    const int w = depthMap.width, h = depthMap.height;
    const float z0 = found.pos3d.z;
    if (!(z0 > 0) || !(cal.fx > 0) || !(cal.fy > 0) || !depthMap.sameSize(w, h) || !labelMap.sameSize(w, h) ||
        !depthMap.contains(found.col, found.line))
        return found;
    if (liesAcrossTheView(obj))
        return found;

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
    if (head.empty())
        return found;
    const std::size_t own = head.size();
    int ownTop = h;
    for (const Reading& p : head)
        ownTop = std::min(ownTop, p.row);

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
            if (cell(c, r) || !segmentation::isForeground(labelMap.get(c, r)) || !atHeadDepth(d) ||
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
    if (head.size() == own)
        return found;
    int top = h;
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
    moved.pos3d = Geometry::Pos3D(float(moved.col - cal.cx) * float(depth) / cal.fx,
                                  float(moved.line - cal.cy) * float(depth) / cal.fy, float(depth));
    return moved;
}

} // namespace headRefinement
