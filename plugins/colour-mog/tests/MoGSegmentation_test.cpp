/*
 * Checks the background subtraction driver frame by frame, from plain grey images to rendered
 * scenes. Each test builds its own driver and feeds it through run(), which applies a frame and
 * then performs the learning step. Most tests first show the same background for 55 or 60 frames,
 * because masks mean something only after the models have learned it. The later tests then judge
 * the masks by pixel counts, by buffer addresses or by scores against the rendered truth.
 */
#include "MoGSegmentation.h"

#include "ColourSequence.h"
#include "MaskScore.h"
#include "vyrDataImage.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QFile>

#include <opencv2/core.hpp>

#include <map>
#include <string>

namespace
{

vyrDataImage image(const cv::Mat& m)
{
    vyrDataImage i;
    i.setImage(m);
    return i;
}

cv::Mat grey(cv::Size size, int level = 120)
{
    return cv::Mat(size, CV_8UC3, cv::Scalar(level, level, level));
}

// One frame through the driver, its learning step included; the driver's
// traces are kept off the test's output.
bool run(vyr::MoGSegmentation& mog, const cv::Mat& frame, cv::Mat& mask, std::string* printed = nullptr)
{
    bool ok = false;
    const auto out = vyrTest::ConsoleOutput::of([&] {
        // The mask passes through by reference, so the driver sees the caller's own header and can
        // tell whether its buffer is shared. The learning step follows even when apply() refused
        // the frame.
        ok = mog.apply(image(frame), cv::Mat(), mask);
        mog.updatePhysicalObjects();
    });
    if (printed)
        *printed = out.out;
    return ok;
}

// The colour frames of a scene of testdata/scenes (640 x 480), cached for the
// program.
const std::vector<ColourFrame>& sequence(const char* name)
{
    // Rendering is costly, so each scene is rendered once per program. References into a std::map
    // stay valid when other scenes are added, which lets callers hold the result.
    static std::map<std::string, std::vector<ColourFrame>> cache;
    auto found = cache.find(name);
    if (found != cache.end())
        return found->second;
    QFile file(QStringLiteral(VYR_TESTDATA_DIR "/scenes/%1.json").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    QByteArray json = file.readAll();
    std::vector<ColourFrame>& frames = cache[name];
    QString error;
    EXPECT_TRUE(renderColourSequence(json, 0, 0, -1, frames, &error)) << error.toStdString();
    return frames;
}

} // namespace

TEST(MoGSegmentation, TheFirstFrameSizesEverythingAndGivesAnEmptyMask)
{
    struct Case
    {
        cv::Size size;
        cv::Size grid;
    };
    // The models work on cells of 2 x 2 pixels, with odd sizes rounded down: 641 x 481 gives 320 x
    // 240 cells, and 40 x 21 gives 20 x 10.
    for (const Case& c : {Case{{640, 480}, {320, 240}}, Case{{641, 481}, {320, 240}}, Case{{40, 21}, {20, 10}}}) {
        vyr::MoGSegmentation mog;
        cv::Mat mask;
        std::string printed;
        ASSERT_TRUE(run(mog, grey(c.size), mask, &printed));
        EXPECT_NE(printed.find("init function\n"), std::string::npos);
        EXPECT_EQ(mask.size(), c.size);
        EXPECT_EQ(mask.type(), CV_8UC1);
        EXPECT_EQ(cv::countNonZero(mask), 0) << "empty models see foreground everywhere: a lighting change";
        EXPECT_EQ(mog.chain().m_width, c.grid.width);
        EXPECT_EQ(mog.chain().m_height, c.grid.height);
        EXPECT_EQ(mog.processedFrames(), 1);
    }
}

TEST(MoGSegmentation, MasksAreWrittenIn2x2BlocksAndTheOddEdgeStaysEmpty)
{
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    const cv::Size size(81, 61);
    for (int k = 0; k < 55; ++k)
        ASSERT_TRUE(run(mog, grey(size), mask));
    // A red area over the whole right part, up to the odd last column and row.
    cv::Mat frame = grey(size);
    // The area spans columns 40 to 80 and rows 20 to 60. Whole cells end at column 79 and row 59,
    // so 40 x 40 pixels can be marked and the last column and row stay 0.
    frame(cv::Rect(40, 20, 41, 41)).setTo(cv::Scalar(20, 20, 220));
    ASSERT_TRUE(run(mog, frame, mask));
    EXPECT_EQ(cv::countNonZero(mask(cv::Rect(40, 20, 40, 40))), 40 * 40);
    EXPECT_EQ(cv::countNonZero(mask.col(80)), 0);
    EXPECT_EQ(cv::countNonZero(mask.row(60)), 0);
    EXPECT_EQ(cv::countNonZero(mask), 40 * 40);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            ASSERT_TRUE(mask.at<uchar>(y, x) == 0 || mask.at<uchar>(y, x) == 255);
}

TEST(MoGSegmentation, FramesOfWidthZeroOrAnotherTypeLeaveEverythingAsItWas)
{
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    ASSERT_TRUE(run(mog, grey({64, 48}), mask));
    // A second header on the same buffer keeps it alive, so an equal address below really means
    // that the mask was not replaced.
    const cv::Mat previous = mask;
    for (const cv::Mat& f : {cv::Mat(), cv::Mat(48, 64, CV_8UC1, cv::Scalar(1)), cv::Mat(48, 64, CV_8UC4, cv::Scalar(1)),
                             cv::Mat(48, 64, CV_32FC3, cv::Scalar(1))}) {
        EXPECT_FALSE(run(mog, f, mask)) << "type " << f.type();
        EXPECT_EQ(mask.data, previous.data);
        EXPECT_EQ(mog.processedFrames(), 1);
    }
    EXPECT_EQ(mog.chain().m_pixModels.model(0).frame, 1) << "skipped frames teach the models nothing";
}

TEST(MoGSegmentation, AFrameOfAnotherSizeStartsAfresh)
{
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    for (int k = 0; k < 60; ++k)
        ASSERT_TRUE(run(mog, grey({64, 48}), mask));
    std::string printed;
    // Size and grey level change together: 100 x 40 pixels need 50 x 20 cells, and the frame count
    // starts again at 1.
    ASSERT_TRUE(run(mog, grey({100, 40}, 200), mask, &printed));
    EXPECT_NE(printed.find("init function"), std::string::npos);
    EXPECT_EQ(mask.size(), cv::Size(100, 40));
    EXPECT_EQ(mog.chain().m_width, 50);
    EXPECT_EQ(mog.chain().m_height, 20);
    EXPECT_EQ(mog.processedFrames(), 1);
    EXPECT_EQ(cv::countNonZero(mask), 0);
}

TEST(MoGSegmentation, AKeptMaskIsNeverOverwritten)
{
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    for (int k = 0; k < 55; ++k)
        ASSERT_TRUE(run(mog, grey({64, 48}), mask));
    // A bare pointer does not count as a holder of the matrix, unlike a cv::Mat copy, so the
    // driver may still reuse the buffer.
    const uchar* buffer = mask.data;
    ASSERT_TRUE(run(mog, grey({64, 48}), mask));
    EXPECT_EQ(mask.data, buffer) << "nobody else holds it: rewritten in place";

    cv::Mat frame = grey({64, 48});
    frame(cv::Rect(10, 10, 40, 30)).setTo(cv::Scalar(20, 220, 20));
    ASSERT_TRUE(run(mog, frame, mask));
    // This copy raises the reference count, which must make the driver take another buffer for the
    // next frame.
    const cv::Mat kept = mask;
    const int marked = cv::countNonZero(kept);
    ASSERT_GT(marked, 0);
    ASSERT_TRUE(run(mog, grey({64, 48}), mask));
    EXPECT_NE(mask.data, kept.data);
    EXPECT_EQ(cv::countNonZero(kept), marked);
}

TEST(MoGSegmentation, ALightingChangeBlanksTheMasksUntilTheModelsHaveRelearned)
{
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    const cv::Size size(64, 48);
    // In cells the block is 20 x 14 = 280. In pixels it is 1120 of 3072, about 36 percent, which
    // is still treated as an object and not as a lighting change.
    const cv::Rect block(12, 10, 40, 28); // 280 cells: above the 250 kept, a third of the frame
    auto withBlock = [&](int level) {
        cv::Mat f = grey(size, level);
        f(block).setTo(cv::Scalar(20, 20, 220));
        return f;
    };
    for (int k = 0; k < 60; ++k)
        ASSERT_TRUE(run(mog, grey(size, 100), mask));
    ASSERT_TRUE(run(mog, withBlock(100), mask));
    EXPECT_EQ(cv::countNonZero(mask), block.area()) << "before the change";
    ASSERT_TRUE(run(mog, grey(size, 100), mask));

    // The light goes up: most of the scene differs, the frame's mask is empty
    // and the models start again.
    ASSERT_TRUE(run(mog, grey(size, 180), mask));
    EXPECT_EQ(cv::countNonZero(mask), 0);
    int blank = 0;
    // The block appears in one frame out of ten (k = 5, 15, 25 and so on), too seldom to be
    // learned as background. If only the block marks the mask, the loop stops at its first
    // detection, so blank ends as 45, 55 or 65 within the limits below.
    for (int k = 0; k < 70; ++k) {
        ASSERT_TRUE(run(mog, k % 10 == 5 ? withBlock(180) : grey(size, 180), mask));
        if (cv::countNonZero(mask) == 0)
            ++blank;
        else
            break;
    }
    EXPECT_GE(blank, 45) << "half the pause restarts the models, their masks are cleared";
    EXPECT_LT(blank, 70);
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(run(mog, grey(size, 180), mask));
    ASSERT_TRUE(run(mog, withBlock(180), mask));
    EXPECT_EQ(cv::countNonZero(mask), block.area()) << "after the change";
}

TEST(MoGSegmentation, AnEmptyRoomGivesEmptyMasksOnceLearned)
{
    const std::vector<ColourFrame>& frames = sequence("empty-room");
    ASSERT_GE(frames.size(), 100u);
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_TRUE(run(mog, frames[f].colour, mask));
        // The first 50 frames are for learning, and their masks are not judged.
        if (f >= 50) {
            EXPECT_EQ(cv::countNonZero(mask), 0) << "frame " << f;
        }
    }
}

TEST(MoGSegmentation, APersonIsCoveredAndTheCastShadowLeftOut)
{
    const std::vector<ColourFrame>& frames = sequence("colour-person-shadow");
    ASSERT_GE(frames.size(), 180u);
    vyr::MoGSegmentation mog;
    cv::Mat mask;
    MaskScore score;
    int scored = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_TRUE(run(mog, frames[f].colour, mask));
        // The person walks in at frame 66 and is in full view from frame 75.
        if (f < 75)
            continue;
        // Each frame gets its own score, so that one bad frame cannot hide in the total, which is
        // judged after the loop.
        MaskScore one;
        one.add(mask, frames[f].owner, frames[f].castShadow);
        EXPECT_GT(one.recall(), 0.85) << "frame " << f;
        score.add(one);
        ++scored;
    }
    // Frames 75 to 179 make 105, so the scene must have exactly 180 frames although the check
    // above asks only for at least that many.
    ASSERT_EQ(scored, 105);
    // With 105 frames this asks for more than 2100 shadow pixels in total. Without them the
    // suppression score would prove nothing.
    EXPECT_GT(score.shadowPixels, 20 * scored) << "the scene casts shadows";
    EXPECT_GT(score.recall(), 0.9);
    EXPECT_GT(score.precision(), 0.75) << "the deepest shadows (both lights hidden) remain";
    EXPECT_GT(score.shadowSuppression(), 0.85);
}
