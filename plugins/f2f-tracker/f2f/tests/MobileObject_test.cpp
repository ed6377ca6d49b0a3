/*
 * Builds single tracked objects from a box, an image and a parameter set, and checks the features
 * they hold: colour histogram, dominant colours over a pyramid of cells, shape and position. The
 * weights choose which features are computed during construction, so the tests switch on just the
 * entries they need. Dominant colours can also be put off and computed for a whole frame at once,
 * which must give the same bits as construction does. Expected values are worked out by hand or by
 * a plain loop over the pixels.
 */
#include "f2f/CFlexibleF2FTracking.h"
#include "f2f/CMobileObject.h"
#include "f2f/DataPool.h"

#include "PassSharer.h"
#include "TrackerFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using f2fTest::colourImage;
using f2fTest::node;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

// Twelve weights, 1 at the given indices and 0 elsewhere. In these tests 3 turns on the histogram
// and 6 the dominant colours. An index must lie in 0 to 11, as it is not checked here.
std::vector<double> weightsWith(std::initializer_list<int> features)
{
    std::vector<double> w(12, 0.0);
    for (int f : features)
        w[std::size_t(f)] = 1.0;
    return w;
}

// The features are computed while the object is constructed, so parameters must be complete before
// this call, and a test that checks printed messages has to capture around it. The image may be
// null.
std::shared_ptr<CMobileObject> mobile(const cv::Rect& box, const Parameters& p,
                                      const std::shared_ptr<vyr::RGBImageInterface>& image = colourImage(), int id = 1)
{
    return std::make_shared<CMobileObject>(node(id, person(box)), image, p);
}

} // namespace

TEST(MobileObject, HistogramBinsEachChannelIntoItsThird)
{
    struct Case
    {
        const char* what;
        int bins;
        cv::Vec3b bgr;
        std::vector<std::size_t> entries; // red, green, blue entry holding the pixel
    };
    // The histogram holds red, then green, then blue, while the pixel is given as blue, green,
    // red. In the first case a bin is 64 wide: red 64 falls in bin 1, green 0 in 4 + 0 = 4, and
    // blue 255 in 8 + 3 = 11.
    const Case cases[] = {
        {"4 bins of 64", 4, {255, 0, 64}, {1, 4, 11}},
        {"3 bins of 85: 255 is clamped to the last bin of its third", 3, {255, 255, 255}, {2, 5, 8}},
        {"one bin", 1, {1, 2, 3}, {0, 1, 2}},
        {"256 bins", 256, {7, 8, 9}, {9, 256 + 8, 512 + 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters p = trackerParameters(weightsWith({3}));
        p.nbHistBins = c.bins;
        auto image = colourImage(20, 20, cv::Scalar(c.bgr[0], c.bgr[1], c.bgr[2]));
        const auto object = mobile({2, 3, 5, 4}, p, image);
        ASSERT_EQ(object->histogram.size(), 3u * std::size_t(c.bins));
        for (std::size_t i = 0; i < object->histogram.size(); ++i) {
            // The image has one colour, so in each third a single bin holds the whole share of 1
            // and the others stay at 0.
            const bool expected = std::find(c.entries.begin(), c.entries.end(), i) != c.entries.end();
            EXPECT_DOUBLE_EQ(object->histogram[i], expected ? 1.0 : 0.0) << "entry " << i;
        }
        EXPECT_EQ(object->getFeatureExt().colHist, object->histogram);
        EXPECT_FLOAT_EQ(object->similarityOfHistogram(object->histogram), 1.0f);
        // An empty histogram, as left behind by a fault, compares as 0 rather than being read past
        // its end.
        EXPECT_FLOAT_EQ(object->similarityOfHistogram({}), 0.0f);
    }
}

TEST(MobileObject, HistogramCountsOnlyTheBoxPixels)
{
    cv::Mat m(10, 10, CV_8UC3, cv::Scalar(0, 0, 0));
    m(cv::Rect(0, 0, 2, 10)).setTo(cv::Scalar(255, 255, 255)); // left two columns white
    auto image = std::make_shared<vyr::RGBImageInterface>(m);
    Parameters p = trackerParameters(weightsWith({3}));
    p.nbHistBins = 2;
    const auto object = mobile({1, 0, 4, 5}, p, image); // one white column of four
    // Two bins are 128 wide, so white falls in the second and black in the first. The box has 20
    // pixels, 5 of them white, which gives 0.25 and 0.75 in all three channels.
    EXPECT_EQ(object->histogram, (std::vector<double>{0.75, 0.25, 0.75, 0.25, 0.75, 0.25}));
}

TEST(MobileObject, HistogramIsThePixelByPixelCountToTheLastBit)
{
    // Noise, so that every byte value and bin is met; boxes of every width
    // modulo four, one cut by the image's edges, one pixel wide.
    cv::Mat m(48, 61, CV_8UC3);
    // A fixed seed keeps the noise the same from run to run, so a mismatch can be reproduced.
    cv::RNG rng(54);
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    auto image = std::make_shared<vyr::RGBImageInterface>(m);
    const cv::Rect boxes[] = {{0, 0, 61, 48}, {3, 5, 17, 20}, {10, 2, 18, 9}, {7, 7, 19, 30},
                              {40, 30, 40, 40}, {5, 5, 1, 1}};
    for (int bins : {1, 3, 7, 16, 100, 256})
        for (const cv::Rect& box : boxes) {
            SCOPED_TRACE(::testing::Message() << bins << " bins, box " << box);
            Parameters p = trackerParameters(weightsWith({3}));
            p.nbHistBins = bins;
            const auto object = mobile(box, p, image);
            // The width is rounded down, so high values can run past the last bin and need the
            // clamp below: with 100 bins it is 2, and 200 / 2 = 100 becomes bin 99.
            const int binWidth = std::max(256 / bins, 1);
            std::vector<double> expected(3 * std::size_t(bins), 0.0);
            double count = 0.0;
            // Only pixels inside the image count, in the sums and in the divisor alike. The box at
            // 40, 30 keeps 21 by 18 of its 40 by 40 pixels, so its counts are divided by 378.
            const cv::Rect inside = box & cv::Rect(0, 0, m.cols, m.rows);
            for (int r = inside.y; r < inside.br().y; ++r)
                for (int c = inside.x; c < inside.br().x; ++c) {
                    const cv::Vec3b& bgr = m.at<cv::Vec3b>(r, c);
                    for (int k = 0; k < 3; ++k)
                        expected[std::size_t(std::min(bgr[2 - k] / binWidth, bins - 1) + k * bins)] += 1;
                    count += 1;
                }
            for (double& v : expected)
                v /= count;
            // Exact equality of doubles is fair here: the counts are whole numbers and are divided
            // once by the total. Adding 1 / count per pixel would round differently and fail.
            EXPECT_EQ(object->histogram, expected);
        }
}

TEST(MobileObject, HistogramFaultsLeaveItEmptyWithTheirMessage)
{
    struct Case
    {
        const char* what;
        int bins;
        bool image;
        cv::Rect box;
        std::string message;
    };
    const Case cases[] = {
        {"no image", 8, false, {0, 0, 4, 4}, "Error: Image = NULL. Cannot compute histogram \n"},
        {"no bins", 0, true, {0, 0, 4, 4}, "Error: Number of bins equal to 0\n"},
        {"negative corner", 8, true, {-1, 0, 4, 4}, " The coordinates of bounding x or y are negative \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parameters p = trackerParameters(weightsWith({3}));
        p.nbHistBins = c.bins;
        ::testing::internal::CaptureStdout();
        const auto object = mobile(c.box, p, c.image ? colourImage(20, 20) : nullptr);
        // The whole output is compared, so a fault must print its own message once and nothing
        // else.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_TRUE(object->histogram.empty());
    }
}

TEST(MobileObject, PyramidLevelFitsTheBox)
{
    struct Case
    {
        cv::Rect box;
        int pyramidLevel;
        int maxLevel;
        std::size_t cells;
    };
    // The level reached is the requested one, limited by what the box allows: 3 by 2 stops at 1, a
    // box one pixel wide stays at 0, and asking for 7 on 40 by 80 still ends at 2. Each level has
    // four times the cells of the one before, so level 1 gives 1 + 4 = 5 and level 2 gives 1 + 4 +
    // 16 = 21.
    const Case cases[] = {
        {{0, 0, 3, 2}, 2, 1, 5},  {{0, 0, 1, 40}, 2, 0, 1},  {{0, 0, 40, 80}, 2, 2, 21},
        {{0, 0, 40, 80}, 1, 1, 5}, {{0, 0, 40, 80}, 0, 0, 1}, {{0, 0, 40, 80}, 7, 2, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.box << " level " << c.pyramidLevel);
        Parameters p = trackerParameters(weightsWith({6}));
        p.pyramidLevel = c.pyramidLevel;
        const auto object = mobile(c.box, p);
        EXPECT_EQ(object->maxLevel, c.maxLevel);
        EXPECT_EQ(object->vtDColFeat.size(), c.cells);
        EXPECT_EQ(object->arrBdb2D.size(), c.cells);
        ASSERT_FALSE(object->vtDColFeat.empty());
        // The stored feature is the first cell's own array, not a copy with equal values.
        EXPECT_EQ(object->getFeatureExt().dCol, object->vtDColFeat[0]);
        EXPECT_TRUE(object->dominantColor);
    }
}

TEST(MobileObject, DominantColoursOfAFrameSharedOverTwoThreadsAreThoseOfEachObjectAlone)
{
    // Patches of colour under noise, so that the cells split into several
    // colours; boxes of several sizes, one at the image's corner, one too
    // small for a pyramid, two overlapping.
    cv::Mat m(240, 320, CV_8UC3);
    cv::RNG rng(17);
    for (int y = 0; y < m.rows; y += 16)
        for (int x = 0; x < m.cols; x += 16)
            m(cv::Rect(x, y, 16, 16))
                .setTo(cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256)));
    cv::Mat noise(m.size(), CV_8UC3);
    rng.fill(noise, cv::RNG::NORMAL, 0, 12);
    // The noise is unsigned, so its negative draws were stored as 0. It only brightens pixels, and
    // sums above 255 saturate.
    m += noise;
    const auto image = std::make_shared<vyr::RGBImageInterface>(m);
    const cv::Rect boxes[] = {{10, 20, 90, 200}, {60, 40, 70, 150}, {250, 180, 70, 60}, {200, 10, 3, 2},
                              {0, 0, 41, 83}};
    const Parameters p = trackerParameters(weightsWith({6, 7}));
    // The reference: the same boxes, with the colours computed during construction, one object at
    // a time.
    std::vector<std::shared_ptr<CMobileObject>> alone;
    for (const cv::Rect& box : boxes)
        alone.push_back(mobile(box, p, image));
    // Frames one after the other, so that the sharer's thread, awake from
    // the frame before, takes its part of the next.
    PassSharer sharer;
    for (int round = 0; round < 10; ++round) {
        std::vector<std::shared_ptr<CMobileObject>> shared;
        std::vector<CMobileObject*> frame;
        for (const cv::Rect& box : boxes) {
            // With Colours::Later the constructor leaves the cells empty, and they stay so until
            // setDColors has run.
            shared.push_back(std::make_shared<CMobileObject>(node(1, person(box)), image, p,
                                                             CMobileObject::Colours::Later));
            EXPECT_TRUE(shared.back()->vtDColFeat.empty());
            // The frame list holds bare pointers, so the shared list has to keep the objects alive
            // until setDColors returns.
            frame.push_back(shared.back().get());
        }
        CMobileObject::setDColors(frame, image, &sharer);
        for (std::size_t o = 0; o < alone.size(); ++o) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", box " << boxes[o]);
            // The order matters: construct, run setDColors over the whole frame, then call
            // setDColExt on the object, after which its stored feature must be its first cell.
            shared[o]->setDColExt();
            ASSERT_EQ(shared[o]->vtDColFeat.size(), alone[o]->vtDColFeat.size());
            ASSERT_FALSE(alone[o]->vtDColFeat.empty());
            for (std::size_t c = 0; c < alone[o]->vtDColFeat.size(); ++c) {
                ASSERT_TRUE(shared[o]->vtDColFeat[c]) << "cell " << c;
                // Each cell is an array of 22 doubles. Comparing bytes is stricter than ==, as it
                // also tells 0.0 from -0.0.
                for (int i = 0; i < 7 * 3 + 1; ++i)
                    ASSERT_EQ(std::memcmp(&shared[o]->vtDColFeat[c][i], &alone[o]->vtDColFeat[c][i], sizeof(double)),
                              0)
                        << "cell " << c << ", entry " << i;
            }
            EXPECT_EQ(shared[o]->getFeatureExt().dCol, shared[o]->vtDColFeat[0]);
        }
    }
}

TEST(MobileObject, WeightsChooseWhatIsComputedAndStored)
{
    // Without the histogram and dominant-colour weights no pixel is read: a
    // null image is not even reported.
    ::testing::internal::CaptureStdout();
    // Features 0 and 7 are on, but 3 and 6 are off, so neither the histogram nor the dominant
    // colours are wanted.
    const auto bare = mobile({10, 20, 30, 60}, trackerParameters(weightsWith({0, 7})), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(bare->histogram.empty());
    EXPECT_TRUE(bare->vtDColFeat.empty());
    const type_feature_state_LPO bareState = bare->getFeatureExt();
    EXPECT_TRUE(bareState.colHist.empty());
    EXPECT_FALSE(bareState.dCol);
    // With feature 10 off the position keeps its unset value of -1, and with 8 and 9 off their
    // values stay at 0.
    EXPECT_EQ(bareState.posX, -1);
    EXPECT_EQ(bareState.posY, -1);
    EXPECT_FLOAT_EQ(bareState.ftValues[8], 0.0f);
    EXPECT_FLOAT_EQ(bareState.ftValues[9], 0.0f);
    // These weights start as twelve zeros, even though two of the parameter weights are 1.
    EXPECT_EQ(bare->vtDiscWeights, std::vector<double>(12, 0.0));

    const auto shaped = mobile({10, 20, 30, 60}, trackerParameters(weightsWith({8, 9, 10})));
    const type_feature_state_LPO state = shaped->getFeatureExt();
    // From the 30 by 60 box at 10, 20: height over width is 60 / 30 = 2, the area is 30 * 60 =
    // 1800, and the centre is 10 + 15 = 25, 20 + 30 = 50.
    EXPECT_FLOAT_EQ(state.ftValues[8], 2.0f);
    EXPECT_FLOAT_EQ(state.ftValues[9], 1800.0f);
    EXPECT_EQ(state.posX, 25);
    EXPECT_EQ(state.posY, 50);
}

TEST(MobileObject, SplitFlagStaysOffWhateverTheSplitList)
{
    // The list is static and shared by all trackers in the process, so it is cleared as soon as
    // the object is built, or later tests would see it. It holds the object's own box, the
    // likeliest case to raise the flag.
    CFlexibleF2FTracking::vtGlobalSplitObjs = {cv::Rect(10, 20, 30, 60)};
    const auto object = mobile({10, 20, 30, 60}, trackerParameters());
    CFlexibleF2FTracking::vtGlobalSplitObjs.clear();
    EXPECT_FALSE(object->getFeatureExt().isSplit);
}

TEST(MobileObject, HasSonLooksInItsFramesContinuedIds)
{
    const auto object = mobile({10, 20, 30, 60}, trackerParameters(), colourImage(), 7);
    f2f::DataPool continued;
    // One list of identifiers per frame. The object has identifier 7, which only frame 1 contains.
    continued.m_vtLPOFatherIds = {{}, {3, 7}, {3}};
    EXPECT_FALSE(object->hasSon(continued, 0));
    EXPECT_TRUE(object->hasSon(continued, 1));
    EXPECT_FALSE(object->hasSon(continued, 2));
    // Frame numbers past the end or below zero answer false instead of reading outside the list.
    EXPECT_FALSE(object->hasSon(continued, 3));
    EXPECT_FALSE(object->hasSon(continued, -1));

    // The box covers x from 10 to 39 and y from 20 to 79: its top left corner is inside, while x =
    // 40 and y = 80 are already outside.
    EXPECT_TRUE(object->isInsideObject({10, 20}));
    EXPECT_FALSE(object->isInsideObject({40, 20}));
    EXPECT_FALSE(object->isInsideObject({10, 80}));
}
