#include "StartPeople.h"

#include "CDepthPix.h"
#include "Geometry.h"

#include <algorithm>

namespace startPeople {

void markAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const TOMatrix<int>& depth,
                    TOMatrix<int>& labels)
{
    if (!labels.sameSize(depth.width, depth.height))
        labels.init(depth.width, depth.height, 2);
    const float fx = cal.fx > 0 ? cal.fx : 1.0f, fy = cal.fy > 0 ? cal.fy : 1.0f;
    for (int y = 0; y < depth.height; ++y)
        for (int x = 0; x < depth.width; ++x) {
            const int d = depth.get(x, y);
            int label = 2;
            if (d > 0) {
                const double px = (x - cal.cx) * d / fx, py = (y - cal.cy) * d / fy;
                const double h = Geometry::heightAbovePlane(plane, px, py, d);
                if (h >= kLowestMm && h <= kHighestMm)
                    label = 1;
            }
            labels.set(x, y, label);
        }
}

void keepPersonSized(std::list<DepthObj>& objs)
{
    objs.remove_if([](const DepthObj& o) { return o.worldBbox.xBottom - o.worldBbox.xTop > kWidestMm; });
}

int topAboveFloor(const CalibrationParameter& cal, const std::vector<double>& plane, const DepthObj& obj)
{
    const float fx = cal.fx > 0 ? cal.fx : 1.0f, fy = cal.fy > 0 ? cal.fy : 1.0f;
    double top = 0;
    for (const DepthPix& p : obj.pixels)
        if (p.depth > 0)
            top = std::max(top, Geometry::heightAbovePlane(plane, (p.x - cal.cx) * p.depth / fx,
                                                           (p.y - cal.cy) * p.depth / fy, p.depth));
    return int(top);
}

namespace {

// The region's pixels on rows y - 1 to y + 1.
int pixelsAround(const DepthObj& obj, int y)
{
    int n = 0;
    for (const DepthPix& p : obj.pixels)
        n += p.y >= y - 1 && p.y <= y + 1;
    return n;
}

bool hasHeadOverShoulders(const CalibrationParameter& cal, const DepthObj& obj)
{
    if (!(obj.pos3D.z > 0))
        return false;
    const float head = 250.0f * cal.fy / obj.pos3D.z; // a head's height in pixels
    const int headRow = obj.bbox.yTop + int(head / 2), shoulderRow = obj.bbox.yTop + int(1.5f * head);
    return float(pixelsAround(obj, shoulderRow)) >= kShouldersOverHead * float(pixelsAround(obj, headRow));
}

} // namespace

bool shapedAsPerson(const CalibrationParameter& cal, const DepthObj& obj, int top)
{
    if (obj.worldBbox.xBottom - obj.worldBbox.xTop < kNarrowestMm || obj.bbox.yTop <= 0)
        return false;
    if (top >= kLowestUprightTopMm)
        return top <= kHighestTopMm && hasHeadOverShoulders(cal, obj);
    return std::max(obj.worldBbox.xBottom - obj.worldBbox.xTop, depthSpan(obj, kStrayPercent)) >= kShortestLyingMm;
}

bool hasHeadEvidence(const DepthObj& obj, int top)
{
    return obj.headCenter.score >= (top < kLowestUprightTopMm ? kLowHeadScore : kUprightHeadScore);
}

void setWarmUpUpdate(const std::list<DepthObj>& people, TOMatrix<int>& m, std::vector<int>& startDepth)
{
    std::fill(m.data.begin(), m.data.end(), int(DepthBgSub::CodeLearn));
    startDepth.assign(m.data.size(), 0);
    for (const DepthObj& obj : people)
        for (const DepthPix& p : obj.pixels)
            if (m.contains(p.x, p.y) && p.depth > 0) {
                m.set(p.x, p.y, DepthBgSub::CodeReset);
                startDepth[std::size_t(p.x) + std::size_t(p.y) * std::size_t(m.width)] = p.depth;
            }
}

} // namespace startPeople
