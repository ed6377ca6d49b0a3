#include "f2f/LuvConversion.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Red, green and blue planes addressed plane[c][row][column], built from an
// 8-bit BGR image.
class Planes
{
public:
    explicit Planes(const cv::Mat& bgr) : m_rows(bgr.rows)
    {
        for (int c = 0; c < 3; ++c) {
            m_bytes[c].resize(static_cast<std::size_t>(bgr.rows) * bgr.cols);
            m_rowPointers[c].resize(bgr.rows);
            for (int r = 0; r < bgr.rows; ++r) {
                m_rowPointers[c][r] = &m_bytes[c][static_cast<std::size_t>(r) * bgr.cols];
                for (int col = 0; col < bgr.cols; ++col)
                    m_rowPointers[c][r][col] = bgr.at<cv::Vec3b>(r, col)[2 - c];
            }
            m_planes[c] = m_rowPointers[c].data();
        }
    }
    unsigned char*** planes() { return m_planes; }

private:
    int m_rows;
    std::vector<unsigned char> m_bytes[3];
    std::vector<unsigned char*> m_rowPointers[3];
    unsigned char** m_planes[3];
};

std::vector<float> toLuv(const cv::Mat& bgr)
{
    Planes planes(bgr);
    std::vector<float> luv(static_cast<std::size_t>(bgr.total()) * 3);
    RGB_To_LUV(planes.planes(), luv.data(), bgr.cols, bgr.rows);
    return luv;
}

// The camera gamma of the tracker's conversion: linear below 21, a power law
// above. OpenCV's own L*u*v* conversion assumes the sRGB gamma instead, so
// the comparison feeds OpenCV linear values.
float linear(int c)
{
    return c <= 20 ? c * 0.0008715f : static_cast<float>(std::pow((c + 25.245) / 280.245, 2.22));
}

} // namespace

TEST(LuvConversion, KnownColours)
{
    struct Case
    {
        const char* what;
        cv::Vec3b bgr;
        float L, u, v;
        float tolerance;
    };
    // Grey 20 still takes the linear branch: Y = 20 * 0.0008715.
    const float grey20L = static_cast<float>(116 * std::cbrt(20 * 0.0008715) - 16);
    const Case cases[] = {
        {"black", {0, 0, 0}, 0, 0, 0, 0},
        {"white: the reference white is not the matrix's white", {255, 255, 255}, 100, -4.26f, 9.80f, 0.01f},
        {"red", {0, 0, 255}, 53.24f, 172.75f, 42.97f, 0.01f},
        {"grey 20, linear branch", {20, 20, 20}, grey20L, -4.26f * grey20L / 100, 9.80f * grey20L / 100, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> luv = toLuv(cv::Mat(1, 1, CV_8UC3, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2])));
        EXPECT_NEAR(luv[0], c.L, c.tolerance);
        EXPECT_NEAR(luv[1], c.u, c.tolerance);
        EXPECT_NEAR(luv[2], c.v, c.tolerance);
    }
}

TEST(LuvConversion, AgreesWithOpenCVUpToTheReferenceWhite)
{
    // Every grey level and a set of random colours.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    cv::Mat bgr(2, 256, CV_8UC3);
    for (int col = 0; col < 256; ++col) {
        bgr.at<cv::Vec3b>(0, col) = cv::Vec3b(col, col, col);
        bgr.at<cv::Vec3b>(1, col) = cv::Vec3b(byte(random), byte(random), byte(random));
    }
    const std::vector<float> luv = toLuv(bgr);

    cv::Mat linearBgr(bgr.size(), CV_32FC3);
    for (int r = 0; r < bgr.rows; ++r)
        for (int col = 0; col < bgr.cols; ++col)
            for (int c = 0; c < 3; ++c)
                linearBgr.at<cv::Vec3f>(r, col)[c] = linear(bgr.at<cv::Vec3b>(r, col)[c]);
    cv::Mat reference;
    cv::cvtColor(linearBgr, reference, cv::COLOR_LBGR2Luv);

    // Both use the same RGB to XYZ matrix and lightness; OpenCV's white is
    // D65 (0.950456, 1, 1.088754), the tracker's has u'n, v'n below, so
    // u and v differ by 13 L (u'n(OpenCV) - u'n) and 13 L (v'n(OpenCV) - v'n).
    const double d65[3] = {0.950456, 1.0, 1.088754};
    const double d65Sum = d65[0] + 15 * d65[1] + 3 * d65[2];
    const double uWhiteOpenCV = 4 * d65[0] / d65Sum;
    const double vWhiteOpenCV = 9 * d65[1] / d65Sum;
    const double uWhite = 0.20111617428703088;
    const double vWhite = 0.4608058983154984;

    for (int r = 0; r < bgr.rows; ++r)
        for (int col = 0; col < bgr.cols; ++col) {
            const cv::Vec3f ref = reference.at<cv::Vec3f>(r, col);
            const float* ours = &luv[(static_cast<std::size_t>(r) * bgr.cols + col) * 3];
            SCOPED_TRACE(::testing::Message() << "pixel " << r << "," << col << " " << bgr.at<cv::Vec3b>(r, col));
            ASSERT_NEAR(ours[0], ref[0], 0.02);
            ASSERT_NEAR(ours[1], ref[1] + 13 * ref[0] * (uWhiteOpenCV - uWhite), 0.05);
            ASSERT_NEAR(ours[2], ref[2] + 13 * ref[0] * (vWhiteOpenCV - vWhite), 0.05);
        }
}

TEST(LuvConversion, WritesExactlyThreeFloatsPerPixel)
{
    const float guard = -12345.0f;
    struct Case
    {
        int width, height;
    };
    const Case cases[] = {{1, 1}, {0, 3}, {3, 0}, {2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        cv::Mat bgr(std::max(c.height, 1), std::max(c.width, 1), CV_8UC3, cv::Scalar(10, 200, 90));
        Planes planes(bgr);
        std::vector<float> luv(static_cast<std::size_t>(bgr.total()) * 3 + 4, guard);
        RGB_To_LUV(planes.planes(), luv.data(), c.width, c.height);
        const std::size_t written = static_cast<std::size_t>(c.width) * c.height * 3;
        for (std::size_t i = 0; i < luv.size(); ++i)
            EXPECT_EQ(luv[i] == guard, i >= written) << "float " << i;
    }
}

// Runs the body with each number of pixels converted at a time that this
// processor has, and leaves the widest chosen.
class EachLaneCount : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        if (luvLanes(GetParam()) != GetParam())
            GTEST_SKIP() << "the processor converts fewer than " << GetParam() << " pixels at a time";
    }
    void TearDown() override { luvLanes(8); }
};

std::string laneName(const ::testing::TestParamInfo<int>& info)
{
    return "lanes" + std::to_string(info.param);
}

// The vector widths, against the pixel-by-pixel conversion.
class EachVectorWidth : public EachLaneCount
{
};

INSTANTIATE_TEST_SUITE_P(LuvConversion, EachLaneCount, ::testing::Values(1, 4, 8), laneName);
INSTANTIATE_TEST_SUITE_P(LuvConversion, EachVectorWidth, ::testing::Values(4, 8), laneName);

TEST_P(EachVectorWidth, ManyAtOnceGiveEveryColourToTheLastBit)
{
    // Every one of the 2^24 colours, 65,536 at a time (one red value), and
    // a count that leaves a remainder.
    std::vector<unsigned char> red(65536), green(65536), blue(65536);
    std::vector<float> many(3 * 65536 + 3), one(3);
    int mismatches = 0;
    for (int r = 0; r < 256; ++r) {
        for (int i = 0; i < 65536; ++i) {
            red[std::size_t(i)] = static_cast<unsigned char>(r);
            green[std::size_t(i)] = static_cast<unsigned char>(i >> 8);
            blue[std::size_t(i)] = static_cast<unsigned char>(i);
        }
        const std::size_t n = r == 255 ? 65531 : 65536;
        many[3 * n] = -1.0f;
        rgbPixelsToLuv(red.data(), green.data(), blue.data(), n, many.data());
        ASSERT_EQ(many[3 * n], -1.0f) << "written beyond the last pixel";
        for (std::size_t i = 0; i < n; ++i) {
            rgbPixelToLuv(red[i], green[i], blue[i], one.data());
            if (std::memcmp(one.data(), &many[3 * i], 3 * sizeof(float)) != 0 && ++mismatches <= 5)
                ADD_FAILURE() << "colour " << r << "," << int(green[i]) << "," << int(blue[i]) << ": " << many[3 * i]
                              << " " << many[3 * i + 1] << " " << many[3 * i + 2] << " instead of " << one[0] << " "
                              << one[1] << " " << one[2];
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_P(EachLaneCount, ImagesGiveThePixelByPixelValues)
{
    // Noise, few colours, a view into a larger image (rows apart in memory),
    // a row longer than the stretches the conversion takes at a time, and a
    // width that leaves a remainder of the eight pixels taken together.
    std::mt19937 random(54);
    std::uniform_int_distribution<int> byte(0, 255);
    cv::Mat noise(37, 301, CV_8UC3), few(20, 40, CV_8UC3), wide(2, 700, CV_8UC3);
    for (cv::Mat* image : {&noise, &wide})
        for (int r = 0; r < image->rows; ++r)
            for (int c = 0; c < image->cols; ++c)
                image->at<cv::Vec3b>(r, c) = cv::Vec3b(byte(random), byte(random), byte(random));
    for (int r = 0; r < few.rows; ++r)
        for (int c = 0; c < few.cols; ++c)
            few.at<cv::Vec3b>(r, c) = cv::Vec3b(byte(random) & 3, 100, byte(random) & 0xc0);
    const cv::Mat view = noise(cv::Rect(5, 3, 100, 20));
    for (const cv::Mat* image : std::initializer_list<const cv::Mat*>{&noise, &few, &view, &wide}) {
        std::vector<float> luv(image->total() * 3), expected(image->total() * 3);
        convertBgrToLuv(*image, luv.data());
        for (int r = 0; r < image->rows; ++r)
            for (int c = 0; c < image->cols; ++c) {
                const cv::Vec3b& p = image->at<cv::Vec3b>(r, c);
                rgbPixelToLuv(p[2], p[1], p[0], &expected[(std::size_t(r) * image->cols + c) * 3]);
            }
        EXPECT_EQ(std::memcmp(luv.data(), expected.data(), luv.size() * sizeof(float)), 0);
    }
}
