#pragma once

// Texture and shadow tests of a colour background subtraction: smoothness of
// the attenuation between image and background, local binary patterns,
// colour-difference tests, strong-contrast edges beside a shadow and a
// chromaticity distance. Pixel reads outside an image give (0, 0, 0).

#include "BackgroundTextureVerifier.h"
#include "ShadowTextureVerifier.h"
#include "bvCommon.h"

#include <istream>
#include <list>
#include <string>
#include <vector>

// A pair is not smooth only when both values have magnitude 2 or more and
// the same sign; 255 marks an entry that was not computed.
bool checkSmooth(int a, int b);
bool checkSmooth(const Pix& p, const Pix& q);
// 3 x 3 table addressed (column, row).
bool isHomogeneous(TOMatrix<Pix>& t);

void getDiff(Pix& a, Pix& b, Pix& out);
void getLbpValue(Pix& centre, Pix& neighbour, int& bit);
void getNeighbour(CIntImg& img, int c, int r, std::vector<Pix>& out);
void getTexture(Pix& centre, std::vector<Pix>& neighbours, TextureElement& t);
void getTextureElement(CIntImg& img, int c, int r, TextureElement& t);
bool isSameTexture(TextureElement& a, TextureElement& b);
bool isSameDiffTotal(Pix a, Pix b);
bool isSameDiffMax(Pix& a, Pix& b);
bool isDarker(Pix& p);
// Kept for the colour segmentation's calls; they leave `out` unchanged.
void rgb2yuv(Pix& in, Pix& out);
void yuv2rgb(Pix& in, Pix& out);

bool isStrongContrast(Pix& a, Pix& b);
bool isLeftEdge(Pos p, CIntImg& img, TOMatrix<int>& mask);
bool isRightEdge(Pos p, CIntImg& img, TOMatrix<int>& mask);
bool isEdgePoint(Pos p, CIntImg& img, TOMatrix<int>& mask, EdgeType& type);
// Grows the object mask one step along a row. Steps leaving the mask stop
// the growing (`out` false).
void process(int c, int r, int step, CIntImg& img, TOMatrix<int>& mask, bool& out);
bool findRightEdge(Pos& p, CIntImg& img, TOMatrix<int>& mask, int& x);
void findObjectPointFromEdge(Pos p, CIntImg& img, EdgeType type, TOMatrix<int>& mask);
void convertStrongShadow(std::list<Pos>& positions, TOMatrix<int>& mask);

// Distance of `a` from the line through the origin and `b` (colour
// distortion). With `b` black it is the length of `a`.
int chromaticityKimDistance(Pix& a, Pix& b);

bool loadPixWithTextureElement(std::istream& in, PixWithTexture& rec);
// Reads a texture file; prints "\nFile length: " and its length (-1 when it
// cannot be opened) on standard output. False when it cannot be opened.
bool loadPixWithTexture(const char* path, std::list<PixWithTexture>& out);
