#pragma once

// Foreground segmentation of one depth frame: cleaning of the foreground map,
// region growing into objects (image box, box in millimetres, outer contour,
// 3-D centroid) and the small image-to-camera conversions the later stages
// use. Maps are (column, row); depth in millimetres, 0 = no measurement.
// Foreground labels are 1, 4 and 5; object identifiers start at 101.
// Neighbour reads check both coordinates against the map; nothing assumes a
// frame size.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TOMatrix.h"

#include <list>
#include <vector>

namespace cv {
class Mat;
template <typename T>
class Point_;
}

namespace segmentation {

const int kFirstObjId = 101;

inline bool isForeground(int label) { return label == 1 || label == 4 || label == 5; }

// Share of the samples (rows 10, 20, ... 460 and columns 10, 20, ... 620 that
// lie inside the map) not labelled 2, divided by 2961 although the full grid
// has 2852 samples (kept as the detector has always computed it). True when
// the ratio is above 0.7 or above prevRatio + 0.5.
bool isWholeSceneChanged(const TOMatrix<int>& fgMap, float prevRatio, float& ratio);
// Label 2 wherever the depth is 0.
void eliminateZeroDepth(const TOMatrix<int>& depthMap, TOMatrix<int>& fgMap);

// The readings a surface swallowed inside the foreground: hair absorbs the
// sensor's light, and a head seen from above, all hair, keeps fewer than
// half of its readings, in specks too small to hold together. A pixel
// without a reading takes the median of the foreground readings in
// the window of kGapRadius pixels around it, when there are at least
// kGapReadings of them, on its left, right, upper and lower side alike (a
// hole, not the edge of what is seen), and all within kGapSpread mm of each
// other (one surface), and is foreground then, whatever the background
// model said of it: where the room behind has no reading either (beyond the
// sensor's range), a pixel without one is labelled background, and a head
// passing there would keep only its specks. Only the frame's own readings
// fill: the outline of what is seen stays as measured. Maps of other sizes
// are left as they are.
const int kGapRadius = 3;
const int kGapReadings = 6;
const int kGapSpread = 150;
void fillReadingGaps(TOMatrix<int>& fgMap, TOMatrix<int>& depthMap);

// Depth edges: pixels deeper than 6500 mm never are; a two-pixel frame around
// the map always is; otherwise a jump above 200 mm (300 mm from 5501 mm on)
// across four pixels horizontally, vertically or diagonally. A pair reaching
// outside the map is not compared.
bool isEdgePos(const TOMatrix<int>& depthMap, int col1, int row1, int col2, int row2, int threshold);
bool isForegroundEdge(const TOMatrix<int>& depthMap, int col, int row);
void getForgroundEdge(const TOMatrix<int>& depthMap, const TOMatrix<int>& fgMap, std::vector<Pos>& edge);
void removeEdgePoints(const std::vector<Pos>& edge, TOMatrix<int>& fgMap);
void removeForegroundEdge(const TOMatrix<int>& depthMap, TOMatrix<int>& fgMap);
void removeEdgePixels(const TOMatrix<int>& depthMap, DepthPixList& pixels);

// Region growing: the label map becomes a copy of the foreground map; every
// foreground pixel not yet in an object whose 5 x 5 window is foreground
// starts an object grown breadth first over 4-neighbours whose depth differs
// by less than maxStep from the pixel they are reached from. Returns the
// height of the foreground map.
int segmentDepthImg(const TOMatrix<int>& depthMap, const TOMatrix<int>& fgMap, TOMatrix<int>& labelMap,
                    std::list<DepthObj>& objs, int maxStep);
bool isStartingPoint(int col, int row, const TOMatrix<int>& fgMap);
void segmentObj(int maxStep, const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, int col, int row, DepthObj& obj);
void addPixel(const DepthPix& p, DepthObj& obj);
// Widens an image box (all -1 while empty) to take in (x, y).
void addToBox(int x, int y, Rect& box);

// Removes the objects of maxCount pixels or fewer.
void eliminateSmallRegion(int maxCount, std::list<DepthObj>& objs);

void convertImg2WorldRect(const Rect& imgRect, const CalibrationParameter& cal, int depth, Rect& worldRect);
void computeWorldBBox(const CalibrationParameter& cal, std::list<DepthObj>& objs);

// Outer contour with every boundary point (the longest when there are
// several), for objects with a person probability of at least 0.5; others
// keep theirs.
void constructBorder(std::list<DepthObj>& objs);
void constructBorder(DepthObj& obj);
void constructOpenCvImg(const DepthObj& obj, cv::Mat& img);
void getBorder(const cv::Mat& img, DepthObj& obj);
// The contour with the most points, the first of equal lengths; null when
// there is none.
const std::vector<cv::Point_<int>>* findLongestContour(const std::vector<std::vector<cv::Point_<int>>>& contours);

void update3dPosCentroid(const CalibrationParameter& cal, DepthObj& obj);
void computeWorldCordinate(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, int col, int row,
                           Geometry::Pos3D& out);
void update3dPosHeadCenters(const CalibrationParameter& cal, const TOMatrix<int>& depthMap, DepthObj& obj);

void setObjResults(const DepthPixList& pixels, int value, TOMatrix<int>& map);
void setObjId(int value, DepthPixList& pixels, TOMatrix<int>& map);

// True when every pixel of the object carries its identifier in the label map.
bool isGoodObjId(const TOMatrix<int>& labelMap, const DepthObj& obj);
bool isGoodObjIds(const TOMatrix<int>& labelMap, const std::list<DepthObj>& objs);

// ---- helpers of the module that the per-frame chain does not use

// Removes the objects whose box in millimetres is at most minWidth wide or
// at most minHeight high.
void eliminateSmallObj(int minWidth, int minHeight, std::list<DepthObj>& objs);
// Fewer pixels than a 200 mm high strip is rows at `depth`; a region without
// depth is small.
bool isSmallRegion(const CalibrationParameter& cal, int depth, int count);
// Fewer pixels.
bool compareSize(const DepthObj& a, const DepthObj& b);
// Count, depth sum, image box, integer mean depth and integer mean column and
// row of a pixel list; an empty list gives 0 everywhere and a box of -1.
void computeInitialObjInfo(const DepthPixList& pixels, int& meanDepth, double& totalDepth, int& count,
                           int& meanX, int& meanY, Rect& box);
// Makes the box symmetric around (cx, cy) by shrinking its larger sides.
void adjustRect(int cx, int cy, Rect& box);
// Keeps the pixels inside the box, bounds inclusive.
void removeOutsidePixels(const Rect& box, DepthPixList& pixels);
// computeInitialObjInfo, then the pixels outside the box made symmetric
// around the mean position are dropped and, when some remain, the figures
// are taken again from the rest.
void computeObjInfo(DepthPixList& pixels, int& meanDepth, double& totalDepth, int& count, int& meanX,
                    int& meanY, Rect& box);
// Integer mean depth of the pixels; 0 for an empty list.
void computeMeanDepth(const DepthPixList& pixels, int& out);

} // namespace segmentation
