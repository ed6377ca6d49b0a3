/*
 * Keeps detected objects copyable between lists and answers two questions about their shape. The
 * list copy builds each target object afresh and hands it to the selective member copy, so a field
 * added to the class is carried over only if that member names it. The shape tests read the image
 * box and the pixel depths and change nothing.
 */
#include "DepthObj.h"

#include <algorithm>

DepthObj::DepthObj()
{
    // An object's head centre starts at the image origin, unlike a free
    // candidate, which starts unset.
    headCenter.pos = Pos(0, 0);
    headCenter.leftShoulder = Pos(0, 0);
    headCenter.rightShoulder = Pos(0, 0);
}

void DepthObj::copy(const DepthObj& o)
{
    pixels = o.pixels;
    border = o.border;
    bbox = o.bbox;
    worldBbox = o.worldBbox;
    count = o.count;
    totalDepth = o.totalDepth;
    objId = o.objId;
    curObjId = o.curObjId;
    meanX = o.meanX;
    meanY = o.meanY;
    pos3D = o.pos3D;
    personProb = o.personProb;
    motionState = o.motionState;
    appearanceScore = o.appearanceScore;
    isPerson = o.isPerson;
    headCenter = o.headCenter;
    headCenters.clear();
    if (o.headCenter.score > 0)
        headCenters.push_back(o.headCenter);
    centroidMotion = o.centroidMotion;
    motion = o.motion;
    headMotion = o.headMotion;
    yTopSpeed = o.yTopSpeed;
    yTopAcceleration = o.yTopAcceleration;
    timestamp = o.timestamp;
    isFalling = o.isFalling;
    isColliding = o.isColliding;
    isPotentialFalling = o.isPotentialFalling;
    curFallingDescription = o.curFallingDescription;
    fallingDescription = o.fallingDescription;
    centroidHeadAngle = o.centroidHeadAngle;
    headPositions = o.headPositions;
    distinctCount = o.distinctCount;
    wasDistinct = o.wasDistinct;
    isStableBox = o.isStableBox;
    isMatched = o.isMatched;
}

void copy(const std::list<DepthObj>& from, std::list<DepthObj>& to)
{
    // The two lists must be distinct: passing the same one twice would empty it before the loop.
    to.clear();
    for (const DepthObj& o : from) {
        to.emplace_back();
        to.back().copy(o);
    }
}

bool liesAcrossTheView(const DepthObj& obj)
{
    // The bounds are inclusive, so both differences are one short and the comparison still holds;
    // a square or unset box gives false.
    return obj.bbox.xBottom - obj.bbox.xTop > obj.bbox.yBottom - obj.bbox.yTop;
}

int depthSpan(const DepthObj& obj, std::size_t strayPercent)
{
    std::vector<int> depths;
    depths.reserve(obj.pixels.size());
    for (const DepthPix& p : obj.pixels)
        if (p.depth > 0)
            depths.push_back(p.depth);
    if (depths.empty())
        return 0;
    // With 200 readings and 5 %, cut is 10 and the span runs from sorted index 10 to 189. The
    // percentage must stay below 50, or farthest could fall before nearest.
    const std::size_t cut = depths.size() * strayPercent / 100;
    const auto nearest = depths.begin() + std::ptrdiff_t(cut);
    const auto farthest = depths.end() - 1 - std::ptrdiff_t(cut);
    std::nth_element(depths.begin(), nearest, depths.end());
    // Taken by value because the second selection, which starts at this position, may move the
    // element.
    const int near = *nearest;
    std::nth_element(nearest, farthest, depths.end());
    return *farthest - near;
}
