#include "f2f/ColourSpaceConversions.h"
#include "f2f/LuvConversion.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Colours of a coarse grid of the RGB cube, with the corners, as a 1 x n
// BGR image.
cv::Mat colourGrid()
{
    std::vector<cv::Vec3b> colours;
    for (int b = 0; b <= 255; b += 51)
        for (int g = 0; g <= 255; g += 51)
            for (int r = 0; r <= 255; r += 51)
                colours.emplace_back(b, g, r);
    for (const cv::Vec3b& odd : {cv::Vec3b(1, 2, 3), cv::Vec3b(200, 17, 90), cv::Vec3b(33, 250, 128)})
        colours.push_back(odd);
    return cv::Mat(colours, true).reshape(3, 1);
}

// The converters' record of a BGR colour: green, blue, red, and two words
// that must pass through.
pixel_struct rgbRecord(const cv::Vec3b& bgr)
{
    pixel_struct p;
    p.component[0] = bgr[1];
    p.component[1] = bgr[0];
    p.component[2] = bgr[2];
    p.word[0] = 7;
    p.word[1] = -9;
    return p;
}

pixel_struct record(std::int64_t c0, std::int64_t c1, std::int64_t c2)
{
    pixel_struct p;
    p.component[0] = c0;
    p.component[1] = c1;
    p.component[2] = c2;
    return p;
}

using Converter = void (*)(pixel_struct&, const pixel_struct&, short, short);

pixel_struct convert(Converter f, const pixel_struct& in)
{
    pixel_struct out;
    f(out, in, 0, 0);
    return out;
}

void expectRgb(const pixel_struct& p, const cv::Vec3b& bgr, int tolerance)
{
    EXPECT_NEAR(p.component[0], bgr[1], tolerance) << "green";
    EXPECT_NEAR(p.component[1], bgr[0], tolerance) << "blue";
    EXPECT_NEAR(p.component[2], bgr[2], tolerance) << "red";
}

// Planes addressed plane[c][row][column] over contiguous storage.
template <typename T>
class Planes
{
public:
    Planes(int width, int height, int count = 3) : m_values(std::size_t(width) * height * count)
    {
        for (int c = 0; c < count; ++c) {
            for (int r = 0; r < height; ++r)
                m_rows.push_back(&m_values[(std::size_t(c) * height + r) * width]);
        }
        for (int c = 0; c < count; ++c)
            m_planes.push_back(&m_rows[std::size_t(c) * height]);
    }
    T*** planes() { return m_planes.data(); }
    T** plane(int c) { return m_planes[std::size_t(c)]; }

private:
    std::vector<T> m_values;
    std::vector<T*> m_rows;
    std::vector<T**> m_planes;
};

} // namespace

// YUV here is the YCbCr of OpenCV (U the blue and V the red difference).
// The converters' coefficients are rounder than OpenCV's, and their rounding
// adds 0.5 and truncates toward zero, so a negative term comes out one too
// high: each direction may differ from OpenCV by two, a round trip by four.
TEST(ColourSpaceConversions, YuvAgainstOpenCV)
{
    // Red 102: U = (-0.169 * 102 = -17.2, rounded to -16) + 128.
    EXPECT_EQ(convert(RGB_To_YUV, rgbRecord({0, 0, 102})).component[1], 112);

    const cv::Mat bgr = colourGrid();
    cv::Mat ycrcb, back;
    cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
    for (int i = 0; i < bgr.cols; ++i) {
        const cv::Vec3b colour = bgr.at<cv::Vec3b>(0, i);
        const cv::Vec3b expected = ycrcb.at<cv::Vec3b>(0, i);
        SCOPED_TRACE(::testing::Message() << "BGR " << colour);
        const pixel_struct yuv = convert(RGB_To_YUV, rgbRecord(colour));
        EXPECT_NEAR(yuv.component[0], expected[0], 2);
        EXPECT_NEAR(yuv.component[1], expected[2], 2);
        EXPECT_NEAR(yuv.component[2], expected[1], 2);
        EXPECT_EQ(yuv.word[0], 7);
        EXPECT_EQ(yuv.word[1], -9);

        cv::Mat one(1, 1, CV_8UC3, cv::Scalar(double(yuv.component[0]), double(yuv.component[2]),
                                                double(yuv.component[1])));
        cv::cvtColor(one, back, cv::COLOR_YCrCb2BGR);
        const pixel_struct rgb = convert(YUV_To_RGB, yuv);
        expectRgb(rgb, back.at<cv::Vec3b>(0, 0), 2);
        expectRgb(rgb, colour, 4); // round trip
    }
}

TEST(ColourSpaceConversions, HsvAgainstOpenCV)
{
    const cv::Mat bgr = colourGrid();
    cv::Mat hsv;
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
    for (int i = 0; i < bgr.cols; ++i) {
        const cv::Vec3b colour = bgr.at<cv::Vec3b>(0, i);
        SCOPED_TRACE(::testing::Message() << "BGR " << colour);
        // RGB_To_HSV gives (value, hue, saturation).
        const pixel_struct out = convert(RGB_To_HSV, rgbRecord(colour));
        const std::int64_t value = out.component[0], hue = out.component[1], saturation = out.component[2];
        EXPECT_EQ(value, hsv.at<cv::Vec3b>(0, i)[2]);
        EXPECT_NEAR(saturation, hsv.at<cv::Vec3b>(0, i)[1], 1);
        if (saturation > 0) {
            // OpenCV spreads a turn over 256 values, the converter over 255.
            const double degrees = hue * 360.0 / 255.0, opencv = hsv.at<cv::Vec3b>(0, i)[0] * 360.0 / 256.0;
            const double apart = std::fabs(degrees - opencv);
            EXPECT_LT(std::min(apart, 360.0 - apart), 2.0);
        } else {
            EXPECT_EQ(hue, 0) << "a grey has hue 0";
        }

        // HSV_To_RGB takes (hue, saturation, value); OpenCV's float form
        // takes degrees and fractions.
        const pixel_struct rgb = convert(HSV_To_RGB, record(hue, saturation, value));
        cv::Mat one(1, 1, CV_32FC3, cv::Scalar(hue * 360.0 / 255.0, saturation / 255.0, value / 255.0)), back;
        cv::cvtColor(one, back, cv::COLOR_HSV2BGR);
        const cv::Vec3f f = back.at<cv::Vec3f>(0, 0) * 255.0f;
        expectRgb(rgb, cv::Vec3b(cv::saturate_cast<uchar>(f[0]), cv::saturate_cast<uchar>(f[1]),
                                 cv::saturate_cast<uchar>(f[2])),
                  1);
    }
    // Black; and hue 255, a whole turn, is red.
    const pixel_struct black = convert(RGB_To_HSV, rgbRecord({0, 0, 0}));
    EXPECT_EQ(black.component[0] + black.component[1] + black.component[2], 0);
    expectRgb(convert(HSV_To_RGB, record(255, 255, 200)), cv::Vec3b(0, 0, 200), 0);
}

// Each weighted component is rounded down before the sum, OpenCV rounds the
// sum: the converter's grey is at most three below.
TEST(ColourSpaceConversions, MonochromeAgainstOpenCV)
{
    const cv::Mat bgr = colourGrid();
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    for (int i = 0; i < bgr.cols; ++i) {
        const pixel_struct out = convert(RGB_To_Monochrome, rgbRecord(bgr.at<cv::Vec3b>(0, i)));
        const int expected = grey.at<uchar>(0, i);
        EXPECT_LE(out.component[0], expected);
        EXPECT_GE(out.component[0], expected - 3);
        EXPECT_EQ(out.component[1], 0);
        EXPECT_EQ(out.component[2], 0);
    }
}

TEST(ColourSpaceConversions, HmmdValuesAndRoundTrip)
{
    struct Case {
        cv::Vec3b bgr;
        std::int64_t hue, sum, diff;
    };
    const Case cases[] = {
        {{0, 0, 255}, 0, 128, 255},   // red; the mean 127.5 rounds up
        {{0, 255, 0}, 120, 128, 255}, // green
        {{255, 0, 0}, 240, 128, 255}, // blue
        {{255, 0, 255}, 300, 128, 255},
        {{90, 90, 90}, 0, 90, 0},     // grey
    };
    for (const Case& c : cases) {
        const pixel_struct out = convert(RGB_To_HMMD, rgbRecord(c.bgr));
        EXPECT_EQ(out.component[0], c.hue) << c.bgr;
        EXPECT_EQ(out.component[1], c.sum) << c.bgr;
        EXPECT_EQ(out.component[2], c.diff) << c.bgr;
    }
    const cv::Mat bgr = colourGrid();
    for (int i = 0; i < bgr.cols; ++i) {
        const cv::Vec3b colour = bgr.at<cv::Vec3b>(0, i);
        SCOPED_TRACE(::testing::Message() << "BGR " << colour);
        expectRgb(convert(HMMD_To_RGB, convert(RGB_To_HMMD, rgbRecord(colour))), colour, 1);
    }
    // A hue of a whole turn gives red.
    expectRgb(convert(HMMD_To_RGB, record(360, 100, 100)), cv::Vec3b(50, 50, 150), 0);
}

TEST(ColourSpaceConversions, LinearTransformsAndTheirInverse)
{
    const float m[9] = {0.5f, 0.25f, 0.0f, -0.2f, 0.9f, 0.1f, 0.0f, 0.3f, 0.6f};
    float inverse[9];
    matrix_inversion(m, inverse);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float product = 0;
            for (int k = 0; k < 3; ++k)
                product += m[3 * r + k] * inverse[3 * k + c];
            EXPECT_NEAR(product, r == c ? 1.0f : 0.0f, 1e-6f);
        }

    // d = m c, rounded and clamped; the inverse brings the colour back.
    const pixel_struct in = record(100, 40, 200);
    const pixel_struct d = convert([](pixel_struct& o, const pixel_struct& i, short, short) {
        const float m[9] = {0.5f, 0.25f, 0.0f, -0.2f, 0.9f, 0.1f, 0.0f, 0.3f, 0.6f};
        LinearTransform(o, i, 0, 0, m);
    }, in);
    EXPECT_EQ(d.component[0], 60);  // 50 + 10
    EXPECT_EQ(d.component[1], 36);  // -20 + 36 + 20
    EXPECT_EQ(d.component[2], 132); // 12 + 120
    pixel_struct back;
    InverseLinearTransform(back, d, 0, 0, m);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(back.component[k], in.component[k], 1);

    pixel_struct clamped;
    const float scale[9] = {-1, 0, 0, 0, 3, 0, 0, 0, 1};
    LinearTransform(clamped, in, 0, 0, scale);
    EXPECT_EQ(clamped.component[0], 0);
    EXPECT_EQ(clamped.component[1], 120);
    EXPECT_EQ(clamped.component[2], 200);
    LinearTransform(clamped, record(100, 100, 100), 0, 0, scale);
    EXPECT_EQ(clamped.component[1], 255);

    const float singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    matrix_inversion(singular, inverse);
    EXPECT_FALSE(std::isfinite(inverse[0]));
}

TEST(ColourSpaceConversions, LuvBackToRgb)
{
    // RGB_To_LUV and LUV_To_RGB are inverses up to rounding.
    const cv::Mat bgr = colourGrid();
    const int width = bgr.cols;
    Planes<unsigned char> in(width, 1), out(width, 1);
    for (int i = 0; i < width; ++i)
        for (int c = 0; c < 3; ++c)
            in.plane(c)[0][i] = bgr.at<cv::Vec3b>(0, i)[2 - c];
    std::vector<float> luv(std::size_t(width) * 3);
    RGB_To_LUV(in.planes(), luv.data(), width, 1);
    LUV_To_RGB(out.planes(), luv.data(), width, 1);
    std::vector<int> rgb(luv.size());
    luv2rgb(rgb.data(), luv.data(), int(luv.size()));
    for (int i = 0; i < width; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(out.plane(c)[0][i], in.plane(c)[0][i], 1) << "colour " << i << " channel " << c;
            EXPECT_EQ(rgb[std::size_t(i) * 3 + c], out.plane(c)[0][i]);
        }

    // No lightness is black; an incomplete triple is left alone.
    const float dark[4] = {-3.0f, 20.0f, 20.0f, 50.0f};
    int result[4] = {9, 9, 9, 9};
    luv2rgb(result, dark, 4);
    EXPECT_EQ(result[0] + result[1] + result[2], 0);
    EXPECT_EQ(result[3], 9);

    struct Rounding {
        float x;
        int expected;
    };
    for (const Rounding& r : {Rounding{2.5f, 3}, Rounding{2.49f, 2}, Rounding{-1.5f, -1}, Rounding{-1.6f, -2},
                              Rounding{NAN, 0}, Rounding{1e20f, 2147483647}})
        EXPECT_EQ(f2f::round(r.x), r.expected) << r.x;
}

TEST(ColourSpaceConversions, YCbCrFramesToRgbAndLuv)
{
    // Y is stretched by 220 / 235 from -108 on and scaled by 1.164; chroma is
    // centred on 0.
    YCbCrPixel row[3] = {{-108, 0, 0}, {10, 0, 0}, {10, 20, -30}};
    const YCbCrPixel* rows[1] = {row};
    Planes<unsigned char> rgb(3, 1);
    YCrCb_To_RGB(rows, rgb.planes(), 3, 1);
    const int expected[3][3] = {{0, 0, 0}, {128, 128, 128}, {80, 144, 168}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(rgb.plane(c)[0][i], expected[i][c]) << "pixel " << i << " channel " << c;

    // Integer planes with chroma centred on 128 agree with OpenCV's YCbCr
    // decoding followed by RGB_To_LUV (which sees whole bytes).
    const cv::Mat bgr = colourGrid();
    cv::Mat ycrcb, decoded;
    cv::cvtColor(bgr, ycrcb, cv::COLOR_BGR2YCrCb);
    cv::cvtColor(ycrcb, decoded, cv::COLOR_YCrCb2BGR);
    const int width = bgr.cols;
    Planes<int> planes(width, 1);
    Planes<unsigned char> decodedPlanes(width, 1);
    for (int i = 0; i < width; ++i) {
        const cv::Vec3b v = ycrcb.at<cv::Vec3b>(0, i);
        planes.plane(0)[0][i] = v[0];
        planes.plane(1)[0][i] = v[2];
        planes.plane(2)[0][i] = v[1];
        for (int c = 0; c < 3; ++c)
            decodedPlanes.plane(c)[0][i] = decoded.at<cv::Vec3b>(0, i)[2 - c];
    }
    std::vector<float> luv(std::size_t(width) * 3), reference(luv.size());
    YCrCb_To_LUV(planes.planes(), luv.data(), width, 1);
    RGB_To_LUV(decodedPlanes.planes(), reference.data(), width, 1);
    for (std::size_t k = 0; k < luv.size(); ++k)
        EXPECT_NEAR(luv[k], reference[k], 2.0f) << "value " << k;

    // A sequence converts each frame into its own block.
    YCbCrPixel second[3] = {{50, 5, 5}, {60, -5, 0}, {70, 0, 5}};
    const YCbCrPixel* secondRows[1] = {second};
    const YCbCrPixel* const* frames[2] = {rows, secondRows};
    std::vector<float> sequence(18), alone(9);
    YCrCb_To_LUV_sequence(frames, sequence.data(), 3, 1, 2);
    YCrCb_To_LUV_frame(secondRows, alone.data(), 3, 1);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(sequence[std::size_t(9 + k)], alone[std::size_t(k)]);
    EXPECT_EQ(sequence[0], 0.0f); // the black pixel of the first frame
}

TEST(ColourSpaceConversions, MasksFlattened)
{
    unsigned char maskRow0[3] = {0, 1, 2}, maskRow1[3] = {3, 4, 5};
    const unsigned char* mask[2] = {maskRow0, maskRow1};
    unsigned char flat[6];
    linearize_mask(mask, flat, 3, 2);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(flat[k], k);

    int l0[3] = {7, 1, 7}, l1[3] = {2, 7, 7}, m0[3] = {0, 0, 7}, m1[3] = {7, 0, 0}, n0[3] = {7, 7, 7},
        n1[3] = {0, 0, 0};
    const int* frame0[2] = {l0, l1};
    const int* frame1[2] = {m0, m1};
    const int* frame2[2] = {n0, n1};
    const int* const* frames[3] = {frame0, frame1, frame2};
    unsigned char labels[6];
    linearize_mask_image(frame0, labels, 3, 2, 7);
    EXPECT_EQ(std::vector<unsigned char>(labels, labels + 6), (std::vector<unsigned char>{1, 0, 1, 0, 1, 1}));

    // Every second frame: frames 0 and 2 fill the first two blocks.
    std::vector<unsigned char> sequence(18, 9);
    linearize_object_sequence_masks(frames, sequence.data(), 3, 2, 3, 2, 7);
    EXPECT_EQ(sequence, (std::vector<unsigned char>{1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 9, 9, 9, 9, 9, 9}));

    // Nothing is written for an empty size, a missing input or a step of 0.
    std::vector<unsigned char> untouched(18, 9);
    linearize_object_sequence_masks(frames, untouched.data(), 3, 2, 3, 0, 7);
    linearize_mask_image(frame0, untouched.data(), 0, 2, 7);
    linearize_mask(nullptr, untouched.data(), 3, 2);
    EXPECT_EQ(untouched, std::vector<unsigned char>(18, 9));
}
