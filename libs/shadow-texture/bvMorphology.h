#pragma once

// Mask morphology and region helpers over integer masks (1 foreground,
// 2 background, 0 shadow, 3 strong shadow) and colour images.

#include "bvCommon.h"

#include <list>
#include <vector>

// True when a 4-neighbour of (c, r) differs from `value` (a neighbour
// outside the mask counts as different).
bool isEroseElement(TOMatrix<int>& m, int c, int r, int value);
// Writes the eroded interior of `src` into `dst`; the outermost rows and
// columns of `dst` are not written. A `dst` of another size starts as a copy
// of `src`.
void erosion(TOMatrix<int>& src, TOMatrix<int>& dst, int value, int replacement);
void dilateElement(int c, int r, int value, TOMatrix<int>& m);
// Writes the dilated interior of `src` into `dst` in row order: a position
// ends as `value` when `src` holds it there, to its right or below it.
void dilation(TOMatrix<int>& src, TOMatrix<int>& dst, int value);
void opening(TOMatrix<int>& src, TOMatrix<int>& dst, int value, int replacement);
void applyMorphology(TOMatrix<int>& m);
bool isInnerPixels(int c, int r, int value, TOMatrix<int>& m);
void extractInnerFgPixels(TOMatrix<int>& m);
bool isBorderPoint(TOMatrix<int>& m, int c, int r);
int countValue(TOMatrix<int>& m, Rect& rect, int value);
// Percentage of border points among the rectangle's extent; 0 for an empty
// extent. The rectangle is cut to the mask.
int noisePercentage(TOMatrix<int>& m, Rect& rect);
// Percentage of non-background values in the rectangle (edges included), or
// -1 as soon as `b` or `a` holds 1 there; 0 for an empty extent.
int noisePercentage(TOMatrix<int>& m, TOMatrix<int>& a, TOMatrix<int>& b, Rect& rect);
void clearRegion(std::list<Pos>& region, TOMatrix<int>& m);
// Grows the region of value `key` from (c, r): the 4-connected component of
// the seed and, in turn, the components touching a seed diagonally. `visited`
// holds 2 for a free position, 1 for a taken one. `count` grows by the number
// of positions added. The walk keeps its own stack: its depth does not grow
// with the image. Always true.
bool findRegion(int minSize, int c, int r, int width, int height, int key, TOMatrix<int>& image,
                TOMatrix<int>& visited, std::list<Pos>& region, int& count);
// Clears (to 2) every region of value `key` with fewer than `minSize` positions.
bool eliminateSmallFgRegion(int minSize, int key, TOMatrix<int>& mask);
bool isSimilar(Pix& a, Pix& b);
// False with `percent` 0 for an image without pixels.
bool isSimilar(CIntImg& a, CIntImg& b, int threshold, int& percent);
// Foreground mask of the pixels that changed; false (and an all-background
// mask) when the two images differ in size.
bool frameDifference(CIntImg& a, CIntImg& b, int threshold, TOMatrix<int>& mask);
void getPos(float sx, float sy, Pos p, int& gx, int& gy);
// Grid index of border points; points whose cell lies outside the grid are
// left out.
void convertBorderVector(const std::vector<Pos>& border, int imgWidth, int imgHeight, int gridWidth,
                         int gridHeight, TOMatrix<std::list<PosVal>>& grid);
