/*
 * Reads and writes head templates, places a template on an object in the image and turns the depth
 * and label maps around it into features. Placing copies the template, turns it toward the
 * object's centre, scales it by the object's depth and moves it to the head. A measuring function
 * then runs on each placed position and appends one value, in the order inner, shoulder, outer.
 * The two extractors share this path and differ in their measuring functions: one yields distances
 * to the head, the other fixed scores. Each kind of diagnostic file is written once per process.
 */
#include "HeadFeaturePos.h"

#include "DistanceHeadFeatureExtractor.h"
#include "LabelReader.h"
#include "SimpleHeadFeatureExtractor.h"
#include "SkeletonModel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>

namespace HeadFeatures {

bool loadHeadFeaturePos(const std::string& path, HeadFeaturePos& out, std::string& error)
{
    LabelReader in(path);
    HeadFeaturePos t;
    if (!in.ok() || !skeleton::loadListPos(in, "inner:", t.inner) || !skeleton::loadListPos(in, "outer:", t.outer) ||
        !skeleton::loadListPos(in, "shoulder:", t.shoulder)) {
        error = in.error().empty() ? "Unable to read the head template " + path : in.error();
        return false;
    }
    // The three lists are counted together, so any split between them that adds up to featureCount
    // is accepted.
    if (t.size() != std::size_t(featureCount)) {
        error = "The head template " + path + " holds " + std::to_string(t.size()) + " positions, not " +
                std::to_string(featureCount);
        return false;
    }
    out = std::move(t);
    return true;
}

// The argument order selects the format: with the stream first no count is written, while the
// overload with the stream last adds a "size:" line.
void saveListPos(std::ostream& out, const char* label, const std::list<Pos>& list)
{
    out << "\n" << label << "\n";
    for (const Pos& p : list)
        out << "\ncol: " << p.x << " line: " << p.y;
}

void saveListPos(const char* label, const std::list<Pos>& list, std::ostream& out)
{
    out << "\n" << label << "\n size: " << list.size();
    for (const Pos& p : list)
        out << "\ncol: " << p.x << " line: " << p.y;
}

// Written to the current working directory, replacing an earlier file. If the file cannot be
// opened, the output is dropped without a message.
void saveRotateHeadFeaturePos(Pos centre, Pos head, const HeadFeaturePos& placed)
{
    std::ofstream out("rotatedHeadFeaturePos.txt", std::ios::trunc);
    saveListPos("inner: ", placed.inner, out);
    saveListPos("outer: ", placed.outer, out);
    saveListPos("shoulder: ", placed.shoulder, out);
    out << "\n centroid: " << "\ncol: " << centre.x << " line: " << centre.y;
    out << "\n head: " << "\ncol: " << head.x << " line: " << head.y;
}

void saveHeadFeaturePos(const HeadFeaturePos& t, std::ostream& out)
{
    saveListPos(out, "inner: ", t.inner);
    saveListPos(out, "outer: ", t.outer);
    saveListPos(out, "shoulder: ", t.shoulder);
}

// Builds the rotation that turns the template's downward axis (0, 1) into the direction from head
// to centre. A centre straight below the head gives the identity. For head (100, 100) and centre
// (103, 104) the length is 5 and the matrix is 0.8, 0.6, -0.6, 0.8, so template point (0, 10)
// moves to offset (6, 8).
void computeRotation(const CalibrationParameter&, Pos centre, Pos head, Rotation& r)
{
    const float dx = float(centre.x - head.x);
    const float dy = float(centre.y - head.y);
    const float len = std::sqrt(dx * dx + dy * dy);
    // Coinciding points define no direction and would divide by zero, so the default Rotation is
    // used.
    if (len == 0) {
        r = Rotation();
        return;
    }
    r.r00 = dy / len;
    r.r01 = dx / len;
    r.r10 = -dx / len;
    r.r11 = dy / len;
}

void computeScale(const CalibrationParameter& calibration, int depth, float& scale)
{
    // Focal length over depth gives pixels per millimetre, cut to thousandths: fy 525 at depth
    // 2000 gives 262.5, then 262, then 0.262, so a template offset of 100 becomes about 26 pixels.
    // Depth 0 gives scale 0, which puts the whole template on the head position.
    scale = depth == 0 ? 0.0f : float(int(calibration.fy * 1000.0f / float(depth))) / 1000.0f;
}

// Scaling the matrix itself lets transform turn and scale in one step. The result is no longer a
// pure rotation, so this must run once, after computeRotation.
void combineScaleRotation(float scale, Rotation& r)
{
    r.r00 *= scale;
    r.r01 *= scale;
    r.r10 *= scale;
    r.r11 *= scale;
}

void transform(Pos origin, const Rotation& r, std::list<Pos>& points)
{
    for (Pos& p : points) {
        const float x = float(p.x), y = float(p.y);
        // The origin is added before the conversion to int, which cuts toward zero: 99.7 becomes
        // 99, but -0.9 becomes 0, so a position less than a pixel outside the left or upper edge
        // lands on the edge.
        p = Pos(int(r.r00 * x + r.r01 * y + float(origin.x)), int(r.r10 * x + r.r11 * y + float(origin.y)));
    }
}

// The caller passes the matrix after scaling, so the four numbers in the file contain the scale as
// well.
void saveRotation(const Rotation& r, Pos centre, Pos head, const HeadFeaturePos& placed)
{
    std::ofstream out("rotation.txt", std::ios::trunc);
    out << "rotation: " << r.r00 << " " << r.r01 << " " << r.r10 << " " << r.r11;
    out << "\n centroid: " << "\ncol: " << centre.x << " line: " << centre.y;
    out << "\n headPos2d: " << "\ncol: " << head.x << " line: " << head.y;
    out << "\n headFeaturePos: ";
    saveHeadFeaturePos(placed, out);
}

void rotateHeadFeaturePos(const CalibrationParameter& calibration, const HeadFeaturePos& t, Pos centre, Pos head,
                          int depth, HeadFeaturePos& out)
{
    static std::atomic<bool> saved{false};
    // Working on a copy keeps the template reusable for the next head, and stops rotations and
    // scales from piling up.
    out = t;
    Rotation r;
    computeRotation(calibration, centre, head, r);
    float scale = 0;
    computeScale(calibration, depth, scale);
    combineScaleRotation(scale, r);
    transform(head, r, out.inner);
    transform(head, r, out.outer);
    transform(head, r, out.shoulder);
    // exchange returns the previous value in one atomic step, so even with several threads a
    // single call writes the file.
    if (!saved.exchange(true))
        saveRotation(r, centre, head, out);
}

void extractFeatures(const CalibrationParameter& calibration, const std::list<Pos>& points, FeatureFunction f,
                     const DepthObj& obj, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                     const skeleton::Position& head, std::list<float>& features)
{
    for (const Pos& p : points) {
        float value = 0;
        // A position outside the depth map still gets a value, 0, so the later features keep their
        // slots in the sample. Some measuring functions read both maps at this position without a
        // check of their own, so the label map must be at least as large as the depth map.
        if (p.x >= 0 && p.y >= 0 && p.x < depthMap.width && p.y < depthMap.height)
            f(calibration, p, obj, depthMap, labelMap, head, value);
        features.push_back(value);
    }
}

// Finds a pixel with the given label at p or next to it, trying right, left, up and down in that
// order. Without a match, out stays p, so the caller has to test the label again. p itself must
// lie inside the map.
void getBestPos(Pos p, const TOMatrix<int>& labelMap, int label, Pos& out)
{
    out = p;
    if (labelMap.at(p.x, p.y) == label)
        return;
    const Pos candidates[4] = {Pos(p.x + 1, p.y), Pos(p.x - 1, p.y), Pos(p.x, p.y - 1), Pos(p.x, p.y + 1)};
    const bool usable[4] = {p.x < labelMap.width - 1, p.x > 0, p.y > 0, p.y < labelMap.height - 1};
    for (int i = 0; i < 4; ++i) {
        if (usable[i] && labelMap.at(candidates[i].x, candidates[i].y) == label) {
            out = candidates[i];
            return;
        }
    }
}

// Moves p toward the head by i tenths of the way, in whole pixels. For p (50, 50), head (100, 100)
// and i = 2 each coordinate is (200 + 400) / 10 = 60; i = 0 returns p.
void computeCurPos(Pos p, Pos head, int i, Pos& out)
{
    out = Pos((i * head.x + (10 - i) * p.x) / 10, (i * head.y + (10 - i) * p.y) / 10);
}

namespace {

// Distance from the back-projection of image position p at depth z to the
// head, in units of 250 mm.
float headDistance(const CalibrationParameter& calibration, Pos p, int z, const skeleton::Position& head)
{
    // Inverts the pinhole projection in integer arithmetic: at depth 2000, 100 pixels right of the
    // image centre with fx 525 is 200000 / 525 = 380 mm. The focal lengths must be at least 1, as
    // they are cut to int before dividing. A point 500 mm from the head then yields 2.0.
    const int x = z * (p.x - int(calibration.cx)) / int(calibration.fx);
    const int y = z * (p.y - int(calibration.cy)) / int(calibration.fy);
    return Geometry::distance(Geometry::Pos3D(float(x), float(y), float(z)), head.pos3d) / 250.0f;
}

} // namespace

// Yields 0 without depth, -1 on something else than the object, and otherwise the distance to the
// head. Depth and label come from q, which may be a neighbour, while the back-projection uses p.
// Depth is tested first, so a pixel without it counts as unknown whatever its label.
void extractDistanceShoulder(const CalibrationParameter& calibration, Pos p, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                             const skeleton::Position& head, float& value)
{
    Pos q;
    getBestPos(p, labelMap, obj.curObjId, q);
    const int z = depthMap.at(q.x, q.y);
    if (z == 0)
        value = 0;
    else if (labelMap.at(q.x, q.y) != obj.curObjId)
        value = -1;
    else
        value = headDistance(calibration, p, z, head);
}

void extractOuterTest(const CalibrationParameter& calibration, Pos p, const DepthObj& obj,
                      const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const skeleton::Position& head,
                      float& value)
{
    // Samples p and the points 10 and 20 percent of the way to the head; one of them with depth
    // but a foreign label settles the result as -1. The samples lie between p and the head, so the
    // head must be inside the maps too.
    for (int i = 0; i < 3; ++i) {
        Pos c;
        computeCurPos(p, Pos(head.col, head.line), i, c);
        if (depthMap.at(c.x, c.y) != 0 && labelMap.at(c.x, c.y) != obj.curObjId) {
            value = -1;
            return;
        }
    }
    // The loop's first sample was p itself, so a depth other than 0 here belongs to the object.
    const int z = depthMap.at(p.x, p.y);
    value = z == 0 ? 0.0f : headDistance(calibration, p, z, head);
}

namespace {

Pos centreOf(const DepthObj& obj) { return Pos(int(obj.meanX), int(obj.meanY)); }

// Places the template on the object for the head, then measures its
// positions: inner, shoulder, outer (`features` emptied first).
void extractPlacedFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t, const DepthObj& obj,
                           const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                           const skeleton::Position& head, FeatureFunction inner, FeatureFunction shoulder,
                           FeatureFunction outer, HeadFeaturePos& placed, std::list<float>& features)
{
    features.clear();
    // The scale comes from the depth of the object, not of the head. `placed` is handed back so
    // that the caller can write it out.
    rotateHeadFeaturePos(calibration, t, centreOf(obj), Pos(head.col, head.line), int(obj.pos3D.z), placed);
    // The order inner, shoulder, outer decides the slot of each value in the sample; the template
    // file lists outer before shoulder.
    extractFeatures(calibration, placed.inner, inner, obj, depthMap, labelMap, head, features);
    extractFeatures(calibration, placed.shoulder, shoulder, obj, depthMap, labelMap, head, features);
    extractFeatures(calibration, placed.outer, outer, obj, depthMap, labelMap, head, features);
}

// Depth at p, 0 outside the map; whether p carries the object's label.
int depthAt(const TOMatrix<int>& depthMap, Pos p) { return depthMap.contains(p.x, p.y) ? depthMap.get(p.x, p.y) : 0; }
bool onObject(const TOMatrix<int>& labelMap, Pos p, const DepthObj& obj)
{
    return labelMap.contains(p.x, p.y) && labelMap.get(p.x, p.y) == obj.curObjId;
}

} // namespace

void extractInner(const CalibrationParameter&, Pos p, const DepthObj& obj, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>& labelMap, const skeleton::Position& head, float& value)
{
    const int z = depthAt(depthMap, p);
    if (!onObject(labelMap, p, obj)) {
        value = z != 0 ? -1.0f : 0.0f;
        return;
    }
    const int h = int(head.pos3d.z);
    // The depth tolerance grows from 200 to 300 for heads farther than 4000. For a head at 2000,
    // an object pixel at 2300 gives -0.5, one at 2100 gives -0.25 and one at 1800 gives 1.
    const int d = h <= 4000 ? 200 : 300;
    value = h < z - d ? -0.5f : h < z + d ? -0.25f : 1.0f;
}

// Scores an object pixel by its depth relative to the head. For a head at 2000, depths 1801 to
// 2199 give 1, nearer ones 0.5, and 2200 or more gives -1, as does another object's pixel. No
// depth gives 0.
void extractShoulder(const CalibrationParameter&, Pos p, const DepthObj& obj, const TOMatrix<int>& depthMap,
                     const TOMatrix<int>& labelMap, const skeleton::Position& head, float& value)
{
    const int z = depthAt(depthMap, p);
    const int h = int(head.pos3d.z);
    if (z == 0)
        value = 0;
    else if (onObject(labelMap, p, obj) && h >= z - 199)
        value = z + 199 < h ? 0.5f : 1.0f;
    else
        value = -1;
}

void computeOuterFeature(Pos p, const TOMatrix<int>& depthMap, int, int headDepth, float& value)
{
    const int z = depthAt(depthMap, p);
    // Open background behind the outline counts for a head: with the head at 2000, depth 2201
    // gives 1 and 2200 gives -1. A pixel without depth is neutral.
    value = z == 0 ? 0.0f : headDepth < z - 200 ? 1.0f : -1.0f;
}

void computeOuterFeatureTest(Pos p, const TOMatrix<int>& depthMap, int i, int headDepth, float& value)
{
    computeOuterFeature(p, depthMap, i, headDepth, value);
}

// Takes the best of three samples from p toward the head, judged by depth alone and not by label.
// The result is -1 when all three are -1; a single sample without depth lifts it to 0.
void extractOuter(const CalibrationParameter&, Pos p, const DepthObj&, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>&, const skeleton::Position& head, float& value)
{
    const int h = int(head.pos3d.z);
    float best = -1;
    for (int i = 0; i < 3; ++i) {
        Pos c;
        computeCurPos(p, Pos(head.col, head.line), i, c);
        float v = 0;
        computeOuterFeature(c, depthMap, i, h, v);
        // 1 is the highest score computeOuterFeature gives, so further samples could not change
        // the result.
        if (v == 1) {
            value = 1;
            return;
        }
        best = std::max(best, v);
    }
    value = best;
}

void extractDistanceHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t,
                                 const DepthObj& obj, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                 const skeleton::Position& head, std::list<float>& features)
{
    HeadFeaturePos placed;
    // Inner and shoulder positions are measured by the same function; outer ones get the stricter
    // test, in which one foreign sample decides.
    extractPlacedFeatures(calibration, t, obj, depthMap, labelMap, head, extractDistanceShoulder,
                          extractDistanceShoulder, extractOuterTest, placed, features);
}

} // namespace HeadFeatures

void DistanceHeadFeatureExtractor::extractHeadFeatures(const CalibrationParameter& calibration,
                                                       const HeadFeaturePos& t, const DepthObj& obj,
                                                       const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                                       const skeleton::Position& head,
                                                       std::list<float>& features) const
{
    HeadFeatures::extractDistanceHeadFeatures(calibration, t, obj, depthMap, labelMap, head, features);
}

void SimpleHeadFeatureExtractor::extractHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t,
                                                     const DepthObj& obj, const TOMatrix<int>& depthMap,
                                                     const TOMatrix<int>& labelMap, const skeleton::Position& head,
                                                     std::list<float>& features) const
{
    using namespace HeadFeatures;
    static std::atomic<bool> saved{false};
    HeadFeaturePos placed;
    extractPlacedFeatures(calibration, t, obj, depthMap, labelMap, head, extractInner, extractShoulder, extractOuter,
                          placed, features);
    // Has to follow the extraction, which fills `placed`. This flag is separate from the one in
    // rotateHeadFeaturePos, so each of the two files gets its own first call.
    if (!saved.exchange(true))
        saveRotateHeadFeaturePos(centreOf(obj), Pos(head.col, head.line), placed);
}
