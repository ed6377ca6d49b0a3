#include "ObjectMerging.h"

#include "DepthSegmentation.h"
#include "bvRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace merging {

namespace {

// k millimetres in pixels at the depth of `obj` (0 without a depth).
int mmToPixels(const CalibrationParameter& cal, float k, const DepthObj& obj)
{
    const float zi = float(int(obj.pos3D.z));
    return zi > 0 ? int(k * cal.fy / zi) : 0;
}

} // namespace

bool isNormalSizeObj(const DepthObj& obj) { return std::abs(obj.worldBbox.yBottom - obj.worldBbox.yTop) > 1400; }

bool isTooBigTotalSize(const DepthObj& a, const DepthObj& b)
{
    Rect u;
    mergeRect(a.worldBbox, b.worldBbox, u);
    return std::abs(u.yBottom - u.yTop) > 2100 || std::abs(u.xBottom - u.xTop) > 1800;
}

bool hasSmallIntersection(const Rect& a, const Rect& b)
{
    Rect i;
    if (!hasIntersection(a, b, i))
        return true;
    const float ai = float(i.xBottom - i.xTop) * float(i.yBottom - i.yTop);
    const float aa = float(a.xBottom - a.xTop) * float(a.yBottom - a.yTop);
    const float ab = float(b.xBottom - b.xTop) * float(b.yBottom - b.yTop);
    return ai < 0.2f * aa && ai < 0.2f * ab;
}

bool isHorizontallyTooFar(int reach, const DepthObj& a, const DepthObj& b)
{
    const int dx = int(a.meanX - b.meanX);
    if (std::abs(dx) <= reach)
        return false;
    if (std::abs(int(a.pos3D.z) - int(b.pos3D.z)) > 300)
        return true;
    return hasSmallIntersection(a.bbox, b.bbox);
}

bool isVerticallyClose(int reach, const DepthObj& a, const DepthObj& b)
{
    const int hA = (a.bbox.yBottom - a.bbox.yTop) / 2, cA = a.bbox.yTop + hA;
    const int hB = (b.bbox.yBottom - b.bbox.yTop) / 2, cB = b.bbox.yTop + hB;
    const int gap = std::abs(cA - cB);
    if (gap <= hA + hB)
        return true;
    const int g = gap - (hA + hB);
    if (g <= reach)
        return true;
    if (std::fabs(a.pos3D.z - b.pos3D.z) < 100)
        return g < (4 * reach) / 3;
    return false;
}

bool isCloseObj(const CalibrationParameter& cal, const DepthObj& a, const DepthObj& b)
{
    if (a.count <= 0 || b.count <= 0)
        return false;
    if (std::fabs(a.totalDepth / a.count - b.totalDepth / b.count) > 500)
        return false;
    if (isHorizontallyTooFar(mmToPixels(cal, 200, a), a, b))
        return false;
    return isVerticallyClose(mmToPixels(cal, 300, a), a, b);
}

bool isBigObj(const CalibrationParameter& cal, const DepthObj& obj)
{
    const int k = mmToPixels(cal, 10, obj);
    return int(obj.border.size()) >= 12 * k && obj.count >= 50 * k;
}

void mergeRect(const Rect& a, const Rect& b, Rect& out)
{
    out = Rect(std::min(a.xTop, b.xTop), std::min(a.yTop, b.yTop), std::max(a.xBottom, b.xBottom),
               std::max(a.yBottom, b.yBottom));
}

void mergeBorder(const CalibrationParameter& cal, const DepthObj& from, DepthObj& to)
{
    if (to.isPerson)
        return;
    if (from.isPerson) {
        to.border = from.border;
        return;
    }
    if (isBigObj(cal, from) && (to.bbox.yTop > from.bbox.yTop || !isBigObj(cal, to)))
        to.border = from.border;
}

void mergeObjs(const CalibrationParameter& cal, DepthObj& a, DepthObj& b, TOMatrix<int>& labelMap)
{
    segmentation::setObjId(a.curObjId, b.pixels, labelMap);
    mergeBorder(cal, b, a);
    const float nA = float(a.count), nB = float(b.count);
    if (nA + nB > 0) {
        a.meanX = (a.meanX * nA + b.meanX * nB) / (nA + nB);
        a.meanY = (a.meanY * nA + b.meanY * nB) / (nA + nB);
    }
    Rect r;
    mergeRect(a.bbox, b.bbox, r);
    a.bbox = r;
    mergeRect(a.worldBbox, b.worldBbox, r);
    a.worldBbox = r;
    a.pixels.insert(a.pixels.end(), b.pixels.begin(), b.pixels.end());
    a.totalDepth += b.totalDepth;
    a.count += b.count;
    segmentation::update3dPosCentroid(cal, a);
}

void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>::iterator a,
                    std::list<DepthObj>::iterator from, std::list<DepthObj>& objs)
{
    for (auto b = from; b != objs.end();) {
        if (b == a || isNormalSizeObj(*b) || isTooBigTotalSize(*a, *b) || !isCloseObj(cal, *a, *b)) {
            ++b;
            continue;
        }
        mergeObjs(cal, *a, *b, labelMap);
        b = objs.erase(b);
    }
}

void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>& objs)
{
    for (auto a = objs.begin(); a != objs.end(); ++a) {
        auto next = std::next(a);
        if (isNormalSizeObj(*a) || next == objs.end())
            continue;
        mergeCloseObjs(cal, labelMap, a, next, objs);
    }
}

} // namespace merging
