#pragma once

// Re-segmentation of large objects that glue a person to furniture, a wall or
// the floor: the pixels lying almost on the learnt background are stripped
// and what remains is segmented again; the pieces replace the object.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TDepthBgSub.h"
#include "TOMatrix.h"

#include <list>

namespace resegmentation {

using DepthBackground = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

// Pixels the same surface would cover at 3 m.
int computeStandardArea(int depth, int count);
bool isBigWorldBbox(const Rect& r);

// Removes the pixels within t millimetres of the background.
void removeUnreliablePixels(int t, const DepthBackground& bg, std::list<DepthPix>& pixels);
// Removes them and says whether at least a tenth went and a standard area of
// 7000 is left.
bool isReasonableRemove(int t, const DepthBackground& bg, int depth, std::list<DepthPix>& pixels);

// Segments a pixel list again (300 mm steps) on maps of its own box; pieces
// smaller than a 200 mm square (at least 500 pixels) are dropped.
void extractObjsWithDepthThreshold(const CalibrationParameter& cal, const std::list<DepthPix>& pixels, int maxStep,
                                   std::list<DepthObj>& pieces);
void extractObjs(const CalibrationParameter& cal, const std::list<DepthPix>& pixels, std::list<DepthObj>& pieces);
void getRect2d(const std::list<DepthPix>& pixels, Rect& r);
void removeSmallObjs(const CalibrationParameter& cal, std::list<DepthObj>& pieces);
void adjustObj(const CalibrationParameter& cal, int dx, int dy, DepthObj& obj);

// Numbers the pieces above every identifier of `objs` (at least 101), appends
// them and writes their identifiers into the label map.
void insertNewObjs(std::list<DepthObj>& pieces, std::list<DepthObj>& objs, TOMatrix<int>& labelMap);

// One object: false when it stays as it is; true when `pieces` replace it
// (possibly none).
bool turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg, const DepthObj& obj,
                             std::list<DepthObj>& pieces);
// Every object of the list with the background distance t (the detector uses
// 350); replaced objects' pixels get 2 in the label map.
void turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                             std::list<DepthObj>& objs, TOMatrix<int>& labelMap);

} // namespace resegmentation
