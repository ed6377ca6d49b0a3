#include "f2f/LuvConversion.h"

#include "f2f/VectorWidth.h"

#include <opencv2/core/mat.hpp>

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// Several pixels at once, eight to a 512-bit register, with the same
// operations in the same order as linearRgbToLuv: the additions and
// multiplications are the rounding forms of the instructions, which the
// compiler never fuses into multiply-adds, and the divisions are exact
// operations like the scalar ones. Only the lightness's power has no exact
// counterpart: the cube root is taken to within a relative error far below
// 1e-13 (range reduction and Newton steps), and the lightness is rounded
// to a float at both ends of [root (1 - 1e-13), root (1 + 1e-13)], which
// holds std::pow's result (within a unit in the last place of the cube root,
// the exponent 0.3333333333333333 differing from a third by 2e-17). Where the
// two ends round to the same float (all but 52 of the 2^24 colours) that
// float is the scalar lightness; elsewhere the pixel is converted by the
// scalar code.
constexpr int roundNearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
// Every lane: the masked forms of the instructions say what the others
// leave undefined.
constexpr __mmask8 every = 0xff;

__attribute__((target("avx512f"))) inline __m512d add(__m512d a, __m512d b)
{
    return _mm512_maskz_add_round_pd(every, a, b, roundNearest);
}

__attribute__((target("avx512f"))) inline __m512d sub(__m512d a, __m512d b)
{
    return _mm512_maskz_sub_round_pd(every, a, b, roundNearest);
}

__attribute__((target("avx512f"))) inline __m512d mul(__m512d a, __m512d b)
{
    return _mm512_maskz_mul_round_pd(every, a, b, roundNearest);
}

__attribute__((target("avx512f"))) inline __m512d div(__m512d a, __m512d b)
{
    return _mm512_maskz_div_round_pd(every, a, b, roundNearest);
}

__attribute__((target("avx512f"))) inline __m512d all(double v)
{
    return _mm512_set1_pd(v);
}

// Eight bytes as eight 32-bit lanes.
__attribute__((target("avx512f"))) inline __m256i lanes(const unsigned char* bytes)
{
    std::uint64_t eight;
    std::memcpy(&eight, bytes, sizeof eight);
    return _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight)));
}

// Eight pixels (bytes at red[0..7], green[0..7], blue[0..7]) to L, u, v at
// luv[0..23]; returns the lanes whose lightness the scalar code must give.
__attribute__((target("avx512f"))) __mmask8 eightToLuv(const unsigned char* red, const unsigned char* green,
                                                       const unsigned char* blue, const double* expansion,
                                                       const double* cubeRootOfPowerOfTwo, float* luv)
{
    const __m512d r = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), every, lanes(red), expansion, 8);
    const __m512d g = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), every, lanes(green), expansion, 8);
    const __m512d b = _mm512_mask_i32gather_pd(_mm512_setzero_pd(), every, lanes(blue), expansion, 8);

    const __m512d X = add(add(mul(all(0.412453), r), mul(all(0.35758), g)), mul(all(0.180423), b));
    const __m512d Y = add(add(mul(all(0.212671), r), mul(all(0.71516), g)), mul(all(0.072169), b));
    const __m512d Z = add(add(mul(all(0.019334), r), mul(all(0.119193), g)), mul(all(0.950227), b));

    const __m512d zero = _mm512_setzero_pd();
    const __mmask8 coloured = _mm512_cmp_pd_mask(X, zero, _CMP_NEQ_UQ) | _mm512_cmp_pd_mask(Y, zero, _CMP_NEQ_UQ) |
                              _mm512_cmp_pd_mask(Z, zero, _CMP_NEQ_UQ);
    const __m512d sum = add(add(X, Y), Z);
    const __m512d x = div(X, sum);
    const __m512d y = div(Y, sum);
    const __m512d d = add(add(mul(all(-2.0), x), mul(all(12.0), y)), all(3.0));
    const __m512d u = _mm512_mask_blend_pd(coloured, all(blackU), div(mul(all(4.0), x), d));
    const __m512d v = _mm512_mask_blend_pd(coloured, all(blackV), div(mul(all(9.0), y), d));

    // Cube root of Y = m 2^e, m in [1, 2), e in [-7, 0] where it is taken:
    // cbrt(2^e) looked up; cbrt(m) = m r^2 with r = m^(-1/3) from a quadratic
    // (within 2.1e-3) and three Newton steps (no division).
    const __m512d exponent = _mm512_maskz_getexp_pd(every, Y);
    const __m512d e = _mm512_maskz_min_pd(every, _mm512_maskz_max_pd(every, exponent, all(-7.0)), all(0.0));
    const __m512i index = _mm512_maskz_cvtepi32_epi64(every, _mm512_maskz_cvtpd_epi32(every, add(e, all(7.0))));
    const __m512d m = _mm512_maskz_getmant_pd(every, Y, _MM_MANT_NORM_1_2, _MM_MANT_SIGN_zero);
    __m512d inverse = add(add(all(1.3835059191296828), mul(all(-0.4768420562072706), m)),
                          mul(all(0.09126116885223201), mul(m, m)));
    for (int step = 0; step < 3; ++step)
        inverse = mul(mul(inverse, sub(all(4.0), mul(m, mul(mul(inverse, inverse), inverse)))), all(1.0 / 3.0));
    const __m512d c = mul(m, mul(inverse, inverse));
    const __m512d root = mul(_mm512_maskz_permutexvar_pd(every, index, _mm512_loadu_pd(cubeRootOfPowerOfTwo)), c);
    const __m512d low = sub(mul(all(116.0), mul(root, all(1.0 - 1e-13))), all(16.0));
    const __m512d high = sub(mul(all(116.0), mul(root, all(1.0 + 1e-13))), all(16.0));
    const __mmask8 power = _mm512_cmp_pd_mask(Y, all(0.008856), _CMP_GT_OQ);
    const __m512d lowFloat = _mm512_maskz_cvtps_pd(every, _mm512_maskz_cvtpd_ps(every, low));
    const __m512d highFloat = _mm512_maskz_cvtps_pd(every, _mm512_maskz_cvtpd_ps(every, high));
    const __mmask8 undecided = power & _mm512_cmp_pd_mask(lowFloat, highFloat, _CMP_NEQ_UQ);
    const __m256 L = _mm512_maskz_cvtpd_ps(every, _mm512_mask_blend_pd(power, mul(all(903.3), Y), low));
    const __m512d scale = _mm512_maskz_cvtps_pd(every, _mm256_mul_ps(_mm256_set1_ps(13.0f), L));

    // L, u, v of the eight pixels interleaved: 16 floats from L and u|v
    // (lanes 0-7 and 8-15 of the second source), then the last 8.
    const __m256 uFloat = _mm512_maskz_cvtpd_ps(every, mul(scale, sub(u, all(whiteU))));
    const __m256 vFloat = _mm512_maskz_cvtpd_ps(every, mul(scale, sub(v, all(whiteV))));
    const __m512d zero512 = _mm512_setzero_pd();
    const __m512 lightness = _mm512_castpd_ps(_mm512_maskz_insertf64x4(every, zero512, _mm256_castps_pd(L), 0));
    const __m512 chroma = _mm512_castpd_ps(_mm512_maskz_insertf64x4(
        every, _mm512_maskz_insertf64x4(every, zero512, _mm256_castps_pd(uFloat), 0), _mm256_castps_pd(vFloat), 1));
    // Index i < 16 reads the first source, 16 + i the second.
    const __m512i first = _mm512_setr_epi32(0, 16, 24, 1, 17, 25, 2, 18, 26, 3, 19, 27, 4, 20, 28, 5);
    const __m512i last = _mm512_setr_epi32(21, 29, 6, 22, 30, 7, 23, 31, 0, 0, 0, 0, 0, 0, 0, 0);
    _mm512_storeu_ps(luv, _mm512_permutex2var_ps(lightness, first, chroma));
    _mm512_mask_storeu_ps(luv + 16, 0xff, _mm512_permutex2var_ps(lightness, last, chroma));
    return undecided;
}

// Every one of four lanes.
__attribute__((target("avx2"))) inline __m256d allFour(double v)
{
    return _mm256_set1_pd(v);
}

// The gamma expansions of four bytes, looked up.
__attribute__((target("avx2"))) inline __m256d fourExpanded(const unsigned char* bytes, const double* expansion)
{
    return _mm256_setr_pd(expansion[bytes[0]], expansion[bytes[1]], expansion[bytes[2]], expansion[bytes[3]]);
}

// Four pixels at once, four to a 256-bit register, with the operations of
// eightToLuv in the same order but for the cube root, whose start is closer
// and which takes one Newton step less (table look-ups, slow on some
// processors in this width, are plain loads and register permutations). The
// function's target has no multiply-add instructions, so the compiler cannot
// fuse the vector products and sums; the exponent and the mantissa of Y are
// taken from its bits (Y is zero or a normal number not above 1 here), which
// is what the 512-bit instructions give wherever the power is taken.
__attribute__((target("avx2"))) int fourToLuv(const unsigned char* red, const unsigned char* green,
                                              const unsigned char* blue, const double* expansion,
                                              const double* cubeRootOfPowerOfTwo, float* luv)
{
    const auto all = allFour;
    const __m256d r = fourExpanded(red, expansion);
    const __m256d g = fourExpanded(green, expansion);
    const __m256d b = fourExpanded(blue, expansion);

    const __m256d X = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(all(0.412453), r), _mm256_mul_pd(all(0.35758), g)),
                                    _mm256_mul_pd(all(0.180423), b));
    const __m256d Y = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(all(0.212671), r), _mm256_mul_pd(all(0.71516), g)),
                                    _mm256_mul_pd(all(0.072169), b));
    const __m256d Z = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(all(0.019334), r), _mm256_mul_pd(all(0.119193), g)),
                                    _mm256_mul_pd(all(0.950227), b));

    const __m256d zero = _mm256_setzero_pd();
    const __m256d coloured = _mm256_or_pd(_mm256_or_pd(_mm256_cmp_pd(X, zero, _CMP_NEQ_UQ), _mm256_cmp_pd(Y, zero, _CMP_NEQ_UQ)),
                                          _mm256_cmp_pd(Z, zero, _CMP_NEQ_UQ));
    const __m256d sum = _mm256_add_pd(_mm256_add_pd(X, Y), Z);
    const __m256d x = _mm256_div_pd(X, sum);
    const __m256d y = _mm256_div_pd(Y, sum);
    const __m256d d =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(all(-2.0), x), _mm256_mul_pd(all(12.0), y)), all(3.0));
    const __m256d u = _mm256_blendv_pd(all(blackU), _mm256_div_pd(_mm256_mul_pd(all(4.0), x), d), coloured);
    const __m256d v = _mm256_blendv_pd(all(blackV), _mm256_div_pd(_mm256_mul_pd(all(9.0), y), d), coloured);

    // Y = m 2^e: e from the exponent's bits, held to [-7, 0]; m in [1, 2)
    // from the fraction's bits under the exponent of 1.
    const __m256i bits = _mm256_castpd_si256(Y);
    __m256i e = _mm256_sub_epi64(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(1023));
    e = _mm256_blendv_epi8(e, _mm256_set1_epi64x(-7), _mm256_cmpgt_epi64(_mm256_set1_epi64x(-7), e));
    e = _mm256_blendv_epi8(e, _mm256_setzero_si256(), _mm256_cmpgt_epi64(e, _mm256_setzero_si256()));
    const __m256i index = _mm256_add_epi64(e, _mm256_set1_epi64x(7));
    const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffffLL)),
                                                          _mm256_set1_epi64x(0x3ff0000000000000LL)));
    // r = m^(-1/3) from a quartic (within 4.5e-5, its terms paired so that
    // they are taken side by side) and two Newton steps: the relative error
    // is then below 1e-16 before rounding, far inside the lightness's
    // bracket below.
    const __m256d m2 = _mm256_mul_pd(m, m);
    __m256d inverse = _mm256_add_pd(
        _mm256_add_pd(_mm256_add_pd(all(1.6662787377309156), _mm256_mul_pd(all(-1.1623973573078166), m)),
                      _mm256_mul_pd(m2, _mm256_add_pd(all(0.6846527077322325), _mm256_mul_pd(all(-0.21636185469244387), m)))),
        _mm256_mul_pd(_mm256_mul_pd(m2, m2), all(0.02778280101858424)));
    for (int step = 0; step < 2; ++step)
        inverse = _mm256_mul_pd(
            _mm256_mul_pd(inverse,
                          _mm256_sub_pd(all(4.0), _mm256_mul_pd(m, _mm256_mul_pd(_mm256_mul_pd(inverse, inverse), inverse)))),
            all(1.0 / 3.0));
    const __m256d c = _mm256_mul_pd(m, _mm256_mul_pd(inverse, inverse));
    // cbrt(2^e) for e in [-7, 0], the table's eight doubles held in two
    // registers as pairs of 32-bit halves: lanes with index i < 4 read the
    // first, the others the second.
    const __m256i twice = _mm256_slli_epi64(_mm256_and_si256(index, _mm256_set1_epi64x(3)), 1);
    const __m256i pairIndex = _mm256_or_si256(twice, _mm256_slli_epi64(_mm256_add_epi64(twice, _mm256_set1_epi64x(1)), 32));
    const __m256 lowRoots = _mm256_castpd_ps(_mm256_loadu_pd(cubeRootOfPowerOfTwo));
    const __m256 highRoots = _mm256_castpd_ps(_mm256_loadu_pd(cubeRootOfPowerOfTwo + 4));
    const __m256d upper = _mm256_castsi256_pd(_mm256_cmpgt_epi64(index, _mm256_set1_epi64x(3)));
    const __m256d powerOfTwoRoot = _mm256_blendv_pd(_mm256_castps_pd(_mm256_permutevar8x32_ps(lowRoots, pairIndex)),
                                                    _mm256_castps_pd(_mm256_permutevar8x32_ps(highRoots, pairIndex)), upper);
    const __m256d root = _mm256_mul_pd(powerOfTwoRoot, c);
    const __m256d low = _mm256_sub_pd(_mm256_mul_pd(all(116.0), _mm256_mul_pd(root, all(1.0 - 1e-13))), all(16.0));
    const __m256d high = _mm256_sub_pd(_mm256_mul_pd(all(116.0), _mm256_mul_pd(root, all(1.0 + 1e-13))), all(16.0));
    const __m256d power = _mm256_cmp_pd(Y, all(0.008856), _CMP_GT_OQ);
    const __m256d lowFloat = _mm256_cvtps_pd(_mm256_cvtpd_ps(low));
    const __m256d highFloat = _mm256_cvtps_pd(_mm256_cvtpd_ps(high));
    const int undecided = _mm256_movemask_pd(_mm256_and_pd(power, _mm256_cmp_pd(lowFloat, highFloat, _CMP_NEQ_UQ)));
    const __m128 L = _mm256_cvtpd_ps(_mm256_blendv_pd(_mm256_mul_pd(all(903.3), Y), low, power));
    const __m256d scale = _mm256_cvtps_pd(_mm_mul_ps(_mm_set1_ps(13.0f), L));
    __m128 U = _mm256_cvtpd_ps(_mm256_mul_pd(scale, _mm256_sub_pd(u, all(whiteU))));
    __m128 V = _mm256_cvtpd_ps(_mm256_mul_pd(scale, _mm256_sub_pd(v, all(whiteV))));

    // Pixel i's L, u, v (and a fourth float) in row i; each row stored over
    // the next one's start, the last without its fourth float.
    __m128 lightness = L;
    __m128 none = _mm_setzero_ps();
    _MM_TRANSPOSE4_PS(lightness, U, V, none);
    _mm_storeu_ps(luv, lightness);
    _mm_storeu_ps(luv + 3, U);
    _mm_storeu_ps(luv + 6, V);
    _mm_maskstore_ps(luv + 9, _mm_setr_epi32(-1, -1, -1, 0), none);
    return undecided;
}

const double* expansionTable()
{
    static const std::array<double, 256> expansion = [] {
        std::array<double, 256> values{};
        for (int i = 0; i < 256; ++i)
            values[static_cast<std::size_t>(i)] = linearise(static_cast<unsigned char>(i));
        return values;
    }();
    return expansion.data();
}

const double* cubeRootOfPowerOfTwoTable()
{
    static const std::array<double, 8> cubeRootOfPowerOfTwo = [] {
        std::array<double, 8> values{};
        for (int i = 0; i < 8; ++i)
            values[static_cast<std::size_t>(i)] = std::cbrt(std::ldexp(1.0, i - 7));
        return values;
    }();
    return cubeRootOfPowerOfTwo.data();
}

// Converts `lanes` pixels at a time with `many`, which returns the lanes
// whose lightness the scalar code must give, and the rest one by one.
template <int lanes, typename Many>
void manyToLuv(const unsigned char* red, const unsigned char* green, const unsigned char* blue, std::size_t n,
               float* luv, Many many)
{
    const double* expansion = expansionTable();
    const double* roots = cubeRootOfPowerOfTwoTable();
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes) {
        const int undecided = many(red + i, green + i, blue + i, expansion, roots, luv + 3 * i);
        for (int lane = 0; undecided != 0 && lane < lanes; ++lane)
            if (undecided >> lane & 1)
                rgbPixelToLuv(red[i + lane], green[i + lane], blue[i + lane], luv + 3 * (i + lane));
    }
    for (; i < n; ++i)
        rgbPixelToLuv(red[i], green[i], blue[i], luv + 3 * i);
}

VectorWidth& conversionLanes()
{
    static VectorWidth lanes(8, 4);
    return lanes;
}

} // namespace

void rgbPixelsToLuv(const unsigned char* red, const unsigned char* green, const unsigned char* blue, std::size_t n,
                    float* luv)
{
    switch (luvLanes()) {
    case 8:
        manyToLuv<8>(red, green, blue, n, luv, eightToLuv);
        return;
    case 4:
        manyToLuv<4>(red, green, blue, n, luv, fourToLuv);
        return;
    default:
        for (std::size_t i = 0; i < n; ++i)
            rgbPixelToLuv(red[i], green[i], blue[i], luv + 3 * i);
    }
}

int luvLanes(int lanes)
{
    return conversionLanes()(lanes);
}

namespace {

// Sixteen pixels of blue, green, red bytes (48 bytes) taken apart into the
// three channels; returns the pixels done, a multiple of 16 not above n.
__attribute__((target("avx2"))) int splitSixteenBySixteen(const unsigned char* pixel, int n, unsigned char* red,
                                                             unsigned char* green, unsigned char* blue)
{
    // Byte j of channel c lies at 3 j + c of the 48: in the first, second
    // or third sixteen; -1 leaves a zero.
    const auto pick = [](int channel, int part) {
        alignas(16) signed char index[16];
        for (int j = 0; j < 16; ++j) {
            const int at = 3 * j + channel - 16 * part;
            index[j] = static_cast<signed char>(at >= 0 && at < 16 ? at : -1);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(index));
    };
    __m128i order[3][3];
    for (int c = 0; c < 3; ++c)
        for (int part = 0; part < 3; ++part)
            order[c][part] = pick(c, part);
    unsigned char* out[3] = {blue, green, red};
    int i = 0;
    for (; i + 16 <= n; i += 16, pixel += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel + 32));
        for (int k = 0; k < 3; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + i),
                             _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, order[k][0]), _mm_shuffle_epi8(b, order[k][1])),
                                          _mm_shuffle_epi8(c, order[k][2])));
    }
    return i;
}

} // namespace

void convertBgrToLuv(const cv::Mat& bgr, float* luv)
{
    // A row at a time, in stretches whose bytes are taken apart into red,
    // green and blue first.
    constexpr int stretch = 256;
    unsigned char red[stretch], green[stretch], blue[stretch];
    for (int row = 0; row < bgr.rows; ++row) {
        const unsigned char* pixel = bgr.ptr<unsigned char>(row);
        for (int start = 0; start < bgr.cols; start += stretch) {
            const int count = std::min(stretch, bgr.cols - start);
            int i = 0;
            if (luvLanes() >= 4) {
                i = splitSixteenBySixteen(pixel, count, red, green, blue);
                pixel += 3 * i;
            }
            for (; i < count; ++i, pixel += 3) {
                red[i] = pixel[2];
                green[i] = pixel[1];
                blue[i] = pixel[0];
            }
            rgbPixelsToLuv(red, green, blue, std::size_t(count), luv);
            luv += 3 * count;
        }
    }
}
