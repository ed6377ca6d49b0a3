/*
 * Sorts segmented objects that are not things in front of the learnt background out of the object
 * list, pixel by pixel against that background and the depth map. Three extractors move whole
 * objects, or the still part of one, into a ghost list, and the noise eliminators erase objects
 * outright. The extractors share the margin of isBehindBackground or the outline tests, with sizes
 * turned into pixels at the object's own depth. extractGhostObjs empties the ghost list while the
 * other two append to it, so with one shared list it has to run first. The distinctness history
 * lives in the objects themselves, so it works only if the same objects are passed in again.
 */
#include "GhostRemoval.h"

#include "DepthSegmentation.h"
#include "Resegmentation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ghosts {

int bgDepthAt(const DepthBackground& bg, int col, int row)
{
    // Starting from 0 keeps the answer at "no background" if the model writes nothing. The cast
    // below truncates, so a depth under 1 mm reads as no background too.
    float g = 0;
    bg.getBgDepth(col, row, g);
    return int(g);
}

int behindMargin(int backgroundDepth)
{
    // Multiplying before dividing keeps the 3 % in whole millimetres: 3000 gives 50 + 90 = 140,
    // and 2050 gives 50 + 61 = 111.
    return 50 + (3 * backgroundDepth) / 100;
}

bool isBehindBackground(int depth, int backgroundDepth)
{
    // A missing depth or a missing background (0) is never behind. The comparison is strict:
    // against a background at 3000, 3140 still belongs to it and 3141 is behind.
    return depth > 0 && backgroundDepth > 0 && depth > backgroundDepth + behindMargin(backgroundDepth);
}

int sensorDepthSpread(float focalLength, int depth)
{
    if (focalLength <= 0 || depth <= 0)
        return 0;
    // The square is taken in double, so a large depth cannot overflow an int. With a focal length
    // of 594 and a depth of 3000: 9000000 * 0.5 / (594 * 75) = 101 mm.
    const double z = depth;
    return int(z * z * kStillDisparitySpreadPx / (double(focalLength) * kSensorBaselineMm));
}

bool isSteadyBehind(float focalLength, int firstDepth, int depth)
{
    if (firstDepth <= 0 || depth <= 0)
        return false;
    // Taking the farther depth makes the test symmetric in its two readings. At focal length 594,
    // readings of 3000 and 3100 get 50 + 107 = 157 mm of margin, so their 100 mm difference counts
    // as still.
    const int margin = 50 + sensorDepthSpread(focalLength, std::max(firstDepth, depth));
    return std::abs(depth - firstDepth) <= margin;
}

namespace {

// 1200 mm (or `mm`) in pixels at the object's mean depth; 0 without a depth.
int mmToPixels(const CalibrationParameter& cal, float mm, const DepthObj& obj)
{
    // Whole millimetres, so a mean depth below 1 gives 0 pixels instead of a division by almost
    // nothing. With fy 594, 1200 mm at 3000 deep is 237 pixels.
    const float zi = float(int(obj.pos3D.z));
    return zi > 0 ? int(mm * cal.fy / zi) : 0;
}

} // namespace

bool checkGhostBorderPoint(Pos n, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           GhostBorderType& type)
{
    // Only n is checked against the maps; p must already lie inside both. `type` is written only
    // when the function returns true, which lets callers chain pair tests with ||.
    if (!labelMap.contains(n.x, n.y) || !depthMap.contains(n.x, n.y))
        return false;
    if (labelMap.get(n.x, n.y) == labelMap.get(p.x, p.y))
        return false;
    const int dn = depthMap.get(n.x, n.y), dp = depthMap.get(p.x, p.y);
    if (dn == 0)
        return false;
    // For p at 3000, a neighbour from 2996 to 3004 continues the surface, and one nearer than 2900
    // hides it. Whatever lies between or farther decides nothing, and the caller goes on to the
    // next neighbour.
    if (std::abs(dn - dp) <= 4) {
        type = ContinuousBorder;
        return true;
    }
    if (dn + 100 < dp) {
        type = OccludedBorder;
        return true;
    }
    return false;
}

bool isNotGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, int bgDepth)
{
    // A point without depth (0) counts as nearer than an existing background. Where the background
    // is 0 no point is nearer, so the neighbours decide.
    return depthMap.get(p.x, p.y) < bgDepth;
}

bool checkHorizontalGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int width,
                                     GhostBorderType& type)
{
    // Leaving out the edge columns keeps both neighbours inside the map. The left neighbour wins
    // when it decides, since || then skips the right one.
    return p.x != 0 && p.x + 1 != width &&
           (checkGhostBorderPoint(Pos(p.x - 1, p.y), p, depthMap, labelMap, type) ||
            checkGhostBorderPoint(Pos(p.x + 1, p.y), p, depthMap, labelMap, type));
}

bool checkVerticalGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int height,
                                   GhostBorderType& type)
{
    return p.y != 0 && p.y != height - 1 &&
           (checkGhostBorderPoint(Pos(p.x, p.y - 1), p, depthMap, labelMap, type) ||
            checkGhostBorderPoint(Pos(p.x, p.y + 1), p, depthMap, labelMap, type));
}

GhostBorderType classifyGhostBorderPoint(Pos p, const TOMatrix<int>& depthMap, int bgDepth,
                                         const TOMatrix<int>& labelMap)
{
    if (isNotGhostBorderPoint(p, depthMap, bgDepth))
        return NotGhostBorder;
    GhostBorderType type = UndecidedBorder;
    if (checkHorizontalGhostBorderPoint(p, depthMap, labelMap, labelMap.width, type) ||
        checkVerticalGhostBorderPoint(p, depthMap, labelMap, labelMap.height, type))
        return type;
    return UndecidedBorder;
}

bool isGhostObj(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                const TOMatrix<int>& labelMap, const DepthObj& obj)
{
    if (obj.border.empty())
        return false;
    float b = 0;
    // The background at the object's mean position must be at least 100 mm nearer than the
    // object's mean depth; otherwise the object cannot be a hole in it.
    bg.getBgDepth(int(obj.meanX), int(obj.meanY), b);
    if (b > obj.pos3D.z - 100)
        return false;
    const int s = mmToPixels(cal, 1200, obj);
    int c0 = 0, c1 = 0, c2 = 0;
    for (const Pos& p : obj.border) {
        switch (classifyGhostBorderPoint(p, depthMap, bgDepthAt(bg, p.x, p.y), labelMap)) {
        case ContinuousBorder: ++c0; break;
        case NotGhostBorder: ++c1; break;
        case OccludedBorder: ++c2; break;
        case UndecidedBorder: break;
        }
    }
    const int n = int(obj.border.size());
    // s is 1.2 m of outline in pixels. With s = 237, more than 118 border points nearer than their
    // background rule a ghost out, whatever the rest of the outline looks like.
    if (c1 > s / 2)
        return false;
    // Two ways to be a ghost: over three quarters of the outline continuous or occluded with more
    // than half of s continuous, or more than s continuous points alone. Undecided points count in
    // n only, so they weaken the first way. With s = 237 that takes at least 119 continuous
    // points, or 238.
    if (4 * (c0 + c2) > 3 * n && 2 * c0 > s)
        return true;
    return c0 > s && c0 > c1;
}

namespace {

bool isSeenThroughPixel(const std::vector<std::uint8_t>& steadyFrames, int width, int minFrames, const DepthPix& p,
                        int background)
{
    // Row-major index into the per-pixel frame counts. A vector too short for the pixel, or empty,
    // makes it not seen through. The counts are 8-bit, so a minFrames above 255 is never reached.
    const std::size_t k = std::size_t(p.x) + std::size_t(p.y) * std::size_t(width);
    return isBehindBackground(p.depth, background) && k < steadyFrames.size() && steadyFrames[k] >= minFrames;
}

// A depth on the background within the sensor's noise either side: a pixel
// whose background was just learnt again from what a ghost uncovered shows
// the room's depth steps around it for a while, foreground until the model
// has learnt them all. Such a pixel says nothing about what the object is.
bool isOnBackground(int depth, int background)
{
    // Against a background at 3000 this covers 2860 to 3140. The far limit is the one
    // isBehindBackground uses, so a depth cannot be both on the background and behind it.
    return !isBehindBackground(depth, background) && depth + behindMargin(background) >= background;
}

// One walk over an object's pixels that lie off their background (behind it
// or in front of it): how many there are, how many are seen through, and how
// many of the others lie behind their background without keeping still.
struct SeenThroughCounts
{
    // seenThrough and moving are disjoint parts of offBackground; what remains lies in front of
    // the background.
    int offBackground = 0;
    int seenThrough = 0;
    int moving = 0;
};

// Calls f(pixel, its background depth) for each pixel of `obj` off its
// background; returns how many there are.
template <class F>
int forEachOffBackground(const DepthBackground& bg, const DepthObj& obj, F f)
{
    int offBackground = 0;
    for (const DepthPix& p : obj.pixels) {
        const int g = bgDepthAt(bg, p.x, p.y);
        // Pixels without a background or on it are left out of the count, so they do not weaken
        // the shares computed from it. f receives g to spare a second lookup.
        if (g <= 0 || isOnBackground(p.depth, g))
            continue;
        ++offBackground;
        f(p, g);
    }
    return offBackground;
}

// What the ghost rules take for the object as a whole: at least
// kMinSeenThroughPixels pixels off their background, 90 % of them `part`.
bool isNineTenthsOfOffBackground(int part, int offBackground)
{
    // Whole-number form of the 90 % share: of 200 pixels off the background 180 pass and 179 do
    // not.
    return offBackground >= kMinSeenThroughPixels && 10 * part >= 9 * offBackground;
}

SeenThroughCounts countSeenThrough(const DepthBackground& bg, const std::vector<std::uint8_t>& steadyFrames,
                                   int width, int minFrames, const DepthObj& obj)
{
    SeenThroughCounts c;
    c.offBackground = forEachOffBackground(bg, obj, [&](const DepthPix& p, int g) {
        // A pixel that is not seen through is either behind without having kept still long enough,
        // which adds 1 to moving, or in front, which adds 0 and shows only in offBackground.
        if (isSeenThroughPixel(steadyFrames, width, minFrames, p, g))
            ++c.seenThrough;
        else
            c.moving += isBehindBackground(p.depth, g);
    });
    return c;
}

bool isSeenThroughAsAWhole(const SeenThroughCounts& c)
{
    return isNineTenthsOfOffBackground(c.seenThrough, c.offBackground);
}

bool isSeenThroughAndMoving(const SeenThroughCounts& c)
{
    // Tested after isSeenThroughAsAWhole, so it picks out mixed objects: 300 seen through and 200
    // moving of 500 is only 60 % still, and the object is to be split.
    return c.seenThrough >= kMinSeenThroughPixels && c.moving >= kMinSeenThroughPixels;
}

// The pixels of `obj` seen through gathered as one object with the
// segmentation's fields, and the others in `rest`.
void gatherSeenThroughPixels(const DepthBackground& bg, const std::vector<std::uint8_t>& steadyFrames, int width,
                             int minFrames, const DepthObj& obj, DepthObj& seenThrough, DepthPixList& rest)
{
    seenThrough = DepthObj();
    seenThrough.curObjId = obj.curObjId;
    seenThrough.timestamp = obj.timestamp;
    rest.clear();
    for (const DepthPix& p : obj.pixels) {
        const int g = bgDepthAt(bg, p.x, p.y);
        // The rest also takes pixels without a background or on it, so every pixel of the object
        // goes to one side or the other.
        if (g > 0 && isSeenThroughPixel(steadyFrames, width, minFrames, p, g))
            segmentation::addPixel(p, seenThrough);
        else
            rest.push_back(p);
    }
}

} // namespace

bool isSeenThroughObj(const DepthBackground& bg, const std::vector<std::uint8_t>& steadyFrames, int width,
                      int minFrames, const DepthObj& obj)
{
    return isSeenThroughAsAWhole(countSeenThrough(bg, steadyFrames, width, minFrames, obj));
}

namespace {

// Moves the objects `isGhost` holds for to the end of `ghosts`.
template <class IsGhost>
void moveToGhosts(std::list<DepthObj>& objs, std::list<DepthObj>& ghosts, IsGhost isGhost)
{
    for (auto o = objs.begin(); o != objs.end();) {
        // Taken before the splice, which relinks o into `ghosts`; stepping on from o afterwards
        // would walk the wrong list. Splicing moves the node without copying the object.
        const auto next = std::next(o);
        if (isGhost(*o))
            ghosts.splice(ghosts.end(), objs, o);
        o = next;
    }
}

} // namespace

void extractGhostObjs(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                      const TOMatrix<int>& labelMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts)
{
    ghosts.clear();
    moveToGhosts(objs, ghosts, [&](const DepthObj& o) { return isGhostObj(cal, bg, depthMap, labelMap, o); });
}

void extractSeenThroughObjs(const CalibrationParameter& cal, const DepthBackground& bg,
                            const std::vector<std::uint8_t>& steadyFrames, int width, int minFrames,
                            TOMatrix<int>& labelMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts)
{
    // The pieces wait here until the loop ends, so they are not themselves tested as objects in
    // this pass.
    std::list<DepthObj> pieces;
    DepthPixList rest;
    for (auto o = objs.begin(); o != objs.end();) {
        auto next = std::next(o);
        DepthObj seenThrough;
        // The pixels are gathered only for an object that is to be split.
        const SeenThroughCounts counts = countSeenThrough(bg, steadyFrames, width, minFrames, *o);
        if (isSeenThroughAsAWhole(counts)) {
            ghosts.splice(ghosts.end(), objs, o);
        } else if (isSeenThroughAndMoving(counts)) {
            gatherSeenThroughPixels(bg, steadyFrames, width, minFrames, *o, seenThrough, rest);
            std::list<DepthObj> left;
            resegmentation::extractObjs(cal, rest, left);
            // Nothing large enough remains to stand for the moving part. The object stays in
            // `objs` as it was, the gathered pixels are dropped, and the label map has not been
            // touched yet.
            if (left.empty()) {
                o = next;
                continue;
            }
            // The pieces take over the old object's time and get an outline; isGhostObj, for one,
            // gives up on an object with an empty border.
            for (DepthObj& piece : left) {
                piece.timestamp = o->timestamp;
                segmentation::constructBorder(piece);
            }
            pieces.splice(pieces.end(), left);
            // Has to come before the erase, since it reads the old object's pixels, and before
            // insertNewObjs below, so that the 2 stays only on pixels that end up in no piece.
            segmentation::setObjResults(o->pixels, 2, labelMap);
            ghosts.push_back(std::move(seenThrough));
            objs.erase(o);
        }
        o = next;
    }
    if (!pieces.empty())
        resegmentation::insertNewObjs(pieces, objs, labelMap);
}

bool hidesNeighbour(float focalLength, int depth, int neighbourDepth)
{
    // A neighbour without depth (0) is never farther, so it is not hidden. At focal length 594 a
    // pixel at 3000 has a margin of 164 mm to a neighbour at 3200 and hides it, but not one at
    // 3150, where the margin is 161.
    return depth > 0 && neighbourDepth > depth && !isSteadyBehind(focalLength, depth, neighbourDepth);
}

namespace {

// Whether the pixel at (x, y), `depth` deep, hides a farther surface within
// kHidingReach pixels in the direction (dx, dy): pixels without depth (the
// sensor's shadow beside a step) and pixels within the still margin of it
// (its own surface, or a reading mixed from both sides of the step) are
// looked past; a nearer surface ends the look (on that side the pixel is
// the hidden one).
bool hidesAlong(float focalLength, const TOMatrix<int>& depthMap, int x, int y, int dx, int dy, int depth)
{
    // Example at focal length 594 for a pixel at 3000: neighbours reading 0, 3100 and 4000 are
    // looked past, looked past as within the margin, and found hidden, so the answer is true at
    // the third step.
    for (int k = 1; k <= kHidingReach; ++k) {
        const int qx = x + k * dx, qy = y + k * dy;
        if (qx < 0 || qy < 0 || qx >= depthMap.width || qy >= depthMap.height)
            return false;
        const int q = depthMap.get(qx, qy);
        if (q == 0)
            continue;
        if (hidesNeighbour(focalLength, depth, q))
            return true;
        // The same test with the roles swapped: q hides this pixel, so anything beyond q is not
        // hidden by it.
        if (hidesNeighbour(focalLength, q, depth))
            return false;
    }
    return false;
}

} // namespace

int countHidingPixels(float focalLength, const TOMatrix<int>& depthMap, const DepthObj& obj, int limit)
{
    int hiding = 0;
    for (const DepthPix& p : obj.pixels) {
        if (!depthMap.contains(p.x, p.y))
            continue;
        // The depth comes from the map, not from the pixel's stored depth, so it is comparable
        // with the neighbours read from the same map.
        const int d = depthMap.get(p.x, p.y);
        if (d <= 0)
            continue;
        const bool hides = hidesAlong(focalLength, depthMap, p.x, p.y, -1, 0, d) ||
                           hidesAlong(focalLength, depthMap, p.x, p.y, 1, 0, d) ||
                           hidesAlong(focalLength, depthMap, p.x, p.y, 0, -1, d) ||
                           hidesAlong(focalLength, depthMap, p.x, p.y, 0, 1, d);
        // A pixel counts once however many directions it hides in. Stopping at limit + 1 is enough
        // for a caller that only asks whether the limit is exceeded, and saves walking the rest of
        // a large object.
        if (hides && ++hiding > limit)
            break;
    }
    return hiding;
}

bool isUncoveredRoomObj(const CalibrationParameter& cal, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                        const DepthObj& obj)
{
    int behind = 0;
    // Unlike countSeenThrough, this asks for no steadiness, so an object can qualify in the first
    // frame it appears.
    const int offBackground =
        forEachOffBackground(bg, obj, [&](const DepthPix& p, int g) { behind += isBehindBackground(p.depth, g); });
    if (!isNineTenthsOfOffBackground(behind, offBackground))
        return false;
    const int s = mmToPixels(cal, 1200, obj);
    // Without a usable mean depth there is no size to measure the outline against, and the object
    // is kept.
    if (s <= 0)
        return false;
    // The horizontal focal length sets the sensor margin, the vertical one the size. With fy 594
    // at 3000 deep the limit is 237 / 2 = 118 hiding pixels; the 119th keeps the object.
    return countHidingPixels(cal.fx, depthMap, obj, s / 2) <= s / 2;
}

void extractUncoveredRoomObjs(const CalibrationParameter& cal, const DepthBackground& bg,
                              const TOMatrix<int>& depthMap, std::list<DepthObj>& objs, std::list<DepthObj>& ghosts)
{
    moveToGhosts(objs, ghosts, [&](const DepthObj& o) { return isUncoveredRoomObj(cal, bg, depthMap, o); });
}

bool isDistinctObjCenter(int t, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                         const TOMatrix<int>& labelMap, const DepthObj& obj)
{
    const int cx = int(obj.meanX), cy = int(obj.meanY);
    // A window of at most 20 by 20 pixels around the mean position, clipped to the map, with the
    // upper ends excluded. A centre too far off to the side leaves no columns; missing rows simply
    // leave nothing to count.
    const int c0 = std::max(cx - 10, 0), c1 = std::min(cx + 10, labelMap.width - 1);
    const int r0 = std::max(cy - 10, 0), r1 = std::min(cy + 10, labelMap.height - 1);
    if (c0 >= c1)
        return false;
    int n = 0, noBg = 0, distinct = 0;
    for (int c = c0; c < c1; ++c)
        for (int r = r0; r < r1; ++r) {
            // Judges only pixels the label map gives to this object, so its identifier and the map
            // must agree when this is called.
            if (labelMap.get(c, r) != obj.curObjId)
                continue;
            ++n;
            const int g = bgDepthAt(bg, c, r), d = depthMap.get(c, r);
            if (g == 0)
                ++noBg;
            else if (std::abs(g - d) > t || isBehindBackground(d, g))
                ++distinct;
        }
    // At least 100 of up to 400 pixels must have a background for the centre to say anything; more
    // than 70 % of those must be distinct, so 71 of 100.
    const int valid = n - noBg;
    if (valid < 100)
        return false;
    return 10 * distinct > 7 * valid;
}

bool isDistinctObjBorder(const CalibrationParameter& cal, int tFar, int tNear, const DepthBackground& bg,
                         const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    const int s = mmToPixels(cal, 1200, obj);
    const int n = int(obj.border.size());
    int noBg = 0, distinct = 0;
    for (const Pos& p : obj.border) {
        const int d = depthMap.get(p.x, p.y), g = bgDepthAt(bg, p.x, p.y);
        if (g == 0)
            ++noBg;
        else if (g - d > tFar || d - g > tNear || isBehindBackground(d, g))
            ++distinct;
    }
    // Points without a background cannot speak against the object, so they count toward the
    // outline length, but fewer than s such points in all are too little evidence.
    const int total = distinct + noBg;
    if (s > total)
        return false;
    // With s = 237, 600 border points and 300 of them without background, 200 distinct points fail
    // here (the limit is 237) but pass below: 500 exceeds 474, and 4 * 500 exceeds 3 * 600.
    if (distinct > std::max((n - noBg) / 2, s))
        return true;
    return 2 * s < total && 4 * total > 3 * n;
}

bool isDistinctObj(const CalibrationParameter& cal, int farThreshold, int nearThreshold, const DepthBackground& bg,
                   const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj& obj)
{
    return isDistinctObjCenter(farThreshold, bg, depthMap, labelMap, obj) ||
           isDistinctObjBorder(cal, farThreshold, nearThreshold, bg, depthMap, obj);
}

void updateDistinctivenessCount(DepthObj& obj)
{
    // Counts repeats, not first sightings: from a count of 0 and wasDistinct false, three distinct
    // calls in a row give 0, 1, 2, and only then does isGoodDistinctHistory hold.
    if (obj.wasDistinct)
        ++obj.distinctCount;
    obj.wasDistinct = true;
}

bool isGoodDistinctHistory(const DepthObj& obj) { return obj.distinctCount > 1; }

void eliminateFlatNoise(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                        const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, std::list<DepthObj>& objs)
{
    for (auto o = objs.begin(); o != objs.end();) {
        if (isDistinctObj(cal, t, t, bg, depthMap, labelMap, *o)) {
            updateDistinctivenessCount(*o);
        } else if (isGoodDistinctHistory(*o)) {
            // Kept on its history. The count is left alone, but the next distinct call only sets
            // the flag again and adds nothing.
            o->wasDistinct = false;
        } else {
            // erase returns the following object, so the step at the end of the loop must be
            // skipped.
            o = objs.erase(o);
            continue;
        }
        ++o;
    }
}

float computeForegroundRatio(const DepthObj& obj, const TOMatrix<int>& fgMap, int label)
{
    // An object without pixels gets ratio 0 instead of a division by zero. Pixels outside the map
    // are not matched but still weigh in the divisor.
    if (obj.count <= 0)
        return 0.f;
    int n = 0;
    for (const DepthPix& p : obj.pixels)
        if (fgMap.contains(p.x, p.y) && fgMap.get(p.x, p.y) == label)
            ++n;
    return float(n) / float(obj.count);
}

void eliminateForegroundNoise(const TOMatrix<int>& fgMap, std::list<DepthObj>& objs, int label, float maxRatio)
{
    objs.remove_if([&](const DepthObj& o) {
        // People are exempt. For label 4 so is an object with a distinct count above 2, one more
        // than isGoodDistinctHistory asks for.
        if (o.isPerson || (label == 4 && o.distinctCount > 2))
            return false;
        return computeForegroundRatio(o, fgMap, label) > maxRatio;
    });
}

bool isFlat(const DepthBackground& bg, const TOMatrix<int>& depthMap, const DepthPix& p, int t)
{
    float g = 0;
    bg.getBgDepth(p.x, p.y, g);
    const float d = float(depthMap.get(p.x, p.y));
    return (g > d && g - d < float(t)) || (g < d && d - g < 400);
}

void updateCount(const DepthBackground& bg, const TOMatrix<int>& depthMap, const DepthPix& p, int t, int& flat,
                 int& noBg)
{
    float g = 0;
    bg.getBgDepth(p.x, p.y, g);
    // A pixel raises one of the two counters or neither; isFlatNoise finds the pixels that are not
    // flat by subtraction.
    if (g == 0)
        ++noBg;
    else if (isFlat(bg, depthMap, p, t))
        ++flat;
}

bool isFlatNoise(const CalibrationParameter& cal, int t, const DepthBackground& bg, const TOMatrix<int>& depthMap,
                 const DepthObj& obj)
{
    int flat = 0, noBg = 0;
    for (const DepthPix& p : obj.pixels)
        if (depthMap.contains(p.x, p.y) && bg.pixels.contains(p.x, p.y))
            updateCount(bg, depthMap, p, t, flat, noBg);
    const float depth = obj.count > 0 ? float(std::floor(obj.totalDepth / obj.count)) : 0.0f;
    // Side of a 200 mm square in pixels at the mean depth: with fy 594 at 3000 it is 39, so s2 is
    // 1521 and the limit below is 6084 pixels without a background. The 64-bit type keeps the
    // square from overflowing.
    const long long s = depth > 0 ? int(200 * cal.fy / depth) : 0;
    const long long s2 = s * s;
    if (4 * s2 < noBg)
        return false;
    const int withBg = obj.count - noBg;
    // Checking withBg first avoids dividing by zero when no pixel has a background.
    if (withBg > 0 && float(flat) / float(withBg) > (obj.isPerson ? 0.95f : 0.9f))
        return true;
    return s2 > withBg - flat;
}

void eliminateFlatNoiseOld(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                           const TOMatrix<int>& depthMap, std::list<DepthObj>& objs)
{
    objs.remove_if([&](const DepthObj& o) { return isFlatNoise(cal, t, bg, depthMap, o); });
}

bool isGhostBorderPoint(int, Pos n, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap)
{
    // Checks p against the maps as well, which checkGhostBorderPoint leaves to its caller. The
    // unnamed first parameter plays no part in the result.
    if (!labelMap.contains(n.x, n.y) || !labelMap.contains(p.x, p.y) || !depthMap.contains(n.x, n.y) ||
        !depthMap.contains(p.x, p.y))
        return false;
    return labelMap.get(n.x, n.y) != labelMap.get(p.x, p.y) &&
           std::abs(depthMap.get(n.x, n.y) - depthMap.get(p.x, p.y)) < 5;
}

bool isHorizontalGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                  int width)
{
    if (p.x == 0 || p.x + 1 == width)
        return false;
    return isGhostBorderPoint(label, Pos(p.x - 1, p.y), p, depthMap, labelMap) ||
           isGhostBorderPoint(label, Pos(p.x + 1, p.y), p, depthMap, labelMap);
}

bool isVerticalGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                int height)
{
    if (p.y == 0 || p.y == height - 1)
        return false;
    return isGhostBorderPoint(label, Pos(p.x, p.y - 1), p, depthMap, labelMap) ||
           isGhostBorderPoint(label, Pos(p.x, p.y + 1), p, depthMap, labelMap);
}

bool isGhostBorderPoint(int label, Pos p, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, int width,
                        int height)
{
    // An overload for a single point: the helpers call the two-point form above, so there is no
    // recursion.
    return isVerticalGhostBorderPoint(label, p, depthMap, labelMap, height) ||
           isHorizontalGhostBorderPoint(label, p, depthMap, labelMap, width);
}

} // namespace ghosts
