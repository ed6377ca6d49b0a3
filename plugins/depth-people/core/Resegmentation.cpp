/*
 * Cuts segmented objects again after some of their pixels were taken out: those too near the
 * learnt background, or, for big objects, those on depth edges. The remaining pixels are copied
 * into small matrices cropped to their box, segmented there, and the pieces are shifted back to
 * image coordinates. Both list passes hand their split test to one shared loop, which removes the
 * cut objects, gives the pieces fresh identifiers and updates the label map.
 */
#include "Resegmentation.h"

#include "DepthSegmentation.h"

#include <algorithm>
#include <cstdlib>

namespace resegmentation {

int computeStandardArea(int depth, int count)
{
    // Scales a pixel count to what the same surface would cover at 3000 mm: 40000 pixels at 1500
    // mm become 10000.
    const float s = float(depth) / 3000.0f;
    return int(s * s * float(count));
}

bool isBigWorldBbox(const Rect& r)
{
    // The product is formed in long long so that large boxes do not overflow. A box of 900 x 1900
    // mm (1710000) is big by area, and one taller than 2000 mm is big at any width.
    const long long w = std::abs(r.xBottom - r.xTop), h = std::abs(r.yBottom - r.yTop);
    return w * h > 1700000 || h > 2000;
}

namespace {

// A pixel within t of the background's depth is unreliable.
bool isUnreliable(int t, const DepthBackground& bg, const DepthPix& p)
{
    // If getBgDepth leaves g at 0, only pixels with a depth below t count as unreliable.
    float g = 0;
    bg.getBgDepth(p.x, p.y, g);
    return std::abs(int(g) - p.depth) < t;
}

bool isReasonableCount(int depth, std::size_t before, std::size_t after)
{
    // Enough must remain, and at least a tenth must have gone, or cutting again is not worth it:
    // of 20000 pixels at most 18000 may stay.
    return computeStandardArea(depth, int(after)) >= 7000 && 10 * after <= 9 * before;
}

// The pixels that stay once the unreliable ones are taken out, counted
// without a copy.
std::size_t countReliable(int t, const DepthBackground& bg, const DepthPixList& pixels)
{
    std::size_t n = 0;
    for (const DepthPix& p : pixels)
        n += isUnreliable(t, bg, p) ? 0 : 1;
    return n;
}

} // namespace

void removeUnreliablePixels(int t, const DepthBackground& bg, DepthPixList& pixels)
{
    pixels.remove_if([&](const DepthPix& p) { return isUnreliable(t, bg, p); });
}

bool isReasonableRemove(int t, const DepthBackground& bg, int depth, DepthPixList& pixels)
{
    // The size has to be read before the removal. The list stays reduced even when the answer is
    // false.
    const std::size_t before = pixels.size();
    removeUnreliablePixels(t, bg, pixels);
    return isReasonableCount(depth, before, pixels.size());
}

void getRect2d(const DepthPixList& pixels, Rect& r)
{
    // An empty list leaves all four edges at -1.
    r = Rect(-1, -1, -1, -1);
    for (const DepthPix& p : pixels)
        segmentation::addToBox(p.x, p.y, r);
}

void createMatrices(const DepthPixList& pixels, const Rect& r, TOMatrix<int>& depthMap, TOMatrix<int>& mask,
                    TOMatrix<int>& labelMap)
{
    // The box edges are inclusive, hence the + 1. With the box starting at (100, 50), image pixel
    // (120, 80) lands in cell (20, 30). Cells without a listed pixel keep depth 0 and mask 0.
    const int w = r.xBottom - r.xTop + 1, h = r.yBottom - r.yTop + 1;
    depthMap.init(w, h, 0);
    mask.init(w, h, 0);
    labelMap.init(w, h, 0);
    for (const DepthPix& p : pixels)
        if (depthMap.contains(p.x - r.xTop, p.y - r.yTop)) {
            depthMap.set(p.x - r.xTop, p.y - r.yTop, p.depth);
            mask.set(p.x - r.xTop, p.y - r.yTop, 1);
        }
}

bool isSmallObj(const CalibrationParameter& cal, const DepthObj& o)
{
    // The limit is a square of 200 mm at the piece's mean depth, but at least 500 pixels. With fy
    // = 500, 2000 mm asks for 50 x 50 = 2500 pixels, while 5000 mm gives 400, raised to 500.
    const int d = o.count > 0 ? int(o.totalDepth / o.count) : 0;
    const int side = d > 0 ? int(200.0f * cal.fy / float(d)) : 0;
    return o.count < std::max(side * side, 500);
}

void removeSmallObjs(const CalibrationParameter& cal, std::list<DepthObj>& pieces)
{
    pieces.remove_if([&](const DepthObj& o) { return isSmallObj(cal, o); });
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
    // The world box must be computed after the image box was shifted, since the calibration refers
    // to the full image and not to the crop.
    segmentation::convertImg2WorldRect(obj.bbox, cal, d, obj.worldBbox);
    obj.meanX += float(dx);
    obj.meanY += float(dy);
    obj.pos3D.z = float(d);
    // The position is worked out in whole numbers, and a focal length that truncates to 0 gives 0
    // instead of a division by zero. A mean column of 420 with cx = 320, fx = 500 and a depth of
    // 2000 gives x = 400.
    const int ifx = int(cal.fx), ify = int(cal.fy);
    obj.pos3D.x = ifx ? float((int(obj.meanX) - int(cal.cx)) * d / ifx) : 0.f;
    obj.pos3D.y = ify ? float((int(obj.meanY) - int(cal.cy)) * d / ify) : 0.f;
}

void adjustObjs(const CalibrationParameter& cal, int dx, int dy, std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs)
        adjustObj(cal, dx, dy, o);
}

namespace {

void segmentAgain(const CalibrationParameter& cal, const DepthPixList& pixels, int maxStep, bool dropSmall,
                  std::list<DepthObj>& pieces)
{
    pieces.clear();
    if (pixels.empty())
        return;
    Rect r;
    getRect2d(pixels, r);
    TOMatrix<int> depth, mask, labels;
    createMatrices(pixels, r, depth, mask, labels);
    segmentation::segmentDepthImg(depth, mask, labels, pieces, maxStep);
    // Small pieces go before the shift, which spares the work on them; the size test uses only
    // count and depth and needs no image position.
    if (dropSmall)
        removeSmallObjs(cal, pieces);
    adjustObjs(cal, r.xTop, r.yTop, pieces);
}

} // namespace

void extractObjsWithDepthThreshold(const CalibrationParameter& cal, const DepthPixList& pixels, int maxStep,
                                   std::list<DepthObj>& pieces)
{
    segmentAgain(cal, pixels, maxStep, true, pieces);
}

void extractAllObjs(const CalibrationParameter& cal, const DepthPixList& pixels, std::list<DepthObj>& pieces)
{
    segmentAgain(cal, pixels, kObjStep, false, pieces);
}

void extractObjs(const CalibrationParameter& cal, const DepthPixList& pixels, std::list<DepthObj>& pieces)
{
    extractObjsWithDepthThreshold(cal, pixels, kObjStep, pieces);
}

void getStartingId(const std::list<DepthObj>& objs, int& id)
{
    // Starting one below the first object identifier makes an empty list yield exactly that
    // identifier. Otherwise the result is one above the highest in use, and gaps are not refilled.
    id = segmentation::kFirstObjId - 1;
    for (const DepthObj& o : objs)
        id = std::max(id, o.curObjId);
    ++id;
}

void setCurObjIds(int first, std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs)
        o.curObjId = first++;
}

void setListObjResults(const std::list<DepthObj>& objs, TOMatrix<int>& labelMap)
{
    for (const DepthObj& o : objs)
        segmentation::setObjResults(o.pixels, o.curObjId, labelMap);
}

void insertNewObjs(std::list<DepthObj>& pieces, std::list<DepthObj>& objs, TOMatrix<int>& labelMap)
{
    int id = 0;
    // The identifiers must be set before the pieces are copied into the list and written to the
    // label map, so that all three agree.
    getStartingId(objs, id);
    setCurObjIds(id, pieces);
    objs.insert(objs.end(), pieces.begin(), pieces.end());
    setListObjResults(pieces, labelMap);
}

bool turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg, const DepthObj& obj,
                             std::list<DepthObj>& pieces)
{
    pieces.clear();
    const int zi = int(obj.pos3D.z);
    const int n = int(obj.pixels.size());
    // An object with few pixels for its large world box is left whole.
    if (computeStandardArea(zi, n) < 15000 && isBigWorldBbox(obj.worldBbox))
        return false;
    // The reliable pixels are counted first and copied only for the
    // threshold that is kept (most objects keep none).
    const std::size_t before = obj.pixels.size();
    int kept = t;
    // The full threshold is tried first, then half of it, which removes fewer pixels and so can
    // leave enough area where the full one did not.
    if (!isReasonableCount(zi, before, countReliable(kept, bg, obj.pixels))) {
        kept = t / 2;
        if (!isReasonableCount(zi, before, countReliable(kept, bg, obj.pixels)))
            return false;
    }
    DepthPixList reliable;
    for (const DepthPix& p : obj.pixels)
        if (!isUnreliable(kept, bg, p))
            reliable.push_back(p);
    // Small pieces are dropped here, so the list can end up empty although the result is true; the
    // object then disappears without a replacement.
    extractObjs(cal, reliable, pieces);
    for (DepthObj& p : pieces)
        p.timestamp = obj.timestamp;
    return true;
}

namespace {

// Replaces every object for which split(object, pieces) is true by its
// pieces: the object's pixels get 2 in the label map, and the pieces of all
// objects join the list at its end once every object was looked at.
template <class Split>
void replaceByPieces(std::list<DepthObj>& objs, TOMatrix<int>& labelMap, Split split)
{
    // Pieces wait in pending so that the walk does not reach them and cut them again. The splice
    // moves them over and leaves the scratch list empty for the next object.
    std::list<DepthObj> pending, pieces;
    for (auto o = objs.begin(); o != objs.end();) {
        if (!split(*o, pieces)) {
            ++o;
            continue;
        }
        pending.splice(pending.end(), pieces);
        // All of the object's pixels are relabelled first because the pieces may cover only some
        // of them; the pieces write their own labels over this at the end.
        segmentation::setObjResults(o->pixels, 2, labelMap);
        o = objs.erase(o);
    }
    if (!pending.empty())
        insertNewObjs(pending, objs, labelMap);
}

} // namespace

void turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                             std::list<DepthObj>& objs, TOMatrix<int>& labelMap)
{
    replaceByPieces(objs, labelMap, [&](const DepthObj& o, std::list<DepthObj>& pieces) {
        return turnOffUnreliablePoints(cal, t, bg, o, pieces);
    });
}

bool isSplitObjSuccessful(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const DepthObj& obj,
                          std::list<DepthObj>& pieces)
{
    pieces.clear();
    // Objects with a standard area of up to 9999 are not tried at all.
    if (computeStandardArea(int(obj.pos3D.z), obj.count) <= 9999)
        return false;
    DepthPixList kept;
    // Pixels outside the depth map are left out before the edge removal works with that map.
    for (const DepthPix& p : obj.pixels)
        if (depthMap.contains(p.x, p.y))
            kept.push_back(p);
    segmentation::removeEdgePixels(depthMap, kept);
    if (kept.empty())
        return false;
    extractObjs(cal, kept, pieces);
    // A single piece means the object did not come apart, so it stays as it was, edge pixels
    // included. No piece at all still counts as success, and the object is then removed.
    if (pieces.size() == 1) {
        pieces.clear();
        return false;
    }
    for (DepthObj& p : pieces)
        p.timestamp = obj.timestamp;
    return true;
}

void splitBigObjs(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
                  std::list<DepthObj>& objs)
{
    replaceByPieces(objs, labelMap, [&](const DepthObj& o, std::list<DepthObj>& pieces) {
        return isSplitObjSuccessful(cal, depthMap, o, pieces);
    });
}

} // namespace resegmentation
