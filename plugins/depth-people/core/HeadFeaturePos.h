#pragma once

// Head templates and the depth features measured on them. A template is
// three lists of sample offsets in millimetres around a head centre, in a
// frame whose +y axis points from the head toward the body; placed on an
// object they become image positions, and each position gives one feature.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "Skeleton.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <list>
#include <ostream>
#include <string>

struct HeadFeaturePos
{
    std::list<Pos> inner;
    std::list<Pos> outer;
    std::list<Pos> shoulder;

    std::size_t size() const { return inner.size() + outer.size() + shoulder.size(); }
};

// Template offsets to image offsets, row by row.
struct Rotation
{
    float r00 = 1, r01 = 0, r10 = 0, r11 = 1;
};

namespace HeadFeatures {

constexpr int featureCount = 28;

// Reads "inner:", "outer:" and "shoulder:" position lists; a template whose
// lists do not hold 28 positions together is refused. On failure `error`
// names the file and `out` is unchanged.
bool loadHeadFeaturePos(const std::string& path, HeadFeaturePos& out, std::string& error);
void saveHeadFeaturePos(const HeadFeaturePos& t, std::ostream& out);
// "\n" label "\n", then "\ncol: " x " line: " y per position.
void saveListPos(std::ostream& out, const char* label, const std::list<Pos>& list);
// "\n" label "\n size: " and the count, then "\ncol: " x " line: " y per position.
void saveListPos(const char* label, const std::list<Pos>& list, std::ostream& out);
// The placed template, the centre and the head to
// "rotatedHeadFeaturePos.txt" in the working directory.
void saveRotateHeadFeaturePos(Pos centre, Pos head, const HeadFeaturePos& placed);

// Places the template on the object: turned toward `centre`, scaled to
// `depth`, moved to `head`. The first placement in the process is written to
// "rotation.txt" in the working directory.
void rotateHeadFeaturePos(const CalibrationParameter& calibration, const HeadFeaturePos& t, Pos centre, Pos head,
                          int depth, HeadFeaturePos& out);
// A head on the centre itself keeps the template upright.
void computeRotation(const CalibrationParameter& calibration, Pos centre, Pos head, Rotation& r);
void computeScale(const CalibrationParameter& calibration, int depth, float& scale);
void combineScaleRotation(float scale, Rotation& r);
void transform(Pos origin, const Rotation& r, std::list<Pos>& points);
void saveRotation(const Rotation& r, Pos centre, Pos head, const HeadFeaturePos& placed);

using FeatureFunction = void (*)(const CalibrationParameter&, Pos, const DepthObj&, const TOMatrix<int>& depthMap,
                                 const TOMatrix<int>& labelMap, const skeleton::Position& head, float& value);

// One value per point; points outside the depth map give 0.
void extractFeatures(const CalibrationParameter& calibration, const std::list<Pos>& points, FeatureFunction f,
                     const DepthObj& obj, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                     const skeleton::Position& head, std::list<float>& features);
// 3-D distance to the head in units of 250 mm, from the nearest pixel of the
// object around p; -1 off the object, 0 without depth.
void extractDistanceShoulder(const CalibrationParameter& calibration, Pos p, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                             const skeleton::Position& head, float& value);
// -1 when p or the points a tenth or two tenths toward the head lie on
// another surface with depth, else the distance as above, 0 without depth.
void extractOuterTest(const CalibrationParameter& calibration, Pos p, const DepthObj& obj,
                      const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const skeleton::Position& head,
                      float& value);
void getBestPos(Pos p, const TOMatrix<int>& labelMap, int label, Pos& out);
void computeCurPos(Pos p, Pos head, int i, Pos& out);

// Coarse depth classes of a position relative to the head's depth h (the
// simple extractor's features):
// inner: on the object -0.5 when more than 200 mm (300 mm beyond 4000 mm)
// behind the head, -0.25 when less far in front of it, else 1; off it -1,
// or 0 without depth;
void extractInner(const CalibrationParameter& calibration, Pos p, const DepthObj& obj, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>& labelMap, const skeleton::Position& head, float& value);
// shoulder: 0 without depth; on the object and not more than 199 mm in front
// of the head 0.5 when more than 199 mm behind it, else 1; otherwise -1;
void extractShoulder(const CalibrationParameter& calibration, Pos p, const DepthObj& obj,
                     const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const skeleton::Position& head,
                     float& value);
// outer: 1 when p, or the point a tenth or two tenths toward the head, lies
// more than 200 mm behind the head; else the best of -1 (in front) and 0 (no
// depth) over the three.
void extractOuter(const CalibrationParameter& calibration, Pos p, const DepthObj& obj, const TOMatrix<int>& depthMap,
                  const TOMatrix<int>& labelMap, const skeleton::Position& head, float& value);
// One point of extractOuter: 0 without depth, 1 more than 200 mm behind
// headDepth, else -1 (also outside the map: 0).
void computeOuterFeature(Pos p, const TOMatrix<int>& depthMap, int i, int headDepth, float& value);
void computeOuterFeatureTest(Pos p, const TOMatrix<int>& depthMap, int i, int headDepth, float& value);

// The 28 features of a head: inner, then shoulder, then outer positions.
void extractDistanceHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t,
                                 const DepthObj& obj, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                 const skeleton::Position& head, std::list<float>& features);

} // namespace HeadFeatures
