/*
 * Converts colours between RGB and several other spaces, for single pixel records and for whole
 * images, and flattens label masks into byte arrays. Pixel records hold RGB as green, blue, red,
 * whereas the image planes run red, green, blue. The record converters compute their results
 * before writing through setComponents, so input and output may be the same record. Image
 * functions check their outer pointers and sizes, then write row by row into buffers the caller
 * has allocated; the YCrCb frame path first builds temporary RGB planes and passes those on to
 * RGB_To_LUV.
 */
#include "f2f/ColourSpaceConversions.h"

#include "f2f/LuvConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

// 0.5 added, then truncated toward zero.
double rounded(double x)
{
    // Halves go up for positive values, 2.5 to 3, while -43.1 becomes -42. Adding an offset before
    // or after this call can therefore give different results.
    return std::trunc(x + 0.5);
}

// Limited to 0 ... 255; a value that is not a number gives 0.
double clamped(double x)
{
    // Written as a negated comparison because every comparison with NaN is false, which sends NaN
    // into this branch.
    if (!(x >= 0.0))
        return 0.0;
    return std::min(x, 255.0);
}

std::int64_t clampedRounded(double x)
{
    // The limit is applied before the cast, since converting a NaN or an out-of-range double to an
    // integer is undefined.
    return static_cast<std::int64_t>(clamped(rounded(x)));
}

// Starts the output as a copy of the input, so that the two further words
// (and, for the copying converters, everything) pass through.
void setComponents(pixel_struct& out, const pixel_struct& in, std::int64_t c0, std::int64_t c1, std::int64_t c2)
{
    // The new components arrive by value, so they are unaffected by this assignment even when out
    // and in are the same record.
    out = in;
    out.component[0] = c0;
    out.component[1] = c1;
    out.component[2] = c2;
}

// The red, green and blue of a record with their largest and smallest.
struct Rgb
{
    explicit Rgb(const pixel_struct& p)
        : G(p.component[0]), B(p.component[1]), R(p.component[2]), max(std::max({R, G, B})), min(std::min({R, G, B}))
    {
    }
    // Members are initialised in the order of this declaration, not of the constructor's list; max
    // and min must stay after the three channels they read.
    std::int64_t G, B, R, max, min;
};

// Red, green, blue to the converters' order green, blue, red.
void setRgb(pixel_struct& out, const pixel_struct& in, std::int64_t red, std::int64_t green, std::int64_t blue)
{
    setComponents(out, in, green, blue, red);
}

// An angle in degrees brought into 0 ... 360; 360 itself is kept, the
// converters give it a case of its own.
double wrapDegrees(double degrees)
{
    if (degrees >= 0.0 && degrees <= 360.0)
        return degrees;
    // fmod keeps the sign of its first argument: 725 gives 5, while -30 stays -30 and needs the
    // added turn to become 330.
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0.0 ? wrapped + 360.0 : wrapped;
}

// A colour of the hexcone: its hue in degrees (0 ... 360), its largest and
// smallest component; the middle component rises from the smallest to the
// largest across a sector of 60 degrees, or falls back.
void setFromHexcone(pixel_struct& out, const pixel_struct& in, double degrees, std::int64_t high, std::int64_t low)
{
    // Without this case 360 would give sector 6 and fall into the default branch with f = 0,
    // producing high, low, high instead of pure red.
    if (degrees == 360.0) {
        setRgb(out, in, high, low, low);
        return;
    }
    const int sector = static_cast<int>(std::floor(degrees / 60.0));
    const double f = degrees / 60.0 - sector;
    const double hi = static_cast<double>(high);
    const double lo = static_cast<double>(low);
    // With 90 degrees, high 200 and low 40, the sector is 1 and f is 0.5, so both blends are 120
    // and the result is red 120, green 200, blue 40.
    const std::int64_t rising = static_cast<std::int64_t>(rounded(hi * f + lo * (1.0 - f)));
    const std::int64_t falling = static_cast<std::int64_t>(rounded(hi * (1.0 - f) + lo * f));
    switch (sector) {
    case 0: setRgb(out, in, high, rising, low); break;
    case 1: setRgb(out, in, falling, high, low); break;
    case 2: setRgb(out, in, low, high, rising); break;
    case 3: setRgb(out, in, low, falling, high); break;
    case 4: setRgb(out, in, rising, low, high); break;
    default: setRgb(out, in, high, low, falling); break;
    }
}

bool validSize(int width, int height)
{
    return width > 0 && height > 0;
}

std::size_t pixelIndex(int row, int column, int width)
{
    // Both factors are widened before multiplying, so a large image does not overflow int. Called
    // with row = height and column 0, it gives the number of pixels.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(column);
}

// Chromaticity of the reference white of RGB_To_LUV.
const double whiteU = 0.20111617428703088;
const double whiteV = 0.4608058983154984;

// Camera gamma of one linear channel, back to 0 ... 255 (clamped).
double gammaCompression(double c)
{
    // The linear piece also takes negative input, for which pow would return NaN; clamping then
    // makes it 0. At 0.018 the two pieces nearly meet, both at about 20.7.
    const double value = c <= 0.018 ? 1147.5 * c : (1.099 * std::pow(c, 0.45) - 0.099) * 255.0;
    return clamped(value);
}

// The inverse of RGB_To_LUV for one pixel: red, green and blue, rounded.
void luvPixelToRgb(const float* luv, int* rgb)
{
    const double L = luv[0];
    // Zero, negative and NaN lightness all become black here, which also protects the divisions by
    // L below.
    if (!(L > 0.0)) {
        rgb[0] = rgb[1] = rgb[2] = 0;
        return;
    }
    // The two formulas meet at L = 8, where both give about 0.00886; L = 100 gives Y = 1.
    const double Y = L < 8.0 ? L / 903.3 : std::pow((L + 16.0) / 116.0, 3.0);
    const double u = luv[1] / 13.0 / L + whiteU;
    const double v = luv[2] / 13.0 / L + whiteV;
    const double d = 6.0 + 3.0 * u - 8.0 * v;
    // These cases are only reported and the calculation goes on. With d exactly 0 the ratios below
    // become NaN, which clamped turns into 0 for all three channels.
    if (d < 0.0)
        std::puts("den<0");
    else if (d == 0.0)
        std::puts("den==0");
    const double y = 2.0 * v / d;
    const double x = 4.5 * u / d;
    const double X = x / y * Y;
    const double Z = (1.0 - x - y) / y * Y;
    const double linear[3] = {3.240479 * X - 1.53715 * Y - 0.498536 * Z,
                              -0.969256 * X + 1.875992 * Y + 0.041556 * Z,
                              0.055648 * X - 0.204043 * Y + 1.057311 * Z};
    for (int c = 0; c < 3; ++c)
        rgb[c] = f2f::round(static_cast<float>(gammaCompression(linear[c])));
}

} // namespace

void RGB_To_YUV(pixel_struct& out, const pixel_struct& in, short, short)
{
    const double G = static_cast<double>(in.component[0]);
    const double B = static_cast<double>(in.component[1]);
    const double R = static_cast<double>(in.component[2]);
    // The chroma terms are rounded before 128 is added. Pure red 255 gives 76 for the first
    // component, -43.095 rounded to -42 and so 86 for the second, and 128 + 128 = 256 limited to
    // 255 for the third.
    setComponents(out, in, clampedRounded(0.587 * G + 0.114 * B + 0.299 * R),
                  static_cast<std::int64_t>(clamped(rounded(-0.331 * G + 0.5 * B - 0.169 * R) + 128.0)),
                  static_cast<std::int64_t>(clamped(rounded(-0.419 * G - 0.081 * B + 0.5 * R) + 128.0)));
}

void YUV_To_RGB(pixel_struct& out, const pixel_struct& in, short, short)
{
    const double Y = static_cast<double>(in.component[0]);
    const float u = static_cast<float>(in.component[1] - 128);
    const float v = static_cast<float>(in.component[2] - 128);
    // Only the correction is rounded, as Y is already whole. The triple 76, 86, 255 gives red 254,
    // green 0 and blue 3, so pure red does not come back exactly.
    const double green = Y - rounded(0.3437f * u + 0.7142f * v);
    const double blue = Y + rounded(1.772f * u);
    const double red = Y + rounded(1.4017f * v);
    setRgb(out, in, static_cast<std::int64_t>(clamped(red)), static_cast<std::int64_t>(clamped(green)),
           static_cast<std::int64_t>(clamped(blue)));
}

void RGB_To_HSV(pixel_struct& out, const pixel_struct& in, short, short)
{
    const Rgb c(in);
    const std::int64_t G = c.G, B = c.B, R = c.R, max = c.max, min = c.min;
    // Black has no saturation or hue, and the division by max below would fail.
    if (max == 0) {
        setComponents(out, in, 0, 0, 0);
        return;
    }
    // Integer division cuts the fraction: red 200, green 100, blue 50 give 150 * 255 / 200 = 191.
    const std::int64_t saturation = (max - min) * 255 / max;
    std::int64_t hue = 0;
    if (max != min) {
        const double range = static_cast<double>(max - min);
        double sixths = 0.0;
        // Each branch measures the hue from its own largest channel, in sixths of a turn. Red 200,
        // green 100, blue 50 give 50 / 150 = 0.333 and a hue of 14. On a tie red is preferred to
        // green and green to blue; greys skip this and keep hue 0.
        if (R == max) {
            sixths = static_cast<double>(G - B) / range;
            // Red is largest and blue exceeds green, so the hue lies just below a full turn: -0.5
            // becomes 5.5.
            if (sixths < 0.0)
                sixths += 6.0;
        } else if (G == max) {
            sixths = 2.0 + static_cast<double>(B - R) / range;
        } else {
            sixths = 4.0 + static_cast<double>(R - G) / range;
        }
        hue = static_cast<std::int64_t>(sixths * 255.0 / 6.0);
    }
    setComponents(out, in, max, hue, saturation);
}

void HSV_To_RGB(pixel_struct& out, const pixel_struct& in, short, short)
{
    const std::int64_t value = in.component[2];
    const double saturation = static_cast<double>(in.component[1]) / 255.0;
    // Turns saturation, the share of the largest component that lies above the smallest, back into
    // the smallest: value 200 with saturation 191 gives 50.196, hence 50.
    const std::int64_t smallest = static_cast<std::int64_t>(rounded((1.0 - saturation) * static_cast<double>(value)));
    // A hue of 255 maps exactly to 360 degrees, which setFromHexcone treats as red.
    setFromHexcone(out, in, wrapDegrees(static_cast<double>(in.component[0]) / 255.0 * 360.0), value, smallest);
}

void YUV_To_HSV(pixel_struct& out, const pixel_struct& in, short, short)
{
    out = in;
}

void NoConvert(pixel_struct& out, const pixel_struct& in, short, short)
{
    out = in;
}

void RGB_To_Monochrome(pixel_struct& out, const pixel_struct& in, short, short)
{
    // Each product is cut to a whole number on its own, so the sum can fall short: white gives 149
    // + 29 + 76 = 254.
    const double grey = std::floor(0.587 * static_cast<double>(in.component[0])) +
                        std::floor(0.114 * static_cast<double>(in.component[1])) +
                        std::floor(0.299 * static_cast<double>(in.component[2]));
    setComponents(out, in, static_cast<std::int64_t>(clamped(grey)), 0, 0);
}

void RGB_To_HMMD(pixel_struct& out, const pixel_struct& in, short, short)
{
    const Rgb c(in);
    const std::int64_t G = c.G, B = c.B, R = c.R, max = c.max, min = c.min;
    const std::int64_t diff = max - min;
    float hue = 0.0f;
    if (diff != 0) {
        const float d = static_cast<float>(diff);
        if (R == max)
            hue = 60.0f * (static_cast<float>(G - B) / d);
        else if (G == max)
            hue = 60.0f * (static_cast<float>(B - R) / d + 2.0f);
        else
            hue = 60.0f * (static_cast<float>(R - G) / d + 4.0f);
        // Happens when red is largest and blue exceeds green.
        if (hue < 0.0f)
            hue += 360.0f;
    }
    // Hue is in whole degrees here, and one such as 359.6 rounds up to 360. Red 200, green 100,
    // blue 50 give 20, 125 and 150.
    setComponents(out, in, static_cast<std::int64_t>(rounded(hue)),
                  static_cast<std::int64_t>(rounded(static_cast<double>(max + min) / 2.0)), diff);
}

void HMMD_To_RGB(pixel_struct& out, const pixel_struct& in, short, short)
{
    const double sum = static_cast<double>(in.component[1]);
    const double diff = static_cast<double>(in.component[2]);
    // Half the difference on either side of the mean restores the extremes: 125 and 150 give 200
    // and 50. When max + min was odd, the mean had been rounded up and both come back one higher:
    // 200 and 51 are stored as 126 and 149 and return as 201 and 52.
    const std::int64_t max = static_cast<std::int64_t>(rounded(sum + diff / 2.0));
    const std::int64_t min = static_cast<std::int64_t>(rounded(sum - diff / 2.0));
    // Equal extremes mean grey, so the hue is ignored.
    if (max == min) {
        setRgb(out, in, max, max, max);
        return;
    }
    setFromHexcone(out, in, wrapDegrees(static_cast<double>(in.component[0])), max, min);
}

void LinearTransform(pixel_struct& out, const pixel_struct& in, short, short, const float* m)
{
    if (m == nullptr) {
        out = in;
        return;
    }
    std::int64_t result[3];
    // The matrix is read row by row and applied to the components in stored order, which for RGB
    // records is green, blue, red. Results are collected first because every row needs all three
    // old components.
    for (int k = 0; k < 3; ++k)
        result[k] = clampedRounded(static_cast<double>(m[3 * k]) * static_cast<double>(in.component[0]) +
                                   static_cast<double>(m[3 * k + 1]) * static_cast<double>(in.component[1]) +
                                   static_cast<double>(m[3 * k + 2]) * static_cast<double>(in.component[2]));
    setComponents(out, in, result[0], result[1], result[2]);
}

void InverseLinearTransform(pixel_struct& out, const pixel_struct& in, short, short, const float* m)
{
    if (m == nullptr) {
        out = in;
        return;
    }
    float inverse[9];
    // The inverse is worked out anew on each call; for many pixels with one matrix, calling
    // matrix_inversion once and then LinearTransform saves that work.
    matrix_inversion(m, inverse);
    LinearTransform(out, in, 0, 0, inverse);
}

void matrix_inversion(const float* src, float* dst)
{
    if (src == nullptr || dst == nullptr)
        return;
    // All nine values are copied before dst is written, so src and dst may be the same array.
    const float a = src[0], b = src[1], c = src[2];
    const float d = src[3], e = src[4], f = src[5];
    const float g = src[6], h = src[7], i = src[8];
    const float determinant = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float cofactorsTransposed[9] = {e * i - f * h, c * h - b * i, b * f - c * e,
                                          f * g - d * i, a * i - c * g, c * d - a * f,
                                          d * h - e * g, b * g - a * h, a * e - b * d};
    // A diagonal matrix of 2, 4, 5 has determinant 40, and its first entry becomes 20 / 40 = 0.5.
    for (int k = 0; k < 9; ++k)
        dst[k] = cofactorsTransposed[k] / determinant;
}

void YCrCb_To_RGB(const YCbCrPixel* const* pixels, unsigned char*** planes, int width, int height)
{
    if (pixels == nullptr || planes == nullptr || !validSize(width, height))
        return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int* p = pixels[row][column];
            // Widened to 64 bits so that the product cannot overflow. The division drops the
            // fraction: an input of 0 gives 23760 / 235 = 101, and -108 gives 0.
            const std::int64_t y = 220 * (static_cast<std::int64_t>(p[0]) + 108) / 235;
            const double Y = 1.164 * static_cast<double>(y);
            // Chroma is used as it stands, centred on 0, unlike in YCrCb_To_LUV, which subtracts
            // 128 first.
            const double cb = p[1];
            const double cr = p[2];
            // Clamping keeps the cast from leaving the byte range; the fraction is cut off, not
            // rounded.
            planes[0][row][column] = static_cast<unsigned char>(clamped(Y + 1.596 * cr));
            planes[1][row][column] = static_cast<unsigned char>(clamped(Y - 0.813 * cr - 0.392 * cb));
            planes[2][row][column] = static_cast<unsigned char>(clamped(Y + 2.017 * cb));
        }
}

void YCrCb_To_LUV(const int* const* const* planes, float* luv, int width, int height)
{
    if (planes == nullptr || luv == nullptr || !validSize(width, height))
        return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const double Y = planes[0][row][column];
            const double cb = planes[1][row][column] - 128.0;
            const double cr = planes[2][row][column] - 128.0;
            // The channels are limited to 0 ... 255 but not cut to whole numbers before they are
            // passed on.
            const double red = clamped(Y + 1.4017 * cr + 0.5);
            const double green = clamped(Y - (0.3437 * cb + 0.7142 * cr + 0.5));
            const double blue = clamped(Y + 1.772 * cb + 0.5);
            rgbValuesToLuv(red, green, blue, luv + pixelIndex(row, column, width) * 3);
        }
}

void YCrCb_To_LUV_frame(const YCbCrPixel* const* pixels, float* luv, int width, int height)
{
    if (pixels == nullptr || luv == nullptr || !validSize(width, height))
        return;
    const std::size_t n = pixelIndex(height, 0, width);
    // One block holds the three planes one after another, and rows points into it. Neither vector
    // may be resized once the pointers are taken.
    std::vector<unsigned char> bytes(3 * n);
    std::vector<unsigned char*> rows(3 * static_cast<std::size_t>(height));
    unsigned char** planes[3];
    for (int c = 0; c < 3; ++c) {
        // For width 4 and height 2, n is 8, so row 1 of plane 1 starts at byte 8 + 4 = 12 and its
        // pointer is rows[3].
        for (int row = 0; row < height; ++row)
            rows[static_cast<std::size_t>(c * height + row)] = &bytes[c * n + pixelIndex(row, 0, width)];
        planes[c] = &rows[static_cast<std::size_t>(c * height)];
    }
    // Fills the temporary planes that the next call reads, so the order matters.
    YCrCb_To_RGB(pixels, planes, width, height);
    RGB_To_LUV(planes, luv, width, height);
}

void YCrCb_To_LUV_sequence(const YCbCrPixel* const* const* frames, float* luv, int width, int height, int count)
{
    if (frames == nullptr || luv == nullptr || !validSize(width, height))
        return;
    // Floats per frame, three for each pixel; luv must have room for count such blocks, stored
    // back to back.
    const std::size_t block = pixelIndex(height, 0, width) * 3;
    for (int s = 0; s < count; ++s)
        YCrCb_To_LUV_frame(frames[s], luv + static_cast<std::size_t>(s) * block, width, height);
}

void luv2rgb(int* rgb, const float* luv, int count)
{
    if (rgb == nullptr || luv == nullptr)
        return;
    // count is the number of values, not of pixels. An incomplete last triple is left alone: a
    // count of 7 converts two pixels.
    for (int k = 0; k + 3 <= count; k += 3)
        luvPixelToRgb(luv + k, rgb + k);
}

void LUV_To_RGB(unsigned char*** planes, const float* luv, int width, int height)
{
    if (planes == nullptr || luv == nullptr || !validSize(width, height))
        return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            int rgb[3];
            luvPixelToRgb(luv + pixelIndex(row, column, width) * 3, rgb);
            // luvPixelToRgb returns values within 0 ... 255, so the cast loses nothing.
            for (int c = 0; c < 3; ++c)
                planes[c][row][column] = static_cast<unsigned char>(rgb[c]);
        }
}

int f2f::round(float x)
{
    // NaN has no integer value and passes neither limit test below, so it is settled first.
    if (std::isnan(x))
        return 0;
    const double below = std::floor(static_cast<double>(x));
    // Halves go up: 2.5 gives 3 and -2.5 gives -2.
    const double nearest = below + 0.5 > x ? below : std::ceil(static_cast<double>(x));
    // Compared as double, which holds the int limits exactly where float cannot. Values beyond
    // them are held at the limit, because casting them would be undefined.
    if (nearest >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (nearest <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(nearest);
}

void linearize_mask(const unsigned char* const* mask, unsigned char* out, int width, int height)
{
    if (mask == nullptr || out == nullptr || !validSize(width, height))
        return;
    for (int row = 0; row < height; ++row)
        std::copy(mask[row], mask[row] + width, out + pixelIndex(row, 0, width));
}

void linearize_mask_image(const int* const* labels, unsigned char* out, int width, int height, int key)
{
    if (labels == nullptr || out == nullptr || !validSize(width, height))
        return;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out[pixelIndex(row, column, width)] = labels[row][column] == key ? 1 : 0;
}

void linearize_object_sequence_masks(const int* const* const* frames, unsigned char* out, int width, int height,
                                     int count, int step, int key)
{
    // A step of 0 would divide by zero and a negative one would give negative indices, so both are
    // refused.
    if (frames == nullptr || out == nullptr || !validSize(width, height) || step <= 0)
        return;
    const std::size_t block = pixelIndex(height, 0, width);
    // The chosen frames are packed without gaps: count 7 and step 3 take frames 0, 3 and 6 into
    // blocks 0, 1 and 2, so out needs count / step blocks, rounded up.
    for (int s = 0; s < count; s += step)
        linearize_mask_image(frames[s], out + static_cast<std::size_t>(s / step) * block, width, height, key);
}
