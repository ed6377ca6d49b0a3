/*
 * Turns the differences between an object's previous and current state into speeds, and combines
 * these with the learnt background to set isFalling and isColliding. On the fall path,
 * checkFalling first updates the centroid's motion, then classify chooses head or centroid, takes
 * a longer-term speed from the position history and looks for a surface below. The histories must
 * be ordered newest first, as insertTimePos3D builds them. Since y points down, a positive y speed
 * is a descent. The collision tests are separate from this path and compare background depths
 * around the head with the head's own depth.
 */
#include "Motion.h"

#include "Correspondence.h"
#include "DepthSegmentation.h"
#include "HeadSearch.h"

#include <algorithm>
#include <cmath>

namespace ObjMotion {

namespace {

// Seconds from t0 to t1; false when no time passed.
bool seconds(std::uint64_t t0, std::uint64_t t1, float& s)
{
    // Keeps the unsigned subtraction from wrapping and the callers from dividing by zero.
    if (t1 <= t0)
        return false;
    s = float(t1 - t0) / 1000.0f;
    return true;
}

Geometry::Pos3D difference(const Geometry::Pos3D& a, const Geometry::Pos3D& b)
{
    return Geometry::Pos3D(a.x - b.x, a.y - b.y, a.z - b.z);
}

float length(const Geometry::Pos3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool hasHead(const DepthObj& o)
{
    return !o.headCenters.empty();
}

int lastRowOf(const TOMatrix<int>& map)
{
    return std::min(479, map.height - 1);
}

} // namespace

void updateMotionProperty(const TOMatrix<int>& mask, DepthObj& obj)
{
    // Label 2 is background. With a count of 1000, 11 moved pixels set the state and 10 do not; a
    // count of 0 gives false.
    int moved = 0;
    for (const DepthPix& p : obj.pixels)
        if (mask.at(p.x, p.y) != 2)
            ++moved;
    obj.motionState = obj.count > 0 && float(moved) / float(obj.count) > 0.01f;
}

void updateMotionProperty(const TOMatrix<int>& mask, std::list<DepthObj>& objs)
{
    for (DepthObj& o : objs)
        updateMotionProperty(mask, o);
}

bool computeMotion(const Motion& previous, std::uint64_t t0, std::uint64_t t1, const Geometry::Pos3D& p0,
                   const Geometry::Pos3D& p1, Motion& out)
{
    float s = 0;
    if (!seconds(t0, t1, s))
        return false;
    const double dt = s;
    const double dt2 = dt / 1000;
    Motion m;
    // Moving 30 mm down in 100 ms gives a y speed of 30 / 0.1 = 300.
    m.speed = Geometry::Pos3D(float((p1.x - p0.x) / dt), float((p1.y - p0.y) / dt), float((p1.z - p0.z) / dt));
    m.acceleration = Geometry::Pos3D(float((m.speed.x - previous.speed.x) / dt2),
                                     float((m.speed.y - previous.speed.y) / dt2),
                                     float((m.speed.z - previous.speed.z) / dt2));
    out = m;
    return true;
}

bool computeYtopMotion(const DepthObj& prev, DepthObj& cur)
{
    float s = 0;
    if (!seconds(prev.timestamp, cur.timestamp, s))
        return false;
    // The speed must be set first, as the acceleration is its change since prev.
    cur.yTopSpeed = float(cur.worldBbox.yTop - prev.worldBbox.yTop) / s;
    cur.yTopAcceleration = (cur.yTopSpeed - prev.yTopSpeed) / (s / 1000.0f);
    return true;
}

// Compares the centroid's shift with dy, a reference taken from the head centres when both objects
// have head candidates, otherwise from the box tops. More than twice the reference in the same
// direction is abnormal: 90 mm against 30 gives 3. Opposite directions give a negative ratio,
// which is not. dy is set in either case, for the caller to use as a substitute.
bool isAbnormalChangeVerticalCentroidPosition(const DepthObj& prev, const DepthObj& cur, float& dy)
{
    if (hasHead(prev) && hasHead(cur))
        dy = cur.headCenter.pos3D.y - prev.headCenter.pos3D.y;
    else
        dy = float(cur.worldBbox.yTop - prev.worldBbox.yTop);
    return (cur.pos3D.y - prev.pos3D.y) / dy > 2;
}

// The head has jumped only if it moved more than twice as far as both the box top and the
// centroid, in their direction. One of them keeping pace is enough to accept the shift.
bool isAbnormalChangeVerticalHeadPosition(const DepthObj& prev, const DepthObj& cur)
{
    if (!hasHead(prev) || !hasHead(cur))
        return false;
    const float h = cur.headCenter.pos3D.y - prev.headCenter.pos3D.y;
    return h / float(cur.worldBbox.yTop - prev.worldBbox.yTop) > 2 && h / (cur.pos3D.y - prev.pos3D.y) > 2;
}

// An abnormal centroid shift is replaced by dy while the speed is computed, so a jump of 90 mm
// beside a head shift of 30 counts as 30. computeMotion must stay between the two corrections of
// pos3D.y, because it reads the substituted value.
bool computeCentroidMotion(const DepthObj& prev, DepthObj& cur)
{
    float dy = 0;
    const bool abnormal = isAbnormalChangeVerticalCentroidPosition(prev, cur, dy);
    if (abnormal)
        cur.pos3D.y = prev.pos3D.y + dy;
    const bool moved =
        computeMotion(prev.centroidMotion, prev.timestamp, cur.timestamp, prev.pos3D, cur.pos3D, cur.centroidMotion);
    if (abnormal)
        cur.pos3D.y -= dy; // the object keeps the previous height
    return moved;
}

bool computeHeadMotion(const DepthObj& prev, DepthObj& cur)
{
    if (!hasHead(prev) || !hasHead(cur) || isAbnormalChangeVerticalHeadPosition(prev, cur))
        return false;
    // Head motion is only carried on from a non-zero previous speed; otherwise cur.headMotion
    // stays as it was.
    const Geometry::Pos3D& v = prev.headMotion.speed;
    if (v.x == 0 && v.y == 0 && v.z == 0)
        return false;
    Motion m;
    if (!computeMotion(prev.headMotion, prev.timestamp, cur.timestamp, prev.headCenter.pos3D, cur.headCenter.pos3D,
                       m))
        return false;
    // Tested on the local result, so a rejected motion does not reach cur.headMotion.
    if (std::fabs(m.acceleration.y) > 20)
        return false;
    cur.headMotion = m;
    return true;
}

void insertTimePos3D(const Geometry::Pos3D& p, std::uint64_t time, std::list<TimePos3D>& history)
{
    TimePos3D entry;
    entry.pos = p;
    entry.time = time;
    history.push_front(entry);
    if (history.size() < 3)
        return;
    // Heights 100, 400, 120 from newest to oldest turn the middle one into 110. x and z are
    // averaged too, while the entry keeps its time. The comparisons are strict, so two equal
    // heights in a row are not a spike.
    auto first = history.begin();
    auto second = std::next(first);
    auto third = std::next(second);
    if (second->pos.y > first->pos.y && second->pos.y > third->pos.y)
        second->pos = Geometry::Pos3D((p.x + third->pos.x) / 2, (p.y + third->pos.y) / 2, (p.z + third->pos.z) / 2);
}

void removeOldHeadPos(std::list<TimePos3D>& history)
{
    if (history.empty())
        return;
    const std::uint64_t newest = history.front().time;
    // Relies on the newest-first order: the first expired entry and all behind it go. The test
    // newest > e.time keeps a later time from wrapping into a huge age.
    auto old = std::find_if(history.begin(), history.end(),
                            [newest](const TimePos3D& e) { return newest > e.time && newest - e.time > 999999; });
    history.erase(old, history.end());
}

bool computeSpeed(std::uint64_t t0, std::uint64_t t1, const Geometry::Pos3D& p0, const Geometry::Pos3D& p1,
                  Geometry::Pos3D& speed)
{
    float s = 0;
    if (!seconds(t0, t1, s))
        return false;
    speed = Geometry::Pos3D((p1.x - p0.x) / s, (p1.y - p0.y) / s, (p1.z - p0.z) / s);
    return true;
}

bool computeSpeed(const std::list<TimePos3D>& history, Geometry::Pos3D& speed)
{
    if (history.size() < 2)
        return false;
    const TimePos3D& newest = history.front();
    const TimePos3D& before = *std::next(history.begin());
    return computeSpeed(before.time, newest.time, before.pos, newest.pos, speed);
}

// Walks back until an entry lies far enough above p and measures from there. The callers depend on
// what is left in speed: an expired entry met first sets speed.y to -100, an exhausted history
// leaves speed as it was, and a qualifying entry writes it even if the result is false because
// speed.y exceeds 10.
bool computeHeadSpeed(const Geometry::Pos3D& p, std::uint64_t time, const std::list<TimePos3D>& history,
                      Geometry::Pos3D& speed)
{
    for (const TimePos3D& e : history) {
        if (time > e.time && time - e.time > 1000000) {
            speed.y = -100;
            return false;
        }
        if (p.y - e.pos.y > 300)
            return computeSpeed(e.time, time, e.pos, p, speed) && speed.y <= 10;
    }
    return false;
}

void checkFalling(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                  const TOMatrix<int>& depthMap, const DepthObj& prev, DepthObj& cur)
{
    cur.isFalling = false;
    // An object with a head whose box reaches column 0 or 639 ends as not falling, before its
    // motion is updated.
    if ((cur.bbox.xTop == 0 || cur.bbox.xBottom >= 639) && hasHead(cur))
        return;
    computeYtopMotion(prev, cur);
    // Has to run before classify, which reads the centroid's speed and its corrected height.
    computeCentroidMotion(prev, cur);
    classify(cal, bg, labelMap, depthMap, cur);
}

void classify(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
              const TOMatrix<int>& depthMap, DepthObj& obj)
{
    // The head decides when it lies above the centroid, and the centroid test is then not tried,
    // whatever the outcome. The early returns leave isFalling untouched, so it must be cleared
    // beforehand, as checkFalling does.
    if (hasHead(obj) && obj.pos3D.y > obj.headCenter.pos3D.y) {
        if (!computeHeadSpeed(obj.headCenter.pos3D, obj.timestamp, obj.headPositions, obj.motion.speed))
            return;
        const Geometry::Pos3D& v = obj.motion.speed;
        // Together with isFallingHead this admits y speeds from 2 to 4, at most five times the
        // centroid's, with a total speed below 6. A speed of (1, 3, 2) has the squared length 14,
        // so with a centroid y speed of 1 it goes on to the background test.
        if (v.y > 5 * obj.centroidMotion.speed.y || v.y > 4 || v.x * v.x + v.y * v.y + v.z * v.z >= 36)
            return;
        if (isFallingHead(cal, bg, labelMap, depthMap, obj))
            obj.isFalling = true;
        return;
    }
    if (isUndefinedCentroidState(obj))
        return;
    obj.isFalling = isFallingCentroid(cal, bg, labelMap, depthMap, obj);
}

// Modifies the object: a qualifying history entry replaces the centroid speed computed from the
// last step. An expired history's -100 passes here but then fails the minimum of 1 in
// isFallingCentroid. That test must come afterwards, and so sees y speeds of at most 2.
bool isUndefinedCentroidState(DepthObj& obj)
{
    computeHeadSpeed(obj.pos3D, obj.timestamp, obj.centroidPositions, obj.centroidMotion.speed);
    return obj.centroidMotion.speed.y > 2;
}

bool isFallingCentroid(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                       const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    return obj.centroidMotion.speed.y >= 1 && isCentroidCloseToBg(cal, bg, labelMap, depthMap, obj);
}

bool isFallingHead(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                   const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    return obj.motion.speed.y >= 2 && isHeadCloseToBg(cal, bg, labelMap, depthMap, obj);
}

bool isHeadCloseToBg(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                     const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    // Stays empty for a head at depth 0, and the answer is then false.
    std::list<Geometry::CoOrdinate2D> points;
    findClosePointsBelowHead(cal, obj.headCenter, lastRowOf(labelMap), points);
    return hasPointWithSimilarDepth(points, bg, labelMap, depthMap, obj.curObjId, int(obj.headCenter.pos3D.z));
}

bool isCentroidCloseToBg(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                         const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    std::list<Geometry::CoOrdinate2D> points;
    findClosePointsBelowCentroid(cal, Pos(int(obj.meanX), int(obj.meanY)), obj.pos3D, lastRowOf(labelMap), points);
    return hasPointWithSimilarDepth(points, bg, labelMap, depthMap, obj.curObjId, int(obj.pos3D.z));
}

// Projects the point 500 mm below the centroid to an image row and collects the column from the
// centroid's pixel to there. With cy 240, fy 525, y 100 and z 3000 the row is 240 + 525 * 600 /
// 3000 = 345, limited to lastRow. A depth truncated to 0 cannot be projected and adds no points.
void findClosePointsBelowCentroid(const CalibrationParameter& cal, Pos from, const Geometry::Pos3D& centroid,
                                  int lastRow, std::list<Geometry::CoOrdinate2D>& points)
{
    const int z = int(centroid.z);
    if (z == 0)
        return;
    const int row = std::min(lastRow, int(cal.cy) + int(cal.fy) * int(500 + centroid.y) / z);
    Geometry::getPoints(Geometry::CoOrdinate2D(from.x, from.y), Geometry::CoOrdinate2D(from.x, row), points);
}

void findClosePointsBelowHead(const CalibrationParameter& cal, const HeadCenter& head, int lastRow,
                              std::list<Geometry::CoOrdinate2D>& points)
{
    const int z = int(head.pos3D.z);
    if (z == 0)
        return;
    // Adding the radius makes the 500 mm start at the head's lower edge: y -200 and radius 100
    // give a target height of 400.
    const int row = std::min(lastRow, int(cal.cy) + int(cal.fy) * int(head.pos3D.y + head.radius + 500) / z);
    Geometry::getPoints(Geometry::CoOrdinate2D(head.pos.x, head.pos.y), Geometry::CoOrdinate2D(head.pos.x, row),
                        points);
}

// A point counts if the learnt background there, or the measured depth of another region, differs
// from `depth` by less than 100. The object's own pixels are kept out of the second test, since
// they would match their own depth. For depth 2000, 2099 counts and 2100 does not.
bool hasPointWithSimilarDepth(const std::list<Geometry::CoOrdinate2D>& points, const Background& bg,
                              const TOMatrix<int>& labelMap, const TOMatrix<int>& depthMap, int label, int depth)
{
    for (const Geometry::CoOrdinate2D& p : points) {
        float b = 0;
        bg.getBgDepth(p.x, p.y, b);
        if (std::fabs(b - float(depth)) < 100)
            return true;
        if (labelMap.at(p.x, p.y) != label && std::abs(depthMap.at(p.x, p.y) - depth) < 100)
            return true;
    }
    return false;
}

bool findStartingFarthestPoint(const CalibrationParameter& cal, const TOMatrix<int>&, const TOMatrix<int>& depthMap,
                               const DepthObj& obj, FallingDescription& desc)
{
    const Pos centre(int(obj.meanX), int(obj.meanY));
    const Pos* farthest = nullptr;
    int best = 0;
    for (const Pos& p : obj.border) {
        if (p.y < centre.y || !depthMap.contains(p.x, p.y))
            continue;
        const int d = (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
        // Squared distances are enough for ordering, and starting from 0 excludes the centre
        // itself.
        if (d > best) {
            best = d;
            farthest = &p;
        }
    }
    if (!farthest)
        return false;
    Geometry::Pos3D q;
    segmentation::computeWorldCordinate(cal, depthMap, farthest->x, farthest->y, q);
    desc.startingFarthestPoint = *farthest;
    desc.startingFarthestPoint3D = q;
    desc.startingHeadFootDist = length(difference(q, obj.headCenter.pos3D));
    return true;
}

bool setupStartingFallingState(const CalibrationParameter& cal, const TOMatrix<int>& labelMap,
                               const TOMatrix<int>& depthMap, DepthObj& obj)
{
    // Starting from the current description carries over the fields not set here, and working on a
    // copy lets a failed search leave the object alone.
    FallingDescription desc = obj.curFallingDescription;
    desc.startingAngle = obj.centroidHeadAngle;
    desc.startingHeadPos = obj.headCenter.pos3D;
    if (!findStartingFarthestPoint(cal, labelMap, depthMap, obj, desc))
        return false;
    obj.isPotentialFalling = true;
    obj.curFallingDescription = desc;
    obj.fallingDescription = desc;
    return true;
}

bool computeBaseCentroid(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const DepthObj& obj,
                         Geometry::Pos3D& out)
{
    if (!hasHead(obj))
        return false;
    double sx = 0, sy = 0, sz = 0;
    int n = 0;
    for (const Pos& p : obj.border) {
        if (!depthMap.contains(p.x, p.y))
            continue;
        Geometry::Pos3D q;
        segmentation::computeWorldCordinate(cal, depthMap, p.x, p.y, q);
        if (!isBasePoint(q, obj.pos3D, obj.headCenter.pos3D))
            continue;
        sx += q.x;
        sy += q.y;
        sz += q.z;
        ++n;
    }
    // Also protects the divisions below.
    if (n == 0)
        return false;
    out = Geometry::Pos3D(float(sx / n), float(sy / n), float(sz / n));
    return true;
}

// A negative dot product means that q and the head lie more than 90 degrees apart as seen from the
// centroid. With the head at (0, -600, 0) and q at (100, 500, 0) relative to it, the product is
// -300000, so q is a base point. A point exactly sideways gives 0 and is not.
bool isBasePoint(const Geometry::Pos3D& q, const Geometry::Pos3D& centroid, const Geometry::Pos3D& head)
{
    const Geometry::Pos3D a = difference(head, centroid);
    const Geometry::Pos3D b = difference(q, centroid);
    return a.x * b.x + a.y * b.y + a.z * b.z < 0;
}

bool isBaseChange(const Geometry::Pos3D& a, const Geometry::Pos3D& b)
{
    return length(difference(a, b)) > 100;
}

bool isBaseChange(const Pos&, const Pos&)
{
    return false;
}

// Accepts a background from 100 mm in front of p to 200 mm behind it, ends included: 2400 to 2700
// for z 2500. Depth 0 and positions outside the image or the model count as no collision.
bool isCollidingPos(const CalibrationParameter& cal, const Geometry::Pos3D& p, const Background& bg)
{
    const int z = int(p.z);
    if (z == 0)
        return false;
    const int x = int(cal.cx) + int(cal.fx) * int(p.x) / z;
    const int y = int(cal.cy) + int(cal.fy) * int(p.y) / z;
    if (x < 0 || y < 0 || x > 639 || y > 479 || !bg.pixels.contains(x, y))
        return false;
    float b = 0;
    bg.getBgDepth(x, y, b);
    return p.z - 100 <= b && b <= p.z + 200;
}

bool isCollidingPosition(const CalibrationParameter& cal, const Background& bg, const Geometry::Pos3D& p,
                         const DepthObj& obj)
{
    const float r = obj.headCenter.radius;
    // One radius to the left, right, above and below, all at the depth of p; p itself is not
    // probed.
    const Geometry::Pos3D probes[4] = {{p.x - r, p.y, p.z}, {p.x + r, p.y, p.z}, {p.x, p.y - r, p.z},
                                       {p.x, p.y + r, p.z}};
    for (const Geometry::Pos3D& q : probes)
        if (isCollidingPos(cal, q, bg))
            return true;
    return false;
}

void checkCollision(const CalibrationParameter& cal, const Background& bg, const DepthObj&, DepthObj& cur)
{
    cur.isColliding = isCollidingPosition(cal, bg, cur.headCenter.pos3D, cur);
}

void checkCollision(const CalibrationParameter& cal, const Background& bg, std::uint64_t dt, DepthObj& obj)
{
    // isColliding keeps its earlier value here rather than being cleared.
    if (!hasHead(obj))
        return;
    Geometry::Pos3D predicted;
    Correspondence::computePredictedHeadPosition(obj, obj.timestamp + dt, predicted);
    obj.isColliding = isCollidingPosition(cal, bg, predicted, obj);
}

namespace {

// Background depth at an image position of the model; false outside it.
bool bgDepthAt(const Background& bg, int x, int y, float& depth)
{
    if (!bg.pixels.contains(x, y))
        return false;
    bg.getBgDepth(x, y, depth);
    return true;
}

} // namespace

bool isCollidingPositionNew(const CalibrationParameter&, const Background& bg, const Geometry::Pos3D&,
                            const TOMatrix<int>&, const TOMatrix<int>& depthMap, const DepthObj& obj)
{
    const Pos& head = obj.headCenter.pos;
    if (!depthMap.contains(head.x, head.y))
        return false;
    const int d = depthMap.get(head.x, head.y);
    if (d == 0)
        return false;
    // A radius of 100 gives a reach of 120 pixels.
    const int reach = int(120 * obj.headCenter.radius / 100);
    for (int k = 0; k < 32; k += 4) {
        Pos probe;
        float b = 0;
        if (!headSearch::computePixCoOrdinate(depthMap, head, reach, k, probe) || !bgDepthAt(bg, probe.x, probe.y, b))
            continue;
        // With d 2000, whole background depths from 2001 to 2299 count.
        if (b != 0 && float(d) < b && b < float(d + 300))
            return true;
    }
    return false;
}

bool isCollidingPoint(const CalibrationParameter&, const Pos& from, const Pos& to, const Background& bg,
                      const TOMatrix<int>& labelMap, const TOMatrix<int>&, int depth, const DepthObj& obj)
{
    std::list<Geometry::CoOrdinate2D> points;
    Geometry::getPoints(Geometry::CoOrdinate2D((from.x + to.x) / 2, (from.y + to.y) / 2),
                        Geometry::CoOrdinate2D(from.x, from.y), points);
    for (const Geometry::CoOrdinate2D& p : points) {
        float b = 0;
        // Such pixels are skipped without ending the walk; contains has to come before get.
        if (!labelMap.contains(p.x, p.y) || labelMap.get(p.x, p.y) == obj.curObjId || !bgDepthAt(bg, p.x, p.y, b))
            continue;
        // For depth 2000 a background at 2031 counts and one at 2030 does not.
        if (b > float(depth + 30))
            return true;
    }
    return false;
}

void checkCollisionNew(const CalibrationParameter& cal, const Background& bg, const TOMatrix<int>& labelMap,
                       const TOMatrix<int>& depthMap, DepthObj& obj)
{
    obj.isColliding = isCollidingPositionNew(cal, bg, obj.headCenter.pos3D, labelMap, depthMap, obj);
}

bool checkCollidingMotion(const DepthObj&, const DepthObj&)
{
    return false;
}

// The comparison is strict, so a threshold of 0 rejects even an object at rest.
bool isSmallMotion(const Geometry::Pos3D& v, float threshold)
{
    return length(v) < threshold;
}

} // namespace ObjMotion
