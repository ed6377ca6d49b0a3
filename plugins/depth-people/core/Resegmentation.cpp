#include "Resegmentation.h"

#include "DepthSegmentation.h"

#include <algorithm>
#include <cstdlib>

namespace resegmentation {

int computeStandardArea(int depth, int count)
{
    const float s = float(depth) / 3000.0f;
    return int(s * s * float(count));
}

bool isBigWorldBbox(const Rect& r)
{
    const long long w = std::abs(r.xBottom - r.xTop), h = std::abs(r.yBottom - r.yTop);
    return w * h > 1700000 || h > 2000;
}

void removeUnreliablePixels(int t, const DepthBackground& bg, std::list<DepthPix>& pixels)
{
    pixels.remove_if([&](const DepthPix& p) {
        float g = 0;
        bg.getBgDepth(p.x, p.y, g);
        return std::abs(int(g) - p.depth) < t;
    });
}

bool isReasonableRemove(int t, const DepthBackground& bg, int depth, std::list<DepthPix>& pixels)
{
    const std::size_t before = pixels.size();
    removeUnreliablePixels(t, bg, pixels);
    const std::size_t after = pixels.size();
    return computeStandardArea(depth, int(after)) >= 7000 && 10 * after <= 9 * before;
}

void getRect2d(const std::list<DepthPix>& pixels, Rect& r)
{
    DepthObj box;
    for (const DepthPix& p : pixels) {
        Rect& b = box.bbox;
        b.xTop = b.xTop == -1 ? p.x : std::min(b.xTop, p.x);
        b.yTop = b.yTop == -1 ? p.y : std::min(b.yTop, p.y);
        b.xBottom = std::max(b.xBottom, p.x);
        b.yBottom = std::max(b.yBottom, p.y);
    }
    r = box.bbox;
}

void removeSmallObjs(const CalibrationParameter& cal, std::list<DepthObj>& pieces)
{
    pieces.remove_if([&](const DepthObj& o) {
        const int d = o.count > 0 ? int(o.totalDepth / o.count) : 0;
        const int side = d > 0 ? int(200.0f * cal.fy / float(d)) : 0;
        return o.count < std::max(side * side, 500);
    });
}

void adjustObj(const CalibrationParameter& cal, int dx, int dy, DepthObj& obj)
{
    for (DepthPix& p : obj.pixels) {
        p.x += dx;
        p.y += dy;
    }
    obj.bbox.xTop += dx;
    obj.bbox.xBottom += dx;
    obj.bbox.yTop += dy;
    obj.bbox.yBottom += dy;
    const int d = obj.count > 0 ? int(obj.totalDepth / obj.count) : 0;
    segmentation::convertImg2WorldRect(obj.bbox, cal, d, obj.worldBbox);
    obj.meanX += float(dx);
    obj.meanY += float(dy);
    obj.pos3D.z = float(d);
    const int ifx = int(cal.fx), ify = int(cal.fy);
    obj.pos3D.x = ifx ? float((int(obj.meanX) - int(cal.cx)) * d / ifx) : 0.f;
    obj.pos3D.y = ify ? float((int(obj.meanY) - int(cal.cy)) * d / ify) : 0.f;
}

void extractObjsWithDepthThreshold(const CalibrationParameter& cal, const std::list<DepthPix>& pixels, int maxStep,
                                   std::list<DepthObj>& pieces)
{
    pieces.clear();
    if (pixels.empty())
        return;
    Rect r;
    getRect2d(pixels, r);
    TOMatrix<int> depth, mask, labels;
    depth.init(r.xBottom - r.xTop + 1, r.yBottom - r.yTop + 1, 0);
    mask.init(depth.width, depth.height, 0);
    for (const DepthPix& p : pixels) {
        depth.set(p.x - r.xTop, p.y - r.yTop, p.depth);
        mask.set(p.x - r.xTop, p.y - r.yTop, 1);
    }
    segmentation::segmentDepthImg(depth, mask, labels, pieces, maxStep);
    removeSmallObjs(cal, pieces);
    for (DepthObj& o : pieces)
        adjustObj(cal, r.xTop, r.yTop, o);
}

void extractObjs(const CalibrationParameter& cal, const std::list<DepthPix>& pixels, std::list<DepthObj>& pieces)
{
    extractObjsWithDepthThreshold(cal, pixels, 300, pieces);
}

void insertNewObjs(std::list<DepthObj>& pieces, std::list<DepthObj>& objs, TOMatrix<int>& labelMap)
{
    int id = segmentation::kFirstObjId - 1;
    for (const DepthObj& o : objs)
        id = std::max(id, o.curObjId);
    ++id;
    for (DepthObj& p : pieces) {
        p.curObjId = id++;
        segmentation::setObjResults(p.pixels, p.curObjId, labelMap);
        objs.push_back(p);
    }
}

bool turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg, const DepthObj& obj,
                             std::list<DepthObj>& pieces)
{
    pieces.clear();
    const int zi = int(obj.pos3D.z);
    const int n = int(obj.pixels.size());
    if (computeStandardArea(zi, n) < 15000 && isBigWorldBbox(obj.worldBbox))
        return false;
    std::list<DepthPix> kept = obj.pixels;
    if (!isReasonableRemove(t, bg, zi, kept)) {
        kept = obj.pixels;
        if (!isReasonableRemove(t / 2, bg, zi, kept))
            return false;
    }
    extractObjs(cal, kept, pieces);
    for (DepthObj& p : pieces)
        p.timestamp = obj.timestamp;
    return true;
}

void turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                             std::list<DepthObj>& objs, TOMatrix<int>& labelMap)
{
    std::list<DepthObj> pending, pieces;
    for (auto o = objs.begin(); o != objs.end();) {
        if (!turnOffUnreliablePoints(cal, t, bg, *o, pieces)) {
            ++o;
            continue;
        }
        pending.splice(pending.end(), pieces);
        segmentation::setObjResults(o->pixels, 2, labelMap);
        o = objs.erase(o);
    }
    if (!pending.empty())
        insertNewObjs(pending, objs, labelMap);
}

} // namespace resegmentation
