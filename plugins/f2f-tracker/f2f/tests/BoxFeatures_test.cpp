/*
 * Checks the KLT corner features that are selected, counted, replaced and drawn inside rectangular
 * boxes of a grey image. Each test builds a small synthetic image, runs it through a feature list
 * and a tracking context, and compares the resulting slots with values worked out by hand or with
 * OpenCV. A slot's val carries its state: negative for lost, 0 for tracked, positive for newly
 * selected. Tests that select features share a fixture, because the reporting level is global and
 * has to be put back after each of them.
 */
#include "f2f/BoxFeatures.h"

#include "ConsoleOutput.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

using f2f::CRect;
using f2fTest::readWholeFile;
using vyrTest::ConsoleOutput;

namespace {

KLT_FeatureRec feature(float x, float y, int val)
{
    KLT_FeatureRec f;
    f.x = x;
    f.y = y;
    f.val = val;
    return f;
}

// Grey noise: every pixel a corner.
cv::Mat noise(int cols, int rows, unsigned seed)
{
    cv::Mat m(rows, cols, CV_8UC1);
    // The C++ standard fixes the output of mt19937 for a given seed, so a seed gives the same
    // image on every platform and the expected counts stay reproducible.
    std::mt19937 random(seed);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.at<unsigned char>(r, c) = static_cast<unsigned char>(random() % 256);
    return m;
}

bool inBox(const KLT_FeatureRec& f, const CRect& b)
{
    // The cast truncates before the test, so x = 99.7 counts as column 99. Lost features sit at
    // -1; callers skip them by their val.
    return f2f::isInsideObject(f2f::CFloat2D{static_cast<int>(f.x), static_cast<int>(f.y)}, b);
}

// The selection's reports are switched off unless a test looks at them.
class BoxFeaturesTest : public ::testing::Test
{
protected:
    void SetUp() override { KLTSetVerbosity(0); }
    // Puts reporting back to 1, because the level outlives the fixture and would otherwise silence
    // whatever runs next in this process.
    void TearDown() override { KLTSetVerbosity(1); }
    // GoogleTest builds a new fixture for each test, so settings changed here do not leak into the
    // next one.
    KLT_TrackingContextRec tc;
};

} // namespace

TEST(BoxFeatures, PointsAndCountsInBoxes)
{
    const CRect box{50, 10, 50, 20}; // columns 50 ... 99, rows 10 ... 29
    EXPECT_TRUE(f2f::isInsideObject({50, 10}, box));
    EXPECT_TRUE(f2f::isInsideObject({99, 29}, box));
    EXPECT_FALSE(f2f::isInsideObject({100, 29}, box));
    EXPECT_FALSE(f2f::isInsideObject({99, 30}, box));
    EXPECT_FALSE(f2f::isInsideObject({49, 10}, box));

    // In slot order: 99.7 truncates to column 99, inside; 49.9 to column 49, outside; 29.99 to row
    // 29, inside; the fourth is lost; 9.5 to row 9, outside. That leaves two in the box, and four
    // that are not lost wherever they lie.
    KLT_FeatureListRec fl(5);
    fl.feature = {feature(99.7f, 15, 0), feature(49.9f, 15, 3), feature(50, 29.99f, 7), feature(60, 20, -1),
                  feature(60, 9.5f, 0)};
    EXPECT_EQ(KLTCountRemainingFeaturesIn1Bdb(fl, box), 2);
    EXPECT_EQ(KLTCountRemainingFeatures(fl), 4);

    const auto colours = f2f::setVectorColor();
    ASSERT_EQ(colours.size(), 14u);
    EXPECT_EQ(colours.front(), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(colours[5], (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(colours.back(), (std::array<int, 3>{255, 0, 255}));

    std::unique_ptr<KLT_FeatureTableRec> table;
    EXPECT_EQ(ConsoleOutput::of([&] { table = KLTCreateFeatureTable(4, 3); }).out, " assert done ");
    // The table is indexed by feature first and frame second, the reverse of the creation
    // arguments: (4, 3) gives 3 rows of 4 entries.
    ASSERT_EQ(table->feature.size(), 3u);
    EXPECT_EQ(table->feature[2].size(), 4u);
    EXPECT_EQ(table->feature[2][3].val, KLT_NOT_FOUND);
}

TEST(BoxFeatures, GradientOfARampIsItsSlope)
{
    cv::Mat ramp(40, 40, CV_32FC1);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            ramp.at<float>(r, c) = 2.0f * c - 3.0f * r;
    cv::Mat gx, gy;
    _KLTComputeGradients(ramp, 1.0f, gx, gy);
    // The middle pixel is read because near the edges the filter would run out of ramp. The sign
    // matters too: brightness falls by 3 per row, so gy is negative.
    EXPECT_NEAR(gx.at<float>(20, 20), 2.0f, 1e-4);
    EXPECT_NEAR(gy.at<float>(20, 20), -3.0f, 1e-4);
}

// Only the box's columns x ... x + width - 2 and rows y ... y + height - 2
// inside the border are candidates.
TEST_F(BoxFeaturesTest, ScanRegionOfABox)
{
    const cv::Mat img = noise(80, 80, 1);
    // With no spacing and no quality threshold, every candidate pixel becomes a feature, so the
    // feature count equals the size of the scanned region. The 50 slots exceed the largest
    // expected count, 25, so the list never limits it.
    tc.mindist = 1; // features may touch
    tc.min_eigenvalue = 0;
    struct Case
    {
        CRect box;
        int features;
    };
    const Case cases[] = {
        {{30, 30, 2, 5}, 4},  // one column, rows 30 ... 33
        {{30, 30, 1, 5}, 0},  // no column
        {{30, 30, 5, 1}, 0},  // no row
        {{0, 0, 30, 30}, 25}, // border 24 (default): columns and rows 24 ... 28
        {{60, 60, 20, 20}, 0}, // wholly in the border
    };
    for (const Case& c : cases) {
        KLT_FeatureListRec fl(50);
        // If select-all mode left this old entry in the last slot, the count would be one too high
        // and its x of 5 would fail the lower bound of 24.
        fl.feature[49] = feature(5, 5, 0); // rewritten in select-all mode
        _KLTSelectGoodFeaturesFor1Bdb(tc, img.data, img.cols, img.rows, fl, SELECTING_ALL, c.box);
        EXPECT_EQ(KLTCountRemainingFeatures(fl), c.features) << c.box.x << "," << c.box.width;
        for (const KLT_FeatureRec& f : fl.feature)
            if (f.val >= 0) {
                EXPECT_GE(f.x, std::max(c.box.x, 24));
                EXPECT_LT(f.x, c.box.x + c.box.width - 1);
                EXPECT_LT(f.y, c.box.y + c.box.height - 1);
            } else {
                EXPECT_TRUE(f.x == -1 && f.y == -1 && f.val == -1);
            }
    }
}

// A flat gradient (a ramp) has a smaller eigenvalue of 0: no feature.
TEST_F(BoxFeaturesTest, NoFeatureOnARamp)
{
    cv::Mat ramp(80, 80, CV_8UC1);
    for (int r = 0; r < 80; ++r)
        for (int c = 0; c < 80; ++c)
            ramp.at<unsigned char>(r, c) = static_cast<unsigned char>(2 * c + r / 2);
    // The brightest pixel is 2 * 79 + 79 / 2 = 197, so no value wraps around in a byte, which
    // would put a false edge into the ramp.
    tc.smoothBeforeSelecting = false;
    KLT_FeatureListRec fl(10);
    const CRect box{0, 0, 80, 80};
    KLTSelectGoodFeatures(tc, ramp.data, 80, 80, fl, &box, 1);
    EXPECT_EQ(KLTCountRemainingFeatures(fl), 0);
}

// The corners of bright squares are the best features; OpenCV's own
// good-feature selection by the smaller eigenvalue finds the same places.
TEST_F(BoxFeaturesTest, CornersOfSquaresAgreeWithOpenCV)
{
    cv::Mat img(120, 200, CV_8UC1, cv::Scalar(20));
    cv::rectangle(img, cv::Rect(40, 40, 30, 30), cv::Scalar(220), cv::FILLED);
    cv::rectangle(img, cv::Rect(130, 45, 25, 35), cv::Scalar(200), cv::FILLED);
    const CRect boxes[] = {{30, 30, 50, 50}, {120, 35, 50, 55}};
    // Shorter than the shortest side, 25 pixels, so each corner can keep its own feature, yet wide
    // enough to stop several features crowding onto one corner.
    tc.mindist = 8;
    KLT_FeatureListRec fl(8);
    KLTSelectGoodFeatures(tc, img.data, img.cols, img.rows, fl, boxes, 2);
    ASSERT_EQ(KLTCountRemainingFeatures(fl), 8);

    std::vector<cv::Point2f> corners;
    for (const CRect& b : boxes) {
        cv::Mat mask(img.size(), CV_8UC1, cv::Scalar(0));
        // One column and one row less than the box, to give OpenCV the same candidates as the box
        // scan.
        mask(cv::Rect(b.x, b.y, b.width - 1, b.height - 1)).setTo(255);
        std::vector<cv::Point2f> found;
        // At most 4 corners per box, at least 8 pixels apart, over 7 x 7 blocks; the final false
        // picks the smaller eigenvalue instead of the Harris measure.
        cv::goodFeaturesToTrack(img, found, 4, 0.1, 8, mask, 7, false);
        corners.insert(corners.end(), found.begin(), found.end());
    }
    ASSERT_EQ(corners.size(), 8u);
    int previous = std::numeric_limits<int>::max();
    for (const KLT_FeatureRec& f : fl.feature) {
        // Both boxes share the list; best first.
        EXPECT_LE(f.val, previous);
        previous = f.val;
        EXPECT_TRUE(inBox(f, boxes[0]) || inBox(f, boxes[1]));
        double nearest = 1e9;
        for (const cv::Point2f& c : corners)
            nearest = std::min(nearest, double(std::max(std::abs(c.x - f.x), std::abs(c.y - f.y))));
        // Together with the spacing of 8 this pairs features and corners one to one: two features
        // within 2 pixels of the same corner would be at most 4 apart.
        EXPECT_LE(nearest, 2.0) << f.x << "," << f.y;
    }
}

TEST_F(BoxFeaturesTest, ReplaceRefillsOnlyBoxesThatLostFeatures)
{
    const cv::Mat img = noise(300, 300, 2);
    const CRect box{40, 40, 210, 210};
    tc.mindist = 10;
    KLT_FeatureListRec full(130);
    // A 10 x 10 grid from 45 to 225 in both directions, 20 pixels apart. The other 30 slots stay
    // free, so a full list cannot be the reason when nothing is added.
    for (int i = 0; i < 100; ++i)
        full.feature[i] = feature(45.0f + 20 * (i % 10), 45.0f + 20 * (i / 10), 0);
    ASSERT_EQ(KLTCountRemainingFeaturesIn1Bdb(full, box), 100);

    KLT_FeatureListRec fl = full;
    // With 100 features in the box no refill happens, despite the free slots; one fewer, below,
    // triggers it.
    KLTReplaceLostFeatures(tc, img.data, 300, 300, fl, &box, 1);
    for (int i = 0; i < fl.nFeatures; ++i)
        EXPECT_TRUE(fl.feature[i].x == full.feature[i].x && fl.feature[i].val == full.feature[i].val) << i;

    fl.feature[7] = feature(-1, -1, -1); // 99 left
    KLTReplaceLostFeatures(tc, img.data, 300, 300, fl, &box, 1);
    for (int i = 0; i < 100; ++i) {
        if (i != 7) {
            EXPECT_TRUE(fl.feature[i].x == full.feature[i].x && fl.feature[i].y == full.feature[i].y &&
                        fl.feature[i].val == 0)
                << i;
        }
    }
    int added = 0;
    for (int i = 0; i < fl.nFeatures; ++i) {
        const KLT_FeatureRec& f = fl.feature[i];
        // Survivors keep their val of 0, so a positive val marks a feature added by the refill.
        if (f.val <= 0)
            continue;
        ++added;
        EXPECT_TRUE(inBox(f, box));
        for (int j = 0; j < fl.nFeatures; ++j) {
            if (j != i && fl.feature[j].val >= 0) {
                // The distance is the larger of the two coordinate differences. Between grid
                // points there is just enough room: (55, 55) is exactly 10 from (45, 45) and (65,
                // 65).
                EXPECT_GE(std::max(std::abs(fl.feature[j].x - f.x), std::abs(fl.feature[j].y - f.y)), 10.0f);
            }
        }
    }
    // Without this the loop above would pass even if nothing had been added.
    EXPECT_GT(added, 0);
}

// In sequential mode a refill reads the stored images of the previous
// frame, not the grey image given.
TEST_F(BoxFeaturesTest, SequentialRefillReadsTheStoredPyramid)
{
    const cv::Mat img = noise(80, 80, 5);
    const CRect box{0, 0, 80, 80};
    auto level0 = [](const cv::Mat& m) {
        auto pyramid = std::make_shared<KLT_PyramidRec>();
        pyramid->img.push_back(m);
        return pyramid;
    };
    const cv::Mat flat(80, 80, CV_32FC1, cv::Scalar(0));
    // Zero gradients everywhere, while the image passed in is noise, so the number of new features
    // tells which source was read. The three pyramids share flat's pixels, since copying a cv::Mat
    // header does not copy its data.
    tc.pyramid_last = level0(flat);
    tc.pyramid_last_gradx = level0(flat);
    tc.pyramid_last_grady = level0(flat);

    KLT_FeatureListRec fl(4);
    fl.feature[0] = feature(40, 40, 0);
    tc.sequentialMode = true;
    _KLTSelectGoodFeaturesFor1Bdb(tc, img.data, 80, 80, fl, REPLACING_SOME, box);
    EXPECT_EQ(KLTCountRemainingFeatures(fl), 1); // no gradient: nothing new

    tc.sequentialMode = false;
    _KLTSelectGoodFeaturesFor1Bdb(tc, img.data, 80, 80, fl, REPLACING_SOME, box);
    // The noise now fills the three free slots, and slot 0 keeps its val of 0 because replacing
    // leaves live features alone.
    EXPECT_EQ(KLTCountRemainingFeatures(fl), 4);
    EXPECT_EQ(fl.feature[0].val, 0);
}

TEST_F(BoxFeaturesTest, ContextFieldsAreMendedWithWarnings)
{
    const cv::Mat img = noise(60, 60, 3);
    // Each value breaks one rule: 6 is even and goes up to 7, 1 is odd but below the minimum of 3,
    // and -2 is negative. The corrections are written back into the caller's context.
    tc.window_width = 6;
    tc.window_height = 1;
    tc.mindist = -2;
    KLT_FeatureListRec fl(3);
    const CRect box{0, 0, 60, 60};
    const std::string err = ConsoleOutput::of([&] {
                                _KLTSelectGoodFeaturesFor1Bdb(tc, img.data, 60, 60, fl, SELECTING_ALL, box);
                            }).err;
    // The warnings appear although the fixture has set the verbosity to 0; that level governs only
    // the progress reports. The text is compared whole, so order and line breaks count.
    EXPECT_EQ(err, "KLT Warning: Tracking context's window width must be odd.  Changing to 7.\n\n"
                   "KLT Warning: Tracking context's window height must be at least three.  \nChanging to 3.\n\n"
                   "KLT Warning: (_KLTSelectGoodFeatures) Tracking context field tc->mindist is negative (-2); "
                   "setting to zero\n");
    EXPECT_EQ(tc.window_width, 7);
    EXPECT_EQ(tc.window_height, 3);
    EXPECT_EQ(tc.mindist, 0);
}

TEST_F(BoxFeaturesTest, SelectionReports)
{
    // Undoes the silence from SetUp, as the progress report is what is tested here.
    KLTSetVerbosity(1);
    const cv::Mat img = noise(60, 60, 4);
    KLT_FeatureListRec fl(2);
    const CRect box{0, 0, 60, 60};
    const std::string err =
        ConsoleOutput::of([&] { KLTSelectGoodFeatures(tc, img.data, 60, 60, fl, &box, 1); }).err;
    EXPECT_EQ(err, "(KLT) Selecting the 2 best features from a 60 by 60 image...  \n\t2 features found.\n");
}

TEST_F(BoxFeaturesTest, FeaturesDrawnIntoAPPM)
{
    const int cols = 6, rows = 4;
    std::vector<unsigned char> grey(cols * rows);
    // Values run from 0 to 230 in steps of 10, all different, so a swapped row or column shows up.
    for (int i = 0; i < cols * rows; ++i)
        grey[i] = static_cast<unsigned char>(10 * i);
    const std::string path = ::testing::TempDir() + "features.ppm";
    const std::string header = "P6\n6 4\n255\n";

    // Pixel (c, r) of the written file, as red, green, blue.
    auto pixel = [&](const std::string& file, int c, int r) {
        const std::size_t at = header.size() + 3 * (static_cast<std::size_t>(r) * cols + c);
        // The cast matters where char is signed: a grey of 230 would otherwise read as -26.
        return std::array<int, 3>{(unsigned char)file[at], (unsigned char)file[at + 1], (unsigned char)file[at + 2]};
    };

    KLT_FeatureListRec none(2);
    ASSERT_TRUE(KLTWriteFeatureListToPPM(none, grey.data(), cols, rows, path));
    std::string file = readWholeFile(path);
    // Stops here on a short file, since the pixel reads below index it without a bounds check. The
    // full size is 11 header bytes plus 72 of colour.
    ASSERT_EQ(file.size(), header.size() + 3 * cols * rows);
    EXPECT_EQ(file.substr(0, header.size()), header);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int g = grey[r * cols + c];
            EXPECT_EQ(pixel(file, c, r), (std::array<int, 3>{g, g, g}));
        }

    // A new feature at (0.2, 0.2): its four pixels in the image turn green;
    // a tracked one at (4.6, 2.4), centre (5, 2): red, clipped at the right.
    KLT_FeatureListRec fl(3);
    // Marks are 3 x 3 around the rounded position: 4.6 becomes column 5, so columns 4 to 6 are cut
    // to 4 and 5. The lost feature at (2, 2) must leave its pixels grey.
    fl.feature = {feature(0.2f, 0.2f, 9), feature(4.6f, 2.4f, 0), feature(2, 2, -1)};
    ASSERT_TRUE(KLTWriteFeatureListToPPM(fl, grey.data(), cols, rows, path));
    file = readWholeFile(path);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int g = grey[r * cols + c];
            std::array<int, 3> expected{g, g, g};
            if (c <= 1 && r <= 1)
                expected = {0, 255, 0};
            else if (c >= 4 && r >= 1 && r <= 3)
                expected = {255, 0, 0};
            EXPECT_EQ(pixel(file, c, r), expected) << c << "," << r;
        }

    // Starts as true so that the false expected below can only come from the call.
    bool ok = true;
    const std::string err = ConsoleOutput::of([&] {
                                ok = KLTWriteFeatureListToPPM(fl, grey.data(), cols, rows,
                                                              ::testing::TempDir() + "no/such/folder/f.ppm");
                            }).err;
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find("Can't open file"), std::string::npos);
}
