#pragma once

// Matrix, edge and region helpers of the selective background update.
// Matrices are addressed (column, row). Rectangles include both edges unless
// a function says otherwise; every rectangle is cut to the matrix it is
// applied to.

#include "Blob.h"
#include "TrackedBlobPos.h"
#include "bvCommon.h"

#include <list>

namespace bgUpdate {

// Update codes of the update matrix.
enum UpdateCode { UPD_LEARN = 0, UPD_KEEP = 1, UPD_INTEGRATE = 2, UPD_QUICK = 3, UPD_RESET = 4 };

// True when more than `threshold` per cent of a 20 x 10 sample grid is not
// background; false for a matrix narrower than 20 or lower than 10.
bool isLightCondChange(const TOMatrix<int>& seg, int threshold);

bool isPointDifferent(const Pix& a, const Pix& b);
bool isBorderPoint(int x, int y, const CIntImg& img);
bool isBorderPoint2(int x, int y, const CIntImg& img);
// Edges of one row between x0 (included) and x1 (excluded); b is 100, 75 or 0.
void getBorder(int x0, int x1, int y, const CIntImg& img, const TOMatrix<int>& seg, const TOMatrix<int>& contour,
               int q, int& left, int& right, int& b);
int getDensityScore(int x0, int x1, int y, const TOMatrix<int>& seg, int lo, int hi);
// Whether the blob shows a person-wide pair of colour edges on enough rows;
// score 0, 1 or 2.
bool checkPersonVisualEvidence(const Blob& blob, const CIntImg& img, const TOMatrix<int>& seg,
                               const TOMatrix<int>& contour, int& score);
bool checkGhostEvidence(const Blob& blob, const CIntImg& img, const TOMatrix<int>& seg, const TOMatrix<int>& contour,
                        int& out);
bool isInZones(const Rect& rect, const std::list<Rect>& zones);
void setRectMask(const Rect& rect, TOMatrix<int>& m, int value);
void setRectScore(const Rect& rect, TOMatrix<int>& m, int value);
void clearQuickUpdate(const Rect& rect, TOMatrix<int>& quick);
void addQuickUpdate(TOMatrix<int>& upd, const TOMatrix<int>& quick, const TOMatrix<int>& seg);
bool foundSimilarPos(const Rect& rect, std::list<Blob>& blobs, std::list<Blob>::iterator& found);
// 498 when a cell of [xTop, xBottom) x [yTop, yBottom) moves, else 0.
int computeMotionScore(const Rect& rect, const TOMatrix<int>& motion, int& score);
bool isInsideOther(const TrackedBlobPos& p, const std::list<TrackedBlobPos>& list);
void removePersonInsideOthers(std::list<TrackedBlobPos>& persons);
void RGBtoHSV(int r, int g, int b, int& h, int& s, int& v);

// Clears (to 2) every 8-connected region of `value` with fewer than
// `minSize` cells.
void eliminateSmallFgRegionOld(int minSize, int value, TOMatrix<int>& seg);
// Grows the 8-connected region of `value` from (x, y), breadth first;
// `visited` holds 2 for a free cell and 1 for a taken one.
void findRegion(int minSize, int x, int y, int width, int height, int value, const TOMatrix<int>& seg,
                TOMatrix<int>& visited, std::list<Pos>& cells, int& count);

} // namespace bgUpdate
