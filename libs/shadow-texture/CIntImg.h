#pragma once

#include <vector>

// One pixel value: three float channels. In colour images the first is red,
// the second green, the third blue; the texture and shadow tests also keep
// per-channel differences and ratios in a Pix.
struct Pix
{
    float r = 0;
    float g = 0;
    float b = 0;
    Pix() = default;
    Pix(float c0, float c1, float c2) : r(c0), g(c1), b(c2) {}
    float& operator[](int i) { return i == 0 ? r : (i == 1 ? g : b); }
    float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : b); }
    bool operator==(const Pix& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Pix& o) const { return !(*this == o); }
};

// Colour image of Pix values, row by row: pixel (c, r) at c + r * width.
class CIntImg
{
public:
    std::vector<Pix> pixels;
    int width = 0;
    int height = 0;

    void initImg(int w, int h);
    void clearImg(int value);
    bool isValidIndex(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
    // 1 and the pixel in `out` when (c, r) is inside the image; otherwise -1
    // and `out` is left as it was.
    int getPix(int c, int r, Pix& out) const;
    // 1 when (c, r) is inside the image and the pixel was stored, else -1.
    int setPix(int c, int r, const Pix& p);
    void copy(const CIntImg& other);
};
