#include "f2f/CDominantColor.h"

#include "f2f/LuvConversion.h"
#include "f2f/RGBImageInterface.h"
#include "ltt/CDominantColor.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Luv = std::array<float, 3>;

// The tracker's descriptor settings: 3 colours, merge below 10, split below
// 20 % gain, stop below 1 %, drop colours of at most 1 % of the pixels.
const std::vector<double> trackerParams = {3, 10, 0.2, 0.01, 0.01};

Luv luvOf(const cv::Vec3b& bgr)
{
    const unsigned char rgb[3] = {bgr[2], bgr[1], bgr[0]};
    Luv luv;
    CDominantColor::rgb_to_luv(rgb, luv.data());
    return luv;
}

std::shared_ptr<vyr::RGBImageInterface> wrap(const cv::Mat& bgr)
{
    return std::make_shared<vyr::RGBImageInterface>(bgr);
}

struct Colour
{
    float weight;
    Luv centre;
};

// The colours of a finished extraction, as its vector holds them.
std::vector<Colour> coloursOf(const CDominantColor& dc)
{
    int length = 0;
    const std::shared_ptr<double[]> v = dc.Return_FeatVec(length);
    EXPECT_EQ(length, 7 * dc.nbMaxColors + 1);
    std::vector<Colour> colours;
    for (int k = 0; k < static_cast<int>(v[0]); ++k)
        colours.push_back({float(v[1 + 7 * k]), {float(v[2 + 7 * k]), float(v[3 + 7 * k]), float(v[4 + 7 * k])}});
    return colours;
}

double squared(const Luv& a, const Luv& b)
{
    double s = 0;
    for (int c = 0; c < 3; ++c)
        s += (double(a[c]) - b[c]) * (double(a[c]) - b[c]);
    return s;
}

// The best clustering of the points into k groups by exhaustive search over
// every labelling (the optimum that Lloyd's iterations aim at), as colours
// ordered by L.
std::vector<Colour> bruteForceClusters(const std::vector<Luv>& points, int k)
{
    const int n = static_cast<int>(points.size());
    std::vector<int> labels(n, 0), best;
    double bestCost = std::numeric_limits<double>::infinity();
    for (;;) {
        std::vector<std::array<double, 4>> sums(k, std::array<double, 4>{});
        for (int p = 0; p < n; ++p) {
            for (int c = 0; c < 3; ++c)
                sums[labels[p]][c] += points[p][c];
            sums[labels[p]][3] += 1;
        }
        bool allUsed = true;
        for (const auto& s : sums)
            allUsed = allUsed && s[3] > 0;
        if (allUsed) {
            double cost = 0;
            for (int p = 0; p < n; ++p) {
                const auto& s = sums[labels[p]];
                const Luv mean = {float(s[0] / s[3]), float(s[1] / s[3]), float(s[2] / s[3])};
                cost += squared(points[p], mean);
            }
            if (cost < bestCost) {
                bestCost = cost;
                best = labels;
            }
        }
        int p = 0;
        while (p < n && ++labels[p] == k)
            labels[p++] = 0;
        if (p == n)
            break;
    }
    std::vector<Colour> colours(k, Colour{0, {0, 0, 0}});
    std::vector<std::array<double, 3>> sums(k, std::array<double, 3>{});
    for (int p = 0; p < n; ++p) {
        colours[best[p]].weight += 1;
        for (int c = 0; c < 3; ++c)
            sums[best[p]][c] += points[p][c];
    }
    for (int j = 0; j < k; ++j) {
        for (int c = 0; c < 3; ++c)
            colours[j].centre[c] = float(sums[j][c] / colours[j].weight);
        colours[j].weight /= n;
    }
    std::sort(colours.begin(), colours.end(),
              [](const Colour& a, const Colour& b) { return a.centre[0] < b.centre[0]; });
    return colours;
}

// A dominant-colour vector of the tracker's capacity from (weight, L, u, v).
std::vector<double> vectorOf(const std::vector<std::array<double, 4>>& colours)
{
    std::vector<double> v(22, 0.0);
    v[0] = double(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k)
        for (int i = 0; i < 4; ++i)
            v[1 + 7 * k + i] = colours[k][i];
    return v;
}

} // namespace

TEST(DominantColor, FlatRegionsGiveTheirExactColours)
{
    {
        SCOPED_TRACE("one flat colour");
        const cv::Vec3b colour(40, 180, 220);
        CDominantColor dc(trackerParams);
        ASSERT_EQ(dc.ExtractDCFromImage(wrap(cv::Mat(6, 5, CV_8UC3, cv::Scalar(40, 180, 220))), nullptr), 1);
        const Luv expected = luvOf(colour);
        EXPECT_FLOAT_EQ(dc.weights[0], 1.0f);
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(dc.centroids[0][c], expected[c]);
            EXPECT_FLOAT_EQ(dc.variances[0][c], 0.0f);
        }
    }
    {
        SCOPED_TRACE("two greys more than 10 apart in L, half the pixels each, the darker first");
        cv::Mat image(4, 6, CV_8UC3, cv::Scalar(160, 160, 160));
        image(cv::Rect(0, 0, 6, 2)).setTo(cv::Scalar(60, 60, 60));
        CDominantColor dc(trackerParams);
        ASSERT_EQ(dc.ExtractDCFromImage(wrap(image), nullptr), 2);
        const Luv dark = luvOf({60, 60, 60}), light = luvOf({160, 160, 160});
        ASSERT_GT(light[0] - dark[0], 10);
        int length = 0;
        const std::shared_ptr<double[]> v = dc.Return_FeatVec(length);
        const std::vector<double> expected = {
            2,
            0.5, dark[0], dark[1], dark[2], 0, 0, 0,
            0.5, light[0], light[1], light[2], 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(length, 22);
        for (int i = 0; i < length; ++i)
            EXPECT_FLOAT_EQ(float(v[i]), float(expected[i])) << "element " << i;
    }
}

TEST(DominantColor, WellSeparatedGroupsMatchTheBestClustering)
{
    struct Group
    {
        cv::Vec3b bgr;
        int pixels;
    };
    struct Case
    {
        const char* what;
        std::vector<Group> groups;
        int expectedColours;
        bool maskFirstGroup; // its pixels are masked out
    };
    const Case cases[] = {
        {"three groups of four", {{{30, 40, 200}, 4}, {{40, 190, 30}, 4}, {{200, 60, 40}, 4}}, 3, false},
        {"two groups, nine and three", {{{90, 90, 90}, 9}, {{20, 220, 240}, 3}}, 2, false},
        {"two groups closer than 10 merge", {{{100, 100, 100}, 4}, {{104, 104, 104}, 4}, {{10, 10, 240}, 4}}, 2, false},
        {"masked pixels do not count", {{{240, 240, 240}, 4}, {{30, 40, 200}, 4}, {{40, 190, 30}, 4}}, 2, true},
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv::Mat image(3, 4, CV_8UC3);
        std::vector<unsigned char> mask;
        std::vector<Luv> counted;
        int p = 0;
        for (std::size_t g = 0; g < c.groups.size(); ++g)
            for (int i = 0; i < c.groups[g].pixels; ++i, ++p) {
                cv::Vec3b pixel;
                for (int ch = 0; ch < 3; ++ch)
                    pixel[ch] = cv::saturate_cast<uchar>(c.groups[g].bgr[ch] + noise(random));
                image.at<cv::Vec3b>(p / 4, p % 4) = pixel;
                const bool kept = !(c.maskFirstGroup && g == 0);
                mask.push_back(kept ? 255 : 0);
                if (kept)
                    counted.push_back(luvOf(pixel));
            }
        ASSERT_EQ(p, 12);

        CDominantColor dc(trackerParams);
        ASSERT_EQ(dc.ExtractDCFromImage(wrap(image), c.maskFirstGroup ? mask.data() : nullptr), c.expectedColours);
        std::vector<Colour> found = coloursOf(dc);
        std::sort(found.begin(), found.end(),
                  [](const Colour& a, const Colour& b) { return a.centre[0] < b.centre[0]; });
        const std::vector<Colour> best = bruteForceClusters(counted, c.expectedColours);
        for (int k = 0; k < c.expectedColours; ++k) {
            EXPECT_NEAR(found[k].weight, best[k].weight, 1e-6) << "colour " << k;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(found[k].centre[ch], best[k].centre[ch], 1e-3) << "colour " << k;
        }
    }
}

TEST(DominantColor, ColoursOfAtMostOnePercentAreDropped)
{
    // 100 pixels, one of them a far colour: the colour it would form holds
    // 1 % of the pixels and goes; its pixel joins the remaining colour.
    cv::Mat image(10, 10, CV_8UC3, cv::Scalar(50, 120, 200));
    image.at<cv::Vec3b>(4, 7) = cv::Vec3b(255, 0, 0);
    CDominantColor dc(trackerParams);
    ASSERT_EQ(dc.ExtractDCFromImage(wrap(image), nullptr), 1);
    EXPECT_FLOAT_EQ(dc.weights[0], 1.0f);
    const Luv main = luvOf({50, 120, 200}), far = luvOf({255, 0, 0});
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(dc.centroids[0][c], (99 * main[c] + far[c]) / 100, 1e-3);

    // Two such pixels (2 %) keep their own colour.
    image.at<cv::Vec3b>(8, 1) = cv::Vec3b(255, 0, 0);
    ASSERT_EQ(dc.ExtractDCFromImage(wrap(image), nullptr), 2);
    EXPECT_NEAR(dc.weights[0] + dc.weights[1], 1.0f, 1e-6);
    EXPECT_FLOAT_EQ(std::min(dc.weights[0], dc.weights[1]), 0.02f);
}

TEST(DominantColor, CellViewsReadTheirOwnPixels)
{
    // A cell of a frame is a view with the frame's row stride; it must give
    // what a packed copy of the same pixels gives.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> byte(0, 255);
    cv::Mat frame(20, 30, CV_8UC3);
    for (auto it = frame.begin<cv::Vec3b>(); it != frame.end<cv::Vec3b>(); ++it)
        *it = cv::Vec3b(byte(random), byte(random) / 4, byte(random) / 2);
    const cv::Rect cell(7, 3, 9, 11);

    CDominantColor fromView(trackerParams), fromCopy(trackerParams);
    fromView.ExtractDCFromImage(wrap(frame(cell)), nullptr);
    const cv::Mat packed = frame(cell).clone();
    ::testing::internal::CaptureStdout();
    fromCopy.ExtractDC(packed.data, packed.cols, packed.rows);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Transform from RGB to LUV\nFinish transform from RGB to LUV\nStart extract\n");
    int length = 0;
    const std::shared_ptr<double[]> a = fromView.Return_FeatVec(length), b = fromCopy.Return_FeatVec(length);
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(a[i], b[i]) << "element " << i;
    EXPECT_NEAR(fromView.getDistance(b.get()), 0.0, 1e-6);
}

TEST(DominantColor, EveryCapacityYieldsWeightsThatSumToOne)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    cv::Mat image(16, 16, CV_8UC3);
    for (auto it = image.begin<cv::Vec3b>(); it != image.end<cv::Vec3b>(); ++it)
        *it = cv::Vec3b(byte(random), byte(random), byte(random));
    for (int capacity = CDominantColor::minColors; capacity <= CDominantColor::maxColors; ++capacity) {
        SCOPED_TRACE(capacity);
        CDominantColor dc({double(capacity), 10, 0.2, 0.01, 0.01});
        const int n = dc.ExtractDCFromImage(wrap(image), nullptr);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, capacity);
        float sum = 0;
        for (int k = 0; k < n; ++k)
            sum += dc.weights[k];
        EXPECT_NEAR(sum, 1.0f, 1e-5);
    }
    EXPECT_THROW(CDominantColor({1, 10, 0.2, 0.01, 0.01}), std::invalid_argument);
    EXPECT_THROW(CDominantColor({9, 10, 0.2, 0.01, 0.01}), std::invalid_argument);
    EXPECT_THROW(CDominantColor({3, 10}), std::invalid_argument);
}

TEST(DominantColor, Dissimilarity)
{
    const std::vector<double> empty = vectorOf({});
    const std::vector<double> grey = vectorOf({{1, 50, 0, 0}});
    struct Case
    {
        const char* what;
        std::vector<double> a, b;
        double expected;
    };
    const Case cases[] = {
        {"a colour with itself", grey, grey, 0},
        {"5 apart", grey, vectorOf({{1, 55, 0, 0}}), 0.25},
        {"10 apart, at the threshold", grey, vectorOf({{1, 50, 6, 8}}), 0.5},
        {"just beyond the threshold", grey, vectorOf({{1, 60.001, 0, 0}}), 1},
        {"empty against a colour", empty, grey, 1},
        {"a colour against empty", grey, empty, 1},
        {"both empty", empty, empty, 1},
        {"two far colours with themselves", vectorOf({{0.5, 20, 0, 0}, {0.5, 80, 0, 0}}),
         vectorOf({{0.5, 20, 0, 0}, {0.5, 80, 0, 0}}), 0},
        {"half the weight matches", vectorOf({{0.5, 20, 0, 0}, {0.5, 80, 0, 0}}), vectorOf({{1, 20, 0, 0}}),
         1 - 0.5 * (1 - 0.5)},
    };
    CDominantColor dc(trackerParams);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(dc.ReturnDist2(c.a.data(), c.b.data()), c.expected, 1e-6);
        EXPECT_NEAR(dc.ReturnDist2(c.b.data(), c.a.data()), c.expected, 1e-6);
        EXPECT_EQ(ltt::CDominantColor::ReturnDist2(c.a.data(), c.b.data(), 10), dc.ReturnDist2(c.a.data(), c.b.data()));
    }

    // Symmetric on random sets of different sizes.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> value(0, 30);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<std::array<double, 4>> a(1 + trial % 3), b(1 + (trial / 3) % 3);
        for (auto* set : {&a, &b})
            for (auto& colour : *set)
                colour = {1.0 / set->size(), value(random), value(random), value(random)};
        const std::vector<double> va = vectorOf(a), vb = vectorOf(b);
        EXPECT_NEAR(dc.ReturnDist2(va.data(), vb.data()), dc.ReturnDist2(vb.data(), va.data()), 1e-9);
    }
    EXPECT_DOUBLE_EQ(Sij(0.3, 0.5), 0.3 * 0.8);
    EXPECT_DOUBLE_EQ(ltt::Sij(0.5, 0.3), Sij(0.3, 0.5));
}

TEST(DominantColor, OtherDissimilarities)
{
    const std::vector<double> empty = vectorOf({});
    const std::vector<double> grey = vectorOf({{1, 50, 0, 0}});
    struct Case
    {
        const char* what;
        std::vector<double> a, b;
        double nearestColours; // ReturnDist
        double overlap;        // ReturnDist1
    };
    const Case cases[] = {
        {"a colour with itself", grey, grey, 0, 0},
        // 25.6 apart: 0.1 of the way to 256; beyond the threshold of 10.
        {"25.6 apart", grey, vectorOf({{1, 75.6, 0, 0}}), 0.1, 2},
        // 6 apart, within the threshold: 2 - 2 (1 - 6 / 12).
        {"6 apart", grey, vectorOf({{1, 56, 0, 0}}), 6.0 / 256, 1},
        {"a fifth of 256 apart or more counts as unlike", grey, vectorOf({{1, 101.25, 0, 0}}), 1, 2},
        // The larger set's colours are measured against the smaller one.
        {"two colours against one of them", vectorOf({{0.25, 50, 0, 0}, {0.75, 110, 0, 0}}), grey, 0.75,
         0.25 * 0.25 + 0.75 * 0.75 + 1 - 2 * 0.25},
        {"against an empty set", grey, empty, 1, 1},
        {"both empty", empty, empty, 0, 0},
    };
    CDominantColor dc(trackerParams);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(dc.ReturnDist(c.a.data(), c.b.data(), 0), c.nearestColours, 1e-6);
        EXPECT_NEAR(dc.ReturnDist(c.b.data(), c.a.data(), 0), c.nearestColours, 1e-6);
        EXPECT_NEAR(dc.ReturnDist1(c.a.data(), c.b.data()), c.overlap, 1e-6);
    }
}

TEST(DominantColor, SpatialCoherency)
{
    // Colour threshold 100: "near" is closer than 10.
    CDominantColor dc({3, 100, 0.2, 0.01, 0.01});
    const float grey[3] = {50, 0, 0}, red[3] = {50, 80, 20};
    const float* colours[2] = {grey, red};
    const auto image = [](int width, int height, bool checkered) {
        std::vector<float> luv;
        for (int p = 0; p < width * height; ++p) {
            const bool isRed = checkered && ((p / width + p % width) % 2 == 1);
            luv.insert(luv.end(), {50, isRed ? 80.0f : 0.0f, isRed ? 20.0f : 0.0f});
        }
        return luv;
    };

    // A flat 3 x 3 region: windows run by linear index, so edge pixels reach
    // into the neighbouring rows: 52 of the 72 window places are near, 0.72
    // quantised to 4.
    const std::vector<float> flat = image(3, 3, false);
    EXPECT_EQ(dc.GetSpatialCoherency(flat.data(), 3, 2, colours, nullptr, 3, 3), 4);
    std::vector<unsigned char> visited(9, 0);
    int count = 0;
    EXPECT_NEAR(dc.GetCoherencyWithColorAllow(flat.data(), 3, visited.data(), 50, 0, 0, 10, 1, &count, 3, 3),
                52.0 / 9 / 8, 1e-12);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(visited, std::vector<unsigned char>(9, 1));
    // Visited pixels are not counted again.
    EXPECT_EQ(dc.GetCoherencyWithColorAllow(flat.data(), 3, visited.data(), 50, 0, 0, 10, 1, &count, 3, 3), 0.0);
    EXPECT_EQ(count, 0);

    // A large flat region is nearly fully coherent (only the top and bottom
    // rows lose window places: 12,560 of 12,800 are near, 0.98 quantised to
    // 29); a checkerboard is not.
    const std::vector<float> large = image(40, 40, false), checkers = image(40, 40, true);
    EXPECT_EQ(dc.GetSpatialCoherency(large.data(), 3, 2, colours, nullptr, 40, 40), 29);
    EXPECT_EQ(dc.GetSpatialCoherency(checkers.data(), 3, 2, colours, nullptr, 40, 40), 1);
    // Masked pixels do not count; a region masked out whole is 1.
    const std::vector<unsigned char> none(1600, 0);
    EXPECT_EQ(dc.GetSpatialCoherency(large.data(), 3, 2, colours, none.data(), 40, 40), 1);
}

TEST(DominantColor, MergingStopsAfterAPairAtExactlyTheThreshold)
{
    // Three flat colours: A and B exactly 10 apart (the threshold), C about
    // 10.3 from both. A and B merge half-way, 9 from C; a merge at exactly
    // the threshold ends the merging, so C stays apart.
    const Luv a = {50, 0, 0}, b = {60, 0, 0}, c = {55, 9, 0};
    std::vector<float> luv;
    for (const Luv* colour : {&a, &b, &c})
        for (int i = 0; i < 4; ++i)
            luv.insert(luv.end(), colour->begin(), colour->end());
    CDominantColor dc(trackerParams);
    dc.Extract(luv.data(), 4, 3, nullptr);
    ASSERT_EQ(dc.nbColors, 2);
    std::vector<Colour> found = coloursOf(dc);
    std::sort(found.begin(), found.end(), [](const Colour& x, const Colour& y) { return x.centre[1] < y.centre[1]; });
    EXPECT_FLOAT_EQ(found[0].weight, 2.0f / 3);
    EXPECT_EQ(found[0].centre, (Luv{55, 0, 0}));
    EXPECT_FLOAT_EQ(found[1].weight, 1.0f / 3);
    EXPECT_EQ(found[1].centre, c);
}

// Extract takes its sums and labels in another order than the step-by-step
// extraction; every result must still be the same to the last bit: colours,
// weights, variances. Cells of a noisy image with a few colours (so that
// clusters split and merge), including a colour whose u is tiny (sums of it
// in any order are not exact), flat cells (every pixel ties between two
// equal centroids), masks and other capacities.
TEST(DominantColor, ExtractGivesTheStepByStepResultToTheLastBit)
{
    std::mt19937 random(5);
    struct Case
    {
        int width, height;
        int palette;    // colours of the cell
        int noise;      // per byte, uniform
        bool tinyU;     // one colour with u below 1e-6
        bool masked;    // a third of the pixels left out
        int capacity;
        bool grey = false; // colours near grey: u and v small, of both signs
    };
    for (const int width : {16, 8, 1}) {
    if (CDominantColor::labellingWidth(width) != width)
        continue;
    SCOPED_TRACE("labelling " + std::to_string(width) + " pixels at a time");
    const std::vector<Case> cases = {
        {31, 57, 3, 12, false, false, 3}, {64, 128, 2, 4, false, false, 3}, {150, 300, 4, 20, false, false, 3},
        {17, 9, 1, 0, false, false, 3},   {40, 40, 2, 0, false, false, 3},  {80, 200, 3, 2, true, false, 3},
        {45, 33, 3, 8, false, true, 3},   {60, 61, 5, 10, false, false, 8}, {25, 70, 2, 3, true, true, 2},
        {7, 5, 3, 30, false, false, 3},
        // Sums in another order are not exact: the centroids come from the
        // range that holds the pixel-by-pixel sums, or from those sums.
        {90, 210, 3, 1, false, false, 3, true},  {33, 47, 2, 2, false, false, 3, true},
        {64, 64, 4, 3, false, true, 3, true},
    };
    for (const Case& c : cases) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<cv::Vec3b> palette;
            for (int k = 0; k < c.palette; ++k)
                palette.emplace_back(uchar(random() % 256), uchar(random() % 256), uchar(random() % 256));
            if (c.tinyU)
                palette[0] = cv::Vec3b(4, 37, 36); // u = 6.75e-7
            if (c.grey)
                for (cv::Vec3b& colour : palette)
                    colour = cv::Vec3b(colour[0], uchar(std::min(colour[0] + 1, 255)), colour[0]);
            cv::Mat image(c.height, c.width, CV_8UC3);
            for (int r = 0; r < c.height; ++r)
                for (int col = 0; col < c.width; ++col) {
                    // Colour regions in bands, as clothes in a box.
                    const cv::Vec3b base = palette[std::size_t((r * c.palette) / c.height + col % 2) % palette.size()];
                    cv::Vec3b px;
                    for (int ch = 0; ch < 3; ++ch) {
                        const int shift = c.noise ? int(random() % unsigned(2 * c.noise + 1)) - c.noise : 0;
                        px[ch] = cv::saturate_cast<uchar>(base[ch] + shift);
                    }
                    image.at<cv::Vec3b>(r, col) = px;
                }
            std::vector<float> luv(std::size_t(c.width * c.height * 3));
            for (int r = 0; r < c.height; ++r)
                for (int col = 0; col < c.width; ++col) {
                    const cv::Vec3b px = image.at<cv::Vec3b>(r, col);
                    const Luv v = luvOf(px);
                    std::copy(v.begin(), v.end(), &luv[std::size_t((r * c.width + col) * 3)]);
                }
            std::vector<unsigned char> mask(std::size_t(c.width * c.height), 1);
            if (c.masked)
                for (std::size_t p = 0; p < mask.size(); p += 3)
                    mask[p] = 0;
            const std::vector<double> params = {double(c.capacity), 10, 0.2, 0.01, 0.01};
            CDominantColor fast(params), reference(params);
            fast.Extract(luv.data(), c.width, c.height, c.masked ? mask.data() : nullptr);
            reference.ExtractStepByStep(luv.data(), c.width, c.height, c.masked ? mask.data() : nullptr);
            int fastLength = 0, referenceLength = 0;
            const std::shared_ptr<double[]> a = fast.Return_FeatVec(fastLength);
            const std::shared_ptr<double[]> b = reference.Return_FeatVec(referenceLength);
            ASSERT_EQ(fastLength, referenceLength);
            for (int i = 0; i < fastLength; ++i)
                ASSERT_EQ(a[i], b[i]) << "element " << i << " of the vector, cell " << c.width << " x " << c.height
                                      << ", palette " << c.palette << ", trial " << trial;
            // Without the variances: the same colours and weights, variances 0.
            CDominantColor fastColours(params), referenceColours(params);
            fastColours.withVariances = referenceColours.withVariances = false;
            fastColours.Extract(luv.data(), c.width, c.height, c.masked ? mask.data() : nullptr);
            referenceColours.ExtractStepByStep(luv.data(), c.width, c.height, c.masked ? mask.data() : nullptr);
            for (const CDominantColor* colours : {&fastColours, &referenceColours}) {
                int length = 0;
                const std::shared_ptr<double[]> e = colours->Return_FeatVec(length);
                ASSERT_EQ(length, referenceLength);
                for (int i = 0; i < length; ++i) {
                    const bool variance = i > 0 && (i - 1) % 7 >= 4;
                    ASSERT_EQ(e[i], variance ? 0.0 : b[i])
                        << "element " << i << " of the vector without variances, trial " << trial
                        << (colours == &fastColours ? " (fast)" : " (step by step)");
                }
            }
            if (c.masked)
                continue;
            // The same cell read inside a wider buffer, two pixels in.
            const int stride = (c.width + 5) * 3;
            std::vector<float> wider(std::size_t(stride * (c.height + 1)), -1.0f);
            for (int r = 0; r < c.height; ++r)
                std::copy_n(&luv[std::size_t(r * c.width * 3)], c.width * 3, &wider[std::size_t((r + 1) * stride + 6)]);
            CDominantColor region(params);
            region.ExtractRegion(&wider[std::size_t(stride + 6)], stride, c.width, c.height);
            int regionLength = 0;
            const std::shared_ptr<double[]> d = region.Return_FeatVec(regionLength);
            for (int i = 0; i < regionLength; ++i)
                ASSERT_EQ(d[i], b[i]) << "element " << i << " of the region's vector, trial " << trial;
        }
    }
    }
    CDominantColor::labellingWidth(16);
}
