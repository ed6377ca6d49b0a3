#include "ObjectMerging.h"

#include "DepthSegmentation.h"
#include "Resegmentation.h"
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

bool isCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& x,
                        const DepthObj& y, Pos p1, Pos p2)
{
    if (!labelMap.contains(p1.x, p1.y) || !labelMap.contains(p2.x, p2.y) || !depthMap.contains(p1.x, p1.y) ||
        !depthMap.contains(p2.x, p2.y))
        return false;
    const int l1 = labelMap.get(p1.x, p1.y), l2 = labelMap.get(p2.x, p2.y);
    if (l1 == l2)
        return false;
    const bool pair = (l1 == x.curObjId && l2 == y.curObjId) || (l1 == y.curObjId && l2 == x.curObjId);
    return pair && std::abs(depthMap.get(p1.x, p1.y) - depthMap.get(p2.x, p2.y)) < 200;
}

bool isHorizontalCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int width,
                                  const DepthObj& x, const DepthObj& y, Pos p)
{
    if (p.x - 3 < 0 || p.x + 3 >= width)
        return false;
    return isCloseBorderPixel(labelMap, depthMap, x, y, Pos(p.x - 3, p.y), Pos(p.x + 3, p.y));
}

bool isVerticalCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int height,
                                const DepthObj& x, const DepthObj& y, Pos p)
{
    if (p.y - 3 < 0 || p.y + 3 >= height)
        return false;
    return isCloseBorderPixel(labelMap, depthMap, x, y, Pos(p.x, p.y - 3), Pos(p.x, p.y + 3));
}

bool isCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int width, int height,
                        const DepthObj& x, const DepthObj& y, Pos p)
{
    return isHorizontalCloseBorderPixel(labelMap, depthMap, width, x, y, p) ||
           isVerticalCloseBorderPixel(labelMap, depthMap, height, x, y, p);
}

void computeCloseBorderPixelCount(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap,
                                  const DepthObj& scanned, const DepthObj& other, int& count)
{
    count = 0;
    for (const Pos& p : scanned.border)
        if (isCloseBorderPixel(labelMap, depthMap, labelMap.width, labelMap.height, scanned, other, p))
            ++count;
}

bool isCloseBorder(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& a,
                   const DepthObj& b)
{
    const bool aShorter = a.border.size() <= b.border.size();
    int count = 0;
    computeCloseBorderPixelCount(labelMap, depthMap, aShorter ? a : b, aShorter ? b : a, count);
    const int pixels = a.bbox.xBottom - a.bbox.xTop;
    if (pixels <= 0)
        return false;
    const float mmPerPixel = float(a.worldBbox.xBottom - a.worldBbox.xTop) / float(pixels);
    return float(count) * mmPerPixel > 200;
}

bool isTooBigTotalArea(const DepthObj& a, const DepthObj& b)
{
    return resegmentation::computeStandardArea(int(a.pos3D.z), a.count) +
               resegmentation::computeStandardArea(int(b.pos3D.z), b.count) >
           15000;
}

bool isTotalTooBig(const DepthObj& a, const DepthObj& b) { return isTooBigTotalSize(a, b) || isTooBigTotalArea(a, b); }

} // namespace merging
