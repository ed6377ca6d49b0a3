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
void removeUnreliablePixels(int t, const DepthBackground& bg, DepthPixList& pixels);
// Removes them and says whether at least a tenth went and a standard area of
// 7000 is left.
bool isReasonableRemove(int t, const DepthBackground& bg, int depth, DepthPixList& pixels);

// The depth step (mm) across which extractObjs keeps pixels together.
constexpr int kObjStep = 300;

// Segments a pixel list again (300 mm steps) on maps of its own box; pieces
// smaller than a 200 mm square (at least 500 pixels) are dropped.
void extractObjsWithDepthThreshold(const CalibrationParameter& cal, const DepthPixList& pixels, int maxStep,
                                   std::list<DepthObj>& pieces);
void extractObjs(const CalibrationParameter& cal, const DepthPixList& pixels, std::list<DepthObj>& pieces);
// As extractObjs, every piece kept however small: the caller joins the
// small ones where they belong before it judges the pieces' size.
void extractAllObjs(const CalibrationParameter& cal, const DepthPixList& pixels, std::list<DepthObj>& pieces);
void getRect2d(const DepthPixList& pixels, Rect& r);
// Depth, mask (1 on the pixels) and label maps of the box's size, 0
// elsewhere; pixel (x, y) lands at (x - xTop, y - yTop).
void createMatrices(const DepthPixList& pixels, const Rect& r, TOMatrix<int>& depthMap, TOMatrix<int>& mask,
                    TOMatrix<int>& labelMap);
// Smaller than a 200 mm square at its mean depth, or than 500 pixels.
bool isSmallObj(const CalibrationParameter& cal, const DepthObj& obj);
void removeSmallObjs(const CalibrationParameter& cal, std::list<DepthObj>& pieces);
// Moves pieces segmented on a box's own maps back into the image and takes
// their box in millimetres and centroid there.
void adjustObj(const CalibrationParameter& cal, int dx, int dy, DepthObj& obj);
void adjustObjs(const CalibrationParameter& cal, int dx, int dy, std::list<DepthObj>& objs);

// Numbers the pieces above every identifier of `objs` (at least 101), appends
// them and writes their identifiers into the label map.
void insertNewObjs(std::list<DepthObj>& pieces, std::list<DepthObj>& objs, TOMatrix<int>& labelMap);
// 1 + the largest identifier of the list, at least 101.
void getStartingId(const std::list<DepthObj>& objs, int& id);
// Numbers the objects first, first + 1, ... in list order.
void setCurObjIds(int first, std::list<DepthObj>& objs);
// Writes every object's identifier into the label map at its pixels.
void setListObjResults(const std::list<DepthObj>& objs, TOMatrix<int>& labelMap);

// One object: false when it stays as it is; true when `pieces` replace it
// (possibly none).
bool turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg, const DepthObj& obj,
                             std::list<DepthObj>& pieces);
// Every object of the list with the background distance t (the detector uses
// 350); replaced objects' pixels get 2 in the label map.
void turnOffUnreliablePoints(const CalibrationParameter& cal, int t, const DepthBackground& bg,
                             std::list<DepthObj>& objs, TOMatrix<int>& labelMap);

// Cutting along depth edges instead: an object of standard area above 9999
// whose pixels off the depth edges fall into several pieces is replaced by
// them (true; also when no piece is left). False, with the object kept, when
// it is smaller, all its pixels are on edges, or one piece comes out.
bool isSplitObjSuccessful(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, const DepthObj& obj,
                          std::list<DepthObj>& pieces);
// Every object of the list as above; replaced objects' pixels get 2 in the
// label map and the pieces are numbered above every identifier of the list.
void splitBigObjs(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap,
                  std::list<DepthObj>& objs);

} // namespace resegmentation
