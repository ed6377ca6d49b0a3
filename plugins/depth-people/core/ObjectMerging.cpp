/*
 * Joins depth objects that are pieces of one body. The two list passes, one for close and one for
 * bridged objects, share the same walk and differ only in the pair test handed to it: distances
 * between means and boxes, or a scan of the label and depth maps for rows and columns that link
 * the pieces. A join relabels the absorbed pixels and adds them to the survivor, so list and label
 * map stay in step and later tests of the same pass see the grown object. The border tests near
 * the end only read contours and maps.
 */
#include "ObjectMerging.h"

#include "DepthSegmentation.h"
#include "GhostRemoval.h"
#include "Resegmentation.h"
#include "bvRange.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace merging {

namespace {

// A contact is judged this many pixels inside both pieces as well: the rims
// of a depth step carry readings mixed from both sides.
const int kTouchInset = 2;

// k millimetres in pixels at the depth of `obj` (0 without a depth).
int mmToPixels(const CalibrationParameter& cal, float k, const DepthObj& obj)
{
    // The result is cut down to whole pixels: 300 mm with fy = 500 at z = 3000 gives 50. The test
    // on zi also keeps the division from meeting a zero depth.
    const float zi = float(int(obj.pos3D.z));
    return zi > 0 ? int(k * cal.fy / zi) : 0;
}

} // namespace

bool areMeanDepthsClose(const DepthObj& a, const DepthObj& b)
{
    // The counts are tested first because they are the divisors. The limit itself passes: means of
    // 2400 and 2900 mm are close.
    return a.count > 0 && b.count > 0 && std::fabs(a.totalDepth / a.count - b.totalDepth / b.count) <= 500;
}

// The absolute value makes the height independent of the direction of the world's y axis. Exactly
// 1400 mm is not yet full size.
bool isNormalSizeObj(const DepthObj& obj) { return std::abs(obj.worldBbox.yBottom - obj.worldBbox.yTop) > 1400; }

bool isTooBigTotalSize(const DepthObj& a, const DepthObj& b)
{
    // The size is taken on the union, so the space between the objects counts too: two pieces 500
    // mm wide with 900 mm between them span 1900 mm and are refused.
    Rect u;
    mergeRect(a.worldBbox, b.worldBbox, u);
    return std::abs(u.yBottom - u.yTop) > 2100 || std::abs(u.xBottom - u.xTop) > 1800;
}

bool hasSmallIntersection(const Rect& a, const Rect& b)
{
    Rect i;
    // Boxes that do not meet at all count as a small intersection.
    if (!hasIntersection(a, b, i))
        return true;
    const float ai = float(i.xBottom - i.xTop) * float(i.yBottom - i.yTop);
    const float aa = float(a.xBottom - a.xTop) * float(a.yBottom - a.yTop);
    const float ab = float(b.xBottom - b.xTop) * float(b.yBottom - b.yTop);
    // The overlap must be small against both boxes. A 20 x 20 box inside a 100 x 100 one covers
    // only 4% of the large box but all of the small one, so the result is false.
    return ai < 0.2f * aa && ai < 0.2f * ab;
}

bool isHorizontallyTooFar(int reach, const DepthObj& a, const DepthObj& b)
{
    const int dx = int(a.meanX - b.meanX);
    if (std::abs(dx) <= reach)
        return false;
    // Past the reach, a pair is still accepted when its depths differ by at most 300 mm and the
    // image boxes overlap substantially, as with a wide object in front of a narrow one.
    if (std::abs(int(a.pos3D.z) - int(b.pos3D.z)) > 300)
        return true;
    return hasSmallIntersection(a.bbox, b.bbox);
}

bool isVerticallyClose(int reach, const DepthObj& a, const DepthObj& b)
{
    // Subtracting both half heights from the distance of the centres leaves the rows between the
    // boxes. Rows 100-200 and 230-290 give centres 150 and 260, halves 50 and 30, and so 110 - 80
    // = 30.
    const int hA = (a.bbox.yBottom - a.bbox.yTop) / 2, cA = a.bbox.yTop + hA;
    const int hB = (b.bbox.yBottom - b.bbox.yTop) / 2, cB = b.bbox.yTop + hB;
    const int gap = std::abs(cA - cB);
    if (gap <= hA + hB)
        return true;
    const int g = gap - (hA + hB);
    if (g <= reach)
        return true;
    // Nearly equal depths stretch the reach by a third: with a reach of 30, a distance of up to 39
    // rows passes.
    if (std::fabs(a.pos3D.z - b.pos3D.z) < 100)
        return g < (4 * reach) / 3;
    return false;
}

bool isCloseObj(const CalibrationParameter& cal, const DepthObj& a, const DepthObj& b)
{
    // Both reaches below come from a's depth, so swapping a and b can change the answer for a pair
    // near the limits.
    if (!areMeanDepthsClose(a, b))
        return false;
    if (isHorizontallyTooFar(mmToPixels(cal, 200, a), a, b))
        return false;
    return isVerticallyClose(mmToPixels(cal, 300, a), a, b);
}

bool isBigObj(const CalibrationParameter& cal, const DepthObj& obj)
{
    // k is 10 mm in pixels and scales both limits with distance: fy = 500 at z = 2000 gives k = 2,
    // hence 24 contour points and 100 pixels.
    const int k = mmToPixels(cal, 10, obj);
    return int(obj.border.size()) >= 12 * k && obj.count >= 50 * k;
}

void mergeRect(const Rect& a, const Rect& b, Rect& out)
{
    // The new rectangle is complete before it is assigned, so out may be a or b itself.
    out = Rect(std::min(a.xTop, b.xTop), std::min(a.yTop, b.yTop), std::max(a.xBottom, b.xBottom),
               std::max(a.yBottom, b.yBottom));
}

void mergeBorder(const CalibrationParameter& cal, const DepthObj& from, DepthObj& to)
{
    // A person's contour has priority: it is not replaced here, and below it replaces that of a
    // non-person without a size test.
    if (to.isPerson)
        return;
    if (from.isPerson) {
        to.border = from.border;
        return;
    }
    // Otherwise only a big object hands over its contour, and only if it starts higher in the
    // image than the target or the target is not big.
    if (isBigObj(cal, from) && (to.bbox.yTop > from.bbox.yTop || !isBigObj(cal, to)))
        to.border = from.border;
}

void addPixelsOf(const CalibrationParameter& cal, const DepthObj& b, DepthObj& a)
{
    // The means are weighted with the counts from before the join, so this must run before a.count
    // grows. Mean 100 over 300 pixels and mean 200 over 100 pixels give 125. Two empty objects
    // keep a's means instead of dividing by 0.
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
    // The position is refreshed last, when means, depth sum and count already cover both objects.
    segmentation::update3dPosCentroid(cal, a);
}

void mergeObjs(const CalibrationParameter& cal, DepthObj& a, DepthObj& b, TOMatrix<int>& labelMap)
{
    // The contour is chosen before the pixels are added, because mergeBorder compares the two
    // objects' boxes and sizes as they were before the join. b keeps its own data and has to be
    // taken off the list by the caller.
    segmentation::setObjId(a.curObjId, b.pixels, labelMap);
    mergeBorder(cal, b, a);
    addPixelsOf(cal, b, a);
}

namespace {

// Merges into `a` every object from `from` on that is not full size, keeps
// the union within one person's size and passes `close` (a grows as it goes).
template <class Close>
void mergeInto(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>::iterator a,
               std::list<DepthObj>::iterator from, std::list<DepthObj>& objs, Close close)
{
    // The walk goes forward once: an object refused early is not tried again after a has grown.
    // The comparison with a lets the walk start at or before a without merging it into itself.
    for (auto b = from; b != objs.end();) {
        if (b == a || !isJoinable(*a, *b, close)) {
            ++b;
            continue;
        }
        mergeObjs(cal, *a, *b, labelMap);
        // Erasing from a std::list invalidates only the erased element's iterator, so a stays
        // usable and the walk goes on with the successor.
        b = objs.erase(b);
    }
}

template <class Close>
void mergeList(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>& objs, Close close)
{
    for (auto a = objs.begin(); a != objs.end(); ++a) {
        auto next = std::next(a);
        // a's height is tested here once, before its pass. isJoinable looks only at the height of
        // the other object, so further limits on a growing a must come from the union size or from
        // the pair test.
        if (isNormalSizeObj(*a) || next == objs.end())
            continue;
        mergeInto(cal, labelMap, a, next, objs, close);
    }
}

// Walks `n` pixels of one line from `start` in steps of `step`; true when a
// pixel of object idA or idB is followed by a pixel of the other across a
// gap that bridges them.
bool isBridgedLine(const DepthBackground* bg, const TOMatrix<int>* foreground, const TOMatrix<int>& depthMap,
                   const TOMatrix<int>& labelMap, const std::vector<int>& others, int idA, int idB, int maxGap,
                   Pos start, Pos step, int n, int inset = 0)
{
    // Depth of the pixel `k` steps along the line when it belongs to `label`
    // and has a reading; `fallback` otherwise.
    auto depthOf = [&](int k, int label, int fallback) {
        // Falling back to the facing pixel's own depth keeps a piece thinner than the inset from
        // being refused for lack of an inner reading.
        const int x = start.x + k * step.x, y = start.y + k * step.y;
        if (k < 0 || k >= n || !labelMap.contains(x, y) || labelMap.get(x, y) != label)
            return fallback;
        const int d = depthMap.get(x, y);
        return d > 0 ? d : fallback;
    };
    // last is the label of the latest pixel seen of either piece, with 0 for none yet, so neither
    // identifier may be 0. farthestNotInFront is the largest depth in the gap that was not shown
    // to lie in front of the room.
    int last = 0, lastDepth = 0, gap = 0, farthestNotInFront = 0;
    bool gapOk = true;
    for (int i = 0; i < n; ++i) {
        const int x = start.x + i * step.x, y = start.y + i * step.y;
        // Leaving either map ends the whole line without a bridge.
        if (!labelMap.contains(x, y) || !depthMap.contains(x, y))
            return false;
        const int label = labelMap.get(x, y), d = depthMap.get(x, y);
        // Facing pixels at 2000 and 2100 with gap readings of 1500 are bridged, since 1500 is
        // below 2000; a wall at 3500 in the gap parts them. The strict comparison also refuses
        // facing pixels without a reading, because farthestNotInFront starts at 0. The previous
        // piece pixel sits at i - gap - 1: with i = 10, a gap of 3 and an inset of 2, positions 12
        // and 4 are compared.
        if (label == idA || label == idB) {
            // With an inset the depths are also compared `inset` pixels
            // inside both pieces, past the mixed readings of their rims.
            if (last != 0 && last != label && gapOk && gap <= maxGap && std::abs(d - lastDepth) < 300 &&
                farthestNotInFront < std::min(d, lastDepth) &&
                (inset == 0 || std::abs(depthOf(i + inset, label, d) - depthOf(i - gap - 1 - inset, last, lastDepth)) < 300))
                return true;
            // Each pixel of either piece restarts the gap, even one with the same label, so a gap
            // is measured between the two nearest facing pixels.
            last = label;
            lastDepth = d;
            gap = 0;
            farthestNotInFront = 0;
            gapOk = true;
            continue;
        }
        if (last == 0)
            continue;
        // Pixels without a reading still lengthen the gap. A pixel of another object spoils it
        // until the next pixel of a or b.
        ++gap;
        if (std::find(others.begin(), others.end(), label) != others.end())
            gapOk = false;
        // A pixel without a reading neither bridges nor parts the pieces.
        if (!gapOk || d <= 0)
            continue;
        // Without a background g is 0 and no pixel counts as in front of the room, so each reading
        // in the gap has to be nearer than both facing pixels.
        const int g = bg ? ghosts::bgDepthAt(*bg, x, y) : 0;
        const bool inFrontOfRoom =
            foreground && foreground->contains(x, y) && foreground->get(x, y) == 1 && g > 0 && d < g;
        if (!inFrontOfRoom)
            farthestNotInFront = std::max(farthestNotInFront, d);
    }
    return false;
}

} // namespace

void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>::iterator a,
                    std::list<DepthObj>::iterator from, std::list<DepthObj>& objs)
{
    // a's own height is not tested on this path; a caller that wants full-size objects left alone
    // has to check that first.
    mergeInto(cal, labelMap, a, from, objs,
              [&cal](const DepthObj& x, const DepthObj& y) { return isCloseObj(cal, x, y); });
}

void mergeCloseObjs(const CalibrationParameter& cal, TOMatrix<int>& labelMap, std::list<DepthObj>& objs)
{
    mergeList(cal, labelMap, objs, [&cal](const DepthObj& x, const DepthObj& y) { return isCloseObj(cal, x, y); });
}

namespace {

int countLines(const CalibrationParameter& cal, const DepthBackground* bg, const TOMatrix<int>* foreground,
               const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs,
               const DepthObj& a, const DepthObj& b, int inset = 0)
{
    // Only labels of listed objects block a bridge. Other labels in the gap are judged by their
    // depth alone.
    std::vector<int> others;
    for (const DepthObj& o : objs)
        if (o.curObjId != a.curObjId && o.curObjId != b.curObjId)
            others.push_back(o.curObjId);
    const int maxGap = mmToPixels(cal, 300, a);
    // Each row and each column of the joint box adds at most 1, so rows and columns together form
    // the count. The box edges are inclusive, hence the + 1 in the lengths.
    Rect u;
    mergeRect(a.bbox, b.bbox, u);
    const int w = u.xBottom - u.xTop + 1, h = u.yBottom - u.yTop + 1;
    int lines = 0;
    for (int y = u.yTop; y <= u.yBottom; ++y)
        lines += isBridgedLine(bg, foreground, depthMap, labelMap, others, a.curObjId, b.curObjId, maxGap,
                               Pos(u.xTop, y), Pos(1, 0), w, inset);
    for (int x = u.xTop; x <= u.xBottom; ++x)
        lines += isBridgedLine(bg, foreground, depthMap, labelMap, others, a.curObjId, b.curObjId, maxGap,
                               Pos(x, u.yTop), Pos(0, 1), h, inset);
    return lines;
}

// No gap of at most 300 mm in pixels parts boxes farther apart; lines of at
// least 20 mm in pixels (3 lines at least) make a contact.
bool areBoxesWithinGap(const CalibrationParameter& cal, const DepthObj& a, const DepthObj& b)
{
    // This cheap test spares the line scan for distant pairs. Edges are one farther apart than the
    // pixels between them: columns 10 and 14 have 3 pixels between and differ by 4, hence maxGap +
    // 1.
    const int maxGap = mmToPixels(cal, 300, a);
    return a.bbox.xTop - b.bbox.xBottom <= maxGap + 1 && b.bbox.xTop - a.bbox.xBottom <= maxGap + 1 &&
           a.bbox.yTop - b.bbox.yBottom <= maxGap + 1 && b.bbox.yTop - a.bbox.yBottom <= maxGap + 1;
}

int minContactLines(const CalibrationParameter& cal, const DepthObj& a)
{
    // With fy = 500 this asks for 5 lines at 2000 mm; at 4000 mm the 2 lines computed are raised
    // to 3, so that a stray line or two makes no contact.
    return std::max(3, mmToPixels(cal, 20, a));
}

} // namespace

int countBridgedLines(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                      const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs,
                      const DepthObj& a, const DepthObj& b)
{
    return countLines(cal, &bg, &foreground, depthMap, labelMap, objs, a, b);
}

int countTouchingLines(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                       const std::list<DepthObj>& objs, const DepthObj& a, const DepthObj& b)
{
    // The null background and foreground leave the depth map as the only evidence, and the inset
    // adds the second depth comparison inside the pieces.
    return countLines(cal, nullptr, nullptr, depthMap, labelMap, objs, a, b, kTouchInset);
}

bool isTouchingPiece(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                     const std::list<DepthObj>& objs, const DepthObj& body, const DepthObj& piece)
{
    // Only the piece's height is tested, so a full-size body can still take a piece as long as the
    // union fits.
    if (isNormalSizeObj(piece) || isTooBigTotalSize(body, piece) || !areBoxesWithinGap(cal, body, piece))
        return false;
    return countTouchingLines(cal, depthMap, labelMap, objs, body, piece) >= minContactLines(cal, body);
}

bool isBridgedPiece(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                    const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs,
                    const DepthObj& a, const DepthObj& b)
{
    // The cheap tests run before the scan of the maps. Here both heights are tested, so an object
    // that has grown to full size during a pass stops absorbing.
    if (isNormalSizeObj(a) || isNormalSizeObj(b) || isTooBigTotalSize(a, b) || !areMeanDepthsClose(a, b) ||
        !areBoxesWithinGap(cal, a, b))
        return false;
    return countBridgedLines(cal, bg, foreground, depthMap, labelMap, objs, a, b) >= minContactLines(cal, a);
}

void mergeBridgedObjs(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& foreground,
                      const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, std::list<DepthObj>& objs)
{
    // The maps and the list are captured by reference on purpose: after a join the absorbed pixels
    // already carry x's label and the absorbed object no longer blocks lines.
    mergeList(cal, labelMap, objs, [&](const DepthObj& x, const DepthObj& y) {
        return isBridgedPiece(cal, bg, foreground, depthMap, labelMap, objs, x, y);
    });
}

bool isCloseBorderPixel(const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, const DepthObj& x,
                        const DepthObj& y, Pos p1, Pos p2)
{
    // Both positions are checked against both maps before anything is read.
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
    // The two positions lie 6 pixels apart around the contour point, so they can land on either
    // side of a thin seam between the objects.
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
    // The vertical pair is tried only if the horizontal one fails, so a contour point counts once
    // at most.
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
    // Scanning the shorter contour means fewer points to test; on a tie a is scanned.
    const bool aShorter = a.border.size() <= b.border.size();
    int count = 0;
    computeCloseBorderPixelCount(labelMap, depthMap, aShorter ? a : b, aShorter ? b : a, count);
    const int pixels = a.bbox.xBottom - a.bbox.xTop;
    if (pixels <= 0)
        return false;
    // The scale is always a's, even if b's contour was scanned. A box 50 pixels and 250 mm wide
    // gives 5 mm per pixel, so 41 points (205 mm) pass and 40 (200 mm) do not.
    const float mmPerPixel = float(a.worldBbox.xBottom - a.worldBbox.xTop) / float(pixels);
    return float(count) * mmPerPixel > 200;
}

bool isTooBigTotalArea(const DepthObj& a, const DepthObj& b)
{
    // Areas are scaled to a common distance before they are added: at 3000 mm, 9000 and 7000
    // pixels add up to 16000 and are too big.
    return resegmentation::computeStandardArea(int(a.pos3D.z), a.count) +
               resegmentation::computeStandardArea(int(b.pos3D.z), b.count) >
           15000;
}

bool isTotalTooBig(const DepthObj& a, const DepthObj& b) { return isTooBigTotalSize(a, b) || isTooBigTotalArea(a, b); }

} // namespace merging
