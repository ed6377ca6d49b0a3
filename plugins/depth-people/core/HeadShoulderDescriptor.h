#pragma once

// Head-and-shoulder test of a head candidate: the part of the object's
// contour inside a window around the candidate becomes an oriented-edge
// histogram of 8 x 5 cells with 8 bins each, rearranged into a row of 896
// values that the head-shoulder support-vector machine classifies. The
// window turns with the body (its vertical axis runs from the candidate to
// the object's mean pixel); the orientation bins stay in image axes.
//
// The shoulder helpers at the end place shoulders on the same rotated
// windows.

#include "DepthObj.h"
#include "HeadCenter.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <boost/array.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace cv { namespace ml { class SVM; } }

namespace HeadShoulder {

using point_xy = boost::geometry::model::d2::point_xy<float>;
using polygon = boost::geometry::model::polygon<point_xy>;
using CellFeatures = boost::array<float, 320>;

constexpr int descriptorSize = 896;

// Row-by-row table of bins: row quantised dy + 2, column quantised dx + 2.
extern const int HogDirection[25];

void computeRotatingAngleSinCos(int cx, int cy, int tx, int ty, float& s, float& c);
void convertCoOrdinate(float s, float c, point_xy& p);
void translate(int cx, int cy, point_xy& p);
// Rectangle [x1, x2] x [y1, y2] of the frame with origin (cx, cy) whose +y axis
// points to (tx, ty); ring A (x1, y1), B (x2, y1), C (x2, y2), D (x1, y2), A.
void getPolygon(int x1, int x2, int y1, int y2, int cx, int cy, int tx, int ty, polygon& out);
void getHeadShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out);
void getLeftShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out);
void getRightShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out);
void getOneShoulderPolygon(int a, int col, int line, float meanX, float meanY, polygon& out);

// The candidate passes when the machine's class for its descriptor is 1.
bool isValidHeadShoulder(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                         const DepthObj& obj, const HeadCenter& candidate);
// Fills the 1 x 896 CV_32F row; false (row untouched) when the cells would be
// under 7 pixels. The maps are not used.
bool extractFeatures(const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const DepthObj& obj,
                     const HeadCenter& candidate, cv::Mat& row);
bool getFocusWindow(const DepthObj& obj, const HeadCenter& candidate, polygon& out, int& cellSize);

void updateCellFeatures(int cellSize, const std::vector<Pos>& border, const polygon& window, CellFeatures& f);
void updateSingleCellFeatures(float step, int index, const std::vector<Pos>& border, int cellStart, int reach,
                              CellFeatures& f);
void computeCellIdx(int cellSize, const polygon& window, const point_xy& p, int& cellStart);
bool computeBinIdx(float step, int index, const std::vector<Pos>& border, int reach, int& bin, float& weight);

void convertCellFeatures(const CellFeatures& f, cv::Mat& row);
void convertSingleBlock(int column, int row, const CellFeatures& f, cv::Mat& out, int& next);
void convertSingleLine(int row, int column, const CellFeatures& f, cv::Mat& out, int& next);

void normalizeCellFeatures(int n, CellFeatures& f);
void normalizeSingleCellFeatures(int n, int cell, CellFeatures& f);

bool computeShoulderPos(float ratio, const DepthObj& obj, const TOMatrix<int>& labelMap, HeadCenter& c);
bool computeTwoShoulderPos(int a, const DepthObj& obj, const TOMatrix<int>& labelMap, HeadCenter& c);
bool computeOneShoulderPos(int a, const DepthObj& obj, const TOMatrix<int>& labelMap, HeadCenter& c);
bool getMeanBorder(const std::vector<Pos>& border, const polygon& window, Pos& mean);
bool isSolidShoulder(int label, const TOMatrix<int>& labelMap, Pos left, Pos right);

// Loads the head-shoulder machine; a missing or unreadable file, an untrained
// machine or one not made for 896 inputs gives null and a message naming the
// file in `error`.
cv::Ptr<cv::ml::SVM> loadHeadShoulderSvm(const std::string& path, std::string& error);

} // namespace HeadShoulder
