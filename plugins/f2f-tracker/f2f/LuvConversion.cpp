#include "f2f/LuvConversion.h"

#include <array>
#include <cmath>

namespace {

// Gamma expansion of one channel value (0 ... 255) to 0 ... 1.
double gammaExpansion(double c)
{
    if (c <= 20)
        return c * 0.0008715;
    return std::pow((c + 25.245) / 280.245, 2.22);
}

// The same, looked up: every pixel of every tracked box goes through it.
double linearise(unsigned char c)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int i = 0; i < 256; ++i)
            values[static_cast<size_t>(i)] = gammaExpansion(i);
        return values;
    }();
    return table[c];
}

// Chromaticity of the reference white.
const double whiteU = 0.20111617428703088;
const double whiteV = 0.4608058983154984;
// Chromaticity given to black, where it is undefined.
const double blackU = 0.21052631578947364;
const double blackV = 0.47368421052631576;

// Steps after the gamma expansion: XYZ, chromaticity, lightness, u and v.
void linearRgbToLuv(double r, double g, double b, float* luv)
{
    const double X = 0.412453 * r + 0.35758 * g + 0.180423 * b;
    const double Y = 0.212671 * r + 0.71516 * g + 0.072169 * b;
    const double Z = 0.019334 * r + 0.119193 * g + 0.950227 * b;

    double u = blackU;
    double v = blackV;
    if (X != 0.0 || Y != 0.0 || Z != 0.0) {
        const double sum = X + Y + Z;
        const double x = X / sum;
        const double y = Y / sum;
        const double d = -2.0 * x + 12.0 * y + 3.0;
        u = 4.0 * x / d;
        v = 9.0 * y / d;
    }

    const float L = static_cast<float>(Y > 0.008856 ? 116.0 * std::pow(Y, 0.3333333333333333) - 16.0 : 903.3 * Y);
    const float scale = 13.0f * L;
    luv[0] = L;
    luv[1] = static_cast<float>(scale * (u - whiteU));
    luv[2] = static_cast<float>(scale * (v - whiteV));
}

} // namespace

void rgbValuesToLuv(double red, double green, double blue, float* luv)
{
    linearRgbToLuv(gammaExpansion(red), gammaExpansion(green), gammaExpansion(blue), luv);
}

void rgbPixelToLuv(unsigned char red, unsigned char green, unsigned char blue, float* luv)
{
    linearRgbToLuv(linearise(red), linearise(green), linearise(blue), luv);
}

void RGB_To_LUV(unsigned char*** planes, float* luv, int width, int height)
{
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            rgbPixelToLuv(planes[0][row][col], planes[1][row][col], planes[2][row][col],
                          luv + (static_cast<long>(row) * width + col) * 3);
}
