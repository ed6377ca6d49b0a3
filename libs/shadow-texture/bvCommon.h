#pragma once

// Plain records that the depth people detection passes between its steps,
// with their text forms. Mask values used by the mask functions of the
// library: 1 foreground, 2 background, 0 shadow, 3 strong shadow.

#include "CIntImg.h"
#include "GaussianParams.h"
#include "LabelReader.h"
#include "TOMatrix.h"

#include <ostream>
#include <vector>

enum MaskValue { MaskShadow = 0, MaskForeground = 1, MaskBackground = 2, MaskStrongShadow = 3 };

// Image position: column x, row y.
struct Pos
{
    int x = 0;
    int y = 0;
    Pos() = default;
    Pos(int px, int py) : x(px), y(py) {}
    bool operator==(const Pos& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pos& o) const { return !(*this == o); }
};

// Image rectangle; whether the right and bottom edges belong to it is
// decided by each function that takes one.
struct Rect
{
    int xTop = 0;
    int yTop = 0;
    int xBottom = 0;
    int yBottom = 0;
    Rect() = default;
    Rect(int x0, int y0, int x1, int y1) : xTop(x0), yTop(y0), xBottom(x1), yBottom(y1) {}
    bool operator==(const Rect& o) const
    {
        return xTop == o.xTop && yTop == o.yTop && xBottom == o.xBottom && yBottom == o.yBottom;
    }
};

// A position with a value (a border point and its index in the border).
struct PosVal
{
    Pos pos;
    int val = 0;
    PosVal() = default;
    PosVal(const Pos& p, int v) : pos(p), val(v) {}
};

// Local binary pattern of one pixel: one bit per neighbour of the 3 x 3 ring,
// upper-left, upper, upper-right, left, right, lower-left, lower, lower-right.
struct TextureElement
{
    int bits[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

struct PixWithTexture
{
    Pix pix;
    TextureElement texture;
};

enum EdgeType { LeftEdge = 0, RightEdge = 1 };

// True when the point lies strictly inside the rectangle (edges excluded).
bool isInsideRect(int x, int y, const Rect& rect);

// Colour normalised by the sum of the channels, in percent (integer division).
void getNormalizedColor(int r, int g, int b, int& nr, int& ng);

// Rectangle text form: "\nxTop: " .. "\nyBottom: ".
void saveRect(const Rect& rect, std::ostream& out);
bool loadRect(LabelReader& in, Rect& rect);

// Border text form: "\nBorder_length: " n, then "\n x: " x "  y: " y per point.
void saveBorder(const std::vector<Pos>& border, std::ostream& out);

// One labelled Pix in a parameter stream. The label is written as given, so
// a label meant to be read back must end in a blank.
void WritePixParam(std::ostream& out, const Pix& pix, const char* label);
bool ReadPixParam(LabelReader& in, Pix& pix, const char* label);
