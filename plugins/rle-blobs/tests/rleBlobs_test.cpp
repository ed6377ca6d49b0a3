/*
 * Exercises the run-length blob process through its plug-in and the abstract generator interface.
 * newGenerator() loads the plug-in and asks the factory for the process, generate() wraps a matrix
 * as the segmentation image and runs one frame, and boxesOf() flattens the blob list into tuples
 * that compare directly. Each segmenting test creates its own generator, because the minima and
 * the mask size persist in the segmenter between frames. Expected boxes come from hand-placed
 * shapes or, for random masks, from OpenCV's connected components.
 */
#include "mroPlugin.h"
#include "vyrAbstractProcessBlobsGeneration.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"

#include "ConsoleOutput.h"
#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <memory>
#include <random>
#include <tuple>

namespace
{

const QString Type = QStringLiteral("rleProcessBlobsGeneration");

mroPlugin* plugin()
{
    return vyrTest::loadPlugin(QStringLiteral(VYR_PLUGIN_FILE));
}

// The plug-in must be loaded before the factory is asked, since its initialize() is what registers
// the type. A failed load gives a null generator.
std::unique_ptr<vyrAbstractProcessBlobsGeneration> newGenerator()
{
    return plugin() ? vyrTest::createProcess<vyrAbstractProcessBlobsGeneration>(Type) : nullptr;
}

QSharedPointer<vyrDataImage> image(const cv::Mat& m)
{
    QSharedPointer<vyrDataImage> i(new vyrDataImage);
    i->setImage(m);
    return i;
}

// x, y, width, height of each blob, in list order.
using Boxes = std::vector<std::tuple<int, int, int, int>>;

Boxes boxesOf(vyrAbstractProcessBlobsGeneration& g)
{
    Boxes out;
    for (const auto& b : g.getBlobs()) {
        const cv::Rect& r = b->getBoundingBox2D();
        out.emplace_back(r.x, r.y, r.width, r.height);
    }
    return out;
}

// Runs one frame on the mask.
bool generate(vyrAbstractProcessBlobsGeneration& g, const cv::Mat& m)
{
    QSharedPointer<vyrDataImage> i = image(m);
    g.setSegmentationImage(i);
    return g.generate();
}

// The sub-matrix shares its pixels with m, so setTo() paints into m itself. The square has to lie
// fully inside size, otherwise OpenCV throws.
cv::Mat square(int x, int y, int side, cv::Size size = cv::Size(320, 240))
{
    cv::Mat m(size, CV_8UC1, cv::Scalar(0));
    m(cv::Rect(x, y, side, side)).setTo(255);
    return m;
}

const QString NullMessage =
    QStringLiteral("The segmentation image is Null: vyrAbstractProcessBlobsGeneration won't generate blobs.");
const QString EmptyMessage =
    QStringLiteral("The segmentation image is empty: vyrAbstractProcessBlobsGeneration won't generate blobs.");

} // namespace

TEST(RleBlobsPlugin, RegistersItsProcessType)
{
    ASSERT_NE(plugin(), nullptr);
    EXPECT_EQ(plugin()->name(), QStringLiteral("rleProcessBlobsGenerationPlugin"));
    EXPECT_EQ(plugin()->types(), QStringList{Type});
    EXPECT_TRUE(plugin()->description().isEmpty());
    EXPECT_TRUE(plugin()->tags().isEmpty());
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessBlobsGeneration"));
    {
        // Loading the plug-in has already registered the type, so this explicit call takes the
        // refusal path: a warning in the log, yet true as the result.
        const auto log = vyrTest::LogCapture::warnings();
        EXPECT_TRUE(plugin()->initialize()) << "a second registration fails, the plug-in still succeeds";
        EXPECT_TRUE(log.contains(17, QStringLiteral("Unable to register rleProcessBlobsGeneration type")))
            << log.texts().join('|').toStdString();
    }
    EXPECT_TRUE(plugin()->uninitialize());
    EXPECT_NE(newGenerator(), nullptr);
}

TEST(RleBlobs, UnusableMasksGiveFalseAndAnEmptyList)
{
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    const auto log = vyrTest::LogCapture::warnings();
    // No image has been set so far, which reaches the null check and not the one for an empty
    // matrix.
    EXPECT_FALSE(g->generate());
    EXPECT_TRUE(g->getBlobs().isEmpty());
    EXPECT_TRUE(log.contains(17, NullMessage));

    ASSERT_TRUE(generate(*g, square(10, 20, 60)));
    ASSERT_EQ(g->getBlobs().size(), 1);
    struct Case
    {
        const char* name;
        cv::Mat mask;
        QString message;
    } cases[] = {
        {"no pixels", cv::Mat(), EmptyMessage},
        {"colour", cv::Mat(240, 320, CV_8UC3, cv::Scalar(255, 255, 255)),
         QStringLiteral("The segmentation image is not an 8-bit one-channel mask: vyrAbstractProcessBlobsGeneration "
                        "won't generate blobs.")},
        {"16 bits", cv::Mat(240, 320, CV_16UC1, cv::Scalar(1000)),
         QStringLiteral("The segmentation image is not an 8-bit one-channel mask: vyrAbstractProcessBlobsGeneration "
                        "won't generate blobs.")},
    };
    for (const Case& c : cases) {
        // Fills the list with one blob before each case, so that an empty list afterwards can only
        // be the work of the rejected frame.
        ASSERT_TRUE(generate(*g, square(10, 20, 60)));
        EXPECT_FALSE(generate(*g, c.mask)) << c.name;
        EXPECT_TRUE(g->getBlobs().isEmpty()) << c.name << ": the previous frame's blobs are dropped";
        EXPECT_TRUE(log.contains(17, c.message)) << c.name;
    }
}

struct MaskCase
{
    const char* name;
    cv::Mat mask;
    Boxes blobs;
};

// gtest finds this overload by argument-dependent lookup and prints the case name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const MaskCase& c, std::ostream* os)
{
    *os << c.name;
}

class RleBlobsMasks : public testing::TestWithParam<MaskCase>
{
};

// Boxes give the top-left pixel and one less than the pixel extent.
TEST_P(RleBlobsMasks, DefaultMinimaAndTheBoxForm)
{
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    // True is expected even where no blob is found: generate() returns false for an unusable mask,
    // not for an empty result.
    EXPECT_TRUE(generate(*g, GetParam().mask));
    EXPECT_EQ(boxesOf(*g), GetParam().blobs);
}

// The right-hand shape starts at row 30 and the left-hand one at row 60, so the list order shows
// that blobs come from top to bottom and not from left to right.
cv::Mat twoPeople()
{
    cv::Mat m(240, 320, CV_8UC1, cv::Scalar(0));
    m(cv::Rect(200, 30, 55, 150)).setTo(255);
    m(cv::Rect(40, 60, 50, 120)).setTo(7); // any non-zero value is foreground
    return m;
}

// The square at the origin loses column 0 and row 0, which leaves 59 x 59 pixels from (1, 1) and
// hence a width and height of 58. The one at (260, 180) ends at column 319 and row 239, so it
// proves that the far edges are read in full.
INSTANTIATE_TEST_SUITE_P(
    Masks, RleBlobsMasks,
    testing::Values(MaskCase{"AllZero", cv::Mat(240, 320, CV_8UC1, cv::Scalar(0)), {}},
                    MaskCase{"TooSmallSquare", square(100, 100, 40), {}},
                    MaskCase{"Square", square(10, 20, 60), {{10, 20, 59, 59}}},
                    MaskCase{"RowZeroAndColumnZeroUnseen", square(0, 0, 60), {{1, 1, 58, 58}}},
                    MaskCase{"ReachesTheLastRowAndColumn", square(260, 180, 60), {{260, 180, 59, 59}}},
                    MaskCase{"HigherFirst", twoPeople(), {{200, 30, 54, 149}, {40, 60, 49, 119}}}),
    [](const testing::TestParamInfo<MaskCase>& i) { return std::string(i.param.name); });

// The 12 x 12 square has 144 pixels: enough for the first minima of 100 and 10, but too small for
// the later 2000 and 50. It is still found after the change, which shows that the first values
// remain in force.
TEST(RleBlobs, MinimaOfTheFirstMaskStay)
{
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    g->setMinArea(100);
    g->setMinDimension(10);
    const cv::Mat small = square(50, 50, 12);
    ASSERT_TRUE(generate(*g, small));
    EXPECT_EQ(boxesOf(*g), (Boxes{{50, 50, 11, 11}}));
    g->setMinArea(2000);
    g->setMinDimension(50);
    ASSERT_TRUE(generate(*g, small));
    EXPECT_EQ(boxesOf(*g).size(), 1u) << "later minima change nothing";

    auto fresh = newGenerator();
    // A mask without foreground passes the checks in generate(), so the default minima are copied
    // into the segmenter here.
    ASSERT_TRUE(generate(*fresh, cv::Mat(240, 320, CV_8UC1, cv::Scalar(0))));
    fresh->setMinArea(100);
    ASSERT_TRUE(generate(*fresh, small));
    EXPECT_TRUE(fresh->getBlobs().isEmpty()) << "an all-zero first mask already fixed the minima";
}

// The sizes go up, down and back to the first one. The square at (500, 400) lies wholly outside a
// 320 x 240 area, so it would be missed if the segmenter kept its old bounds.
TEST(RleBlobs, AMaskOfAnotherSizeIsCutWhole)
{
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(generate(*g, square(10, 20, 60)));
    ASSERT_TRUE(generate(*g, square(500, 400, 80, cv::Size(640, 480))));
    EXPECT_EQ(boxesOf(*g), (Boxes{{500, 400, 79, 79}}));
    ASSERT_TRUE(generate(*g, square(0, 0, 60, cv::Size(100, 70))));
    EXPECT_EQ(boxesOf(*g), (Boxes{{1, 1, 58, 58}}));
    ASSERT_TRUE(generate(*g, square(10, 20, 60)));
    EXPECT_EQ(boxesOf(*g), (Boxes{{10, 20, 59, 59}}));
}

// The blob boxes of random masks against OpenCV's 4-connected components of
// the part the process reads: column 0 and row 0 left out, and only bands of
// foreground rows that hold a multiple of four.
TEST(RleBlobs, BoxesMatchOpenCVComponentsOfWhatIsRead)
{
    // The fixed seed lets a failing trial be repeated; the trial number is part of the failure
    // message.
    std::mt19937 rng(41);
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    // OpenCV's side applies no size filter, so the minima are set to zero to keep single pixels in
    // the comparison.
    g->setMinArea(0);
    g->setMinDimension(0);
    for (int trial = 0; trial < 60; ++trial) {
        cv::Mat m(96, 128, CV_8UC1, cv::Scalar(0));
        for (int k = 0; k < 1 + trial % 6; ++k)
            cv::ellipse(m, cv::Point(rng() % 128, rng() % 96), cv::Size(1 + rng() % 30, 1 + rng() % 30),
                        rng() % 180, 0, 360, cv::Scalar(255), cv::FILLED);
        // Odd trials add 1 percent of noise and even ones 10 percent, which yields many tiny
        // components and ragged edges.
        std::bernoulli_distribution noise(trial % 2 ? 0.01 : 0.1);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
                if (noise(rng))
                    m.at<unsigned char>(y, x) = 255;
        ASSERT_TRUE(generate(*g, m));

        cv::Mat seen(m.size(), CV_8UC1, cv::Scalar(0));
        m(cv::Rect(1, 1, m.cols - 1, m.rows - 1)).copyTo(seen(cv::Rect(1, 1, m.cols - 1, m.rows - 1)));
        // Each pass takes one band of consecutive non-empty rows, from y up to but not including
        // end. A band of rows 5 to 7 is erased, as none is a multiple of four; a band of rows 5 to
        // 8 is kept whole because of row 8.
        for (int y = 1; y < m.rows;) {
            int end = y;
            bool probed = false;
            for (; end < m.rows && cv::countNonZero(seen.row(end)) > 0; ++end)
                probed = probed || end % 4 == 0;
            if (!probed && end > y)
                seen.rowRange(y, end).setTo(0);
            // On an empty row end equals y, so the step of at least one row keeps the loop moving.
            y = std::max(end, y + 1);
        }
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(seen, labels, stats, centroids, 4, CV_32S);
        Boxes expected;
        // Label 0 is the background, hence the start at 1.
        for (int i = 1; i < n; ++i)
            expected.emplace_back(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                                  stats.at<int>(i, cv::CC_STAT_WIDTH) - 1, stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1);
        Boxes found = boxesOf(*g);
        // The two sides may list the same components in a different order, so both are sorted
        // before the comparison.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(found, expected) << "trial " << trial;
    }
}

// A checkerboard: no two foreground pixels touch, so every pixel is a
// component; far more runs and regions than the pools first hold and far
// more blobs than the 2000 a frame can hand out.
TEST(RleBlobs, AMaskBeyondEveryPoolKeepsTheFirstBlobsAndReportsTheRest)
{
    cv::Mat m(480, 640, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < m.rows; ++y)
        for (int x = y % 2; x < m.cols; x += 2)
            m.at<unsigned char>(y, x) = 255;
    // Foreground pixels are those whose x and y are both even or both odd, and each is its own
    // component. In the part that is read this makes 320 * 240 + 319 * 239 = 153041.
    const int components = cv::countNonZero(m(cv::Rect(1, 1, 639, 479)));
    auto g = newGenerator();
    ASSERT_NE(g, nullptr);
    g->setMinArea(0);
    g->setMinDimension(0);
    bool ok = false;
    const auto printed = vyrTest::ConsoleOutput::of([&] { ok = generate(*g, m); });
    ASSERT_TRUE(ok);
    ASSERT_EQ(g->getBlobs().size(), 2000);
    const std::string report = "RLEsegm_get_new_blob(): too many blobs !Last blob reused.\n";
    // One report is due for each component after the 2000th, here 153041 - 2000 = 151041 of them.
    // The total length checks their number, and the text of the first is compared below.
    EXPECT_EQ(printed.err.size(), report.size() * (components - 2000));
    EXPECT_EQ(printed.err.substr(0, report.size()), report);
    EXPECT_EQ(g->getBlobs().first()->getBoundingBox2D(), cv::Rect(1, 1, 0, 0));
    // The last blob is overwritten by each further component, so it ends up with the pixel at
    // (639, 479), the final one in the mask. Single pixels have a width and height of 0 in this
    // box form.
    EXPECT_EQ(g->getBlobs().last()->getBoundingBox2D(), cv::Rect(639, 479, 0, 0))
        << "the last blob describes the last component";
}
