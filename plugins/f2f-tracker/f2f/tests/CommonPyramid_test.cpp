/*
 * Checks how Common splits a box into a pyramid of one, four and sixteen cells, cuts those cells
 * out of a frame, and combines per-cell dissimilarities into one value. The cell order set by the
 * splitting helpers is the order in which the image views come out. A negative dissimilarity means
 * that the value is unavailable.
 */
#include "f2f/Common.h"
#include "f2f/RGBImageInterface.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

using f2f::Common;

TEST(Pyramid, QuadrantsAndSixteenCells)
{
    struct Case
    {
        cv::Rect box;
        std::vector<cv::Rect> quadrants;
    };
    // Quadrants run top left, top right, bottom left, bottom right, each with half the size
    // rounded down: 7 x 5 gives 3 x 2.
    const Case cases[] = {
        // Odd sizes: column 16 and row 24 belong to no quadrant.
        {{10, 20, 7, 5}, {{10, 20, 3, 2}, {13, 20, 3, 2}, {10, 22, 3, 2}, {13, 22, 3, 2}}},
        {{0, 0, 8, 8}, {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}}},
        // Too narrow: empty quadrants.
        {{5, 5, 1, 6}, {{5, 5, 0, 3}, {5, 5, 0, 3}, {5, 8, 0, 3}, {5, 8, 0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(Common::get4Rect(c.box), c.quadrants);
    }
    // Quadrant-major order: the top-left quadrant's four cells come first.
    const std::vector<cv::Rect> cells = Common::get16Rect(cv::Rect(0, 0, 8, 8));
    ASSERT_EQ(cells.size(), 16u);
    EXPECT_EQ(std::vector<cv::Rect>(cells.begin(), cells.begin() + 5),
              (std::vector<cv::Rect>{{0, 0, 2, 2}, {2, 0, 2, 2}, {0, 2, 2, 2}, {2, 2, 2, 2}, {4, 0, 2, 2}}));
    EXPECT_EQ(cells[15], cv::Rect(6, 6, 2, 2));
}

TEST(Pyramid, CellsAreViewsOfTheFrame)
{
    auto frame = std::make_shared<vyr::RGBImageInterface>(cv::Mat(48, 64, CV_8UC3, cv::Scalar(1, 2, 3)));
    const cv::Rect box(8, 4, 32, 40);
    struct Case
    {
        unsigned char level;
        std::size_t cells;
    };
    // Levels add up: 1, then 1 + 4 = 5, then 5 + 16 = 21. The sixteen cells come with level 2
    // exactly, so level 3 falls back to 5.
    for (const Case& c : {Case{0, 1}, Case{1, 5}, Case{2, 21}, Case{3, 5}}) {
        SCOPED_TRACE(int(c.level));
        EXPECT_EQ(Common::computeVtPyrImgROI(frame, box, c.level).size(), c.cells);
    }

    const auto cells = Common::computeVtPyrImgROI(frame, box, 2);
    std::vector<cv::Rect> rects{box};
    for (const cv::Rect& r : Common::get4Rect(box))
        rects.push_back(r);
    for (const cv::Rect& r : Common::get16Rect(box))
        rects.push_back(r);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cells[i]->getImage().empty());
        EXPECT_EQ(cells[i]->img.size(), rects[i].size());
        // Equal data pointers prove that no pixels were copied.
        EXPECT_EQ(cells[i]->img.data, frame->img.ptr(rects[i].y, rects[i].x));
    }
    // The cells keep the pixels alive after the frame's wrapper is gone, and
    // see changes made to the frame.
    cv::Mat pixels = frame->img;
    frame.reset();
    pixels.at<cv::Vec3b>(4 + 10, 8 + 20) = cv::Vec3b(9, 9, 9); // cell 2 starts at column 8 + 16
    // Cell 2 is the top-right quadrant with its corner at column 24, row 4, so frame pixel (row
    // 14, column 28) is its row 10, column 4.
    EXPECT_EQ(cells[2]->img.at<cv::Vec3b>(10, 4), cv::Vec3b(9, 9, 9));
}

TEST(Pyramid, CombinedDissimilarity)
{
    const std::vector<float> sixteen(16, 0.9f);
    struct Case
    {
        const char* what;
        float d0;
        std::vector<float> level1, level2;
        unsigned int level;
        float expected;
    };
    // A level counts with the mean of the lower half of its cells, whatever their order: 0.1 and
    // 0.3 give 0.2. The level 2 case is then 0.05 + 0.05 + 0.45 = 0.55. Half of a single value is
    // no value, so such a level drops out.
    const Case cases[] = {
        {"no cell values: the box stands for every level", 0.4f, {}, {}, 2, 0.4f},
        {"level 1 uses the better half of its cells", 0.2f, {0.1f, 0.3f, 0.5f, 0.7f}, sixteen, 1, 0.2f},
        {"level 2 weighs twice", 0.2f, {0.7f, 0.1f, 0.3f, 0.5f}, sixteen, 2, (0.25f * 0.2f + 0.25f * 0.2f + 0.5f * 0.9f)},
        {"unavailable box: only level 1 counts", -1, {0.2f, 0.4f}, {}, 2, 0.2f},
        {"nothing available", -1, {}, {}, 2, -1},
        {"a single cell value stands for nothing", 0.6f, {0.1f}, {0.1f}, 2, 0.6f},
        {"level 0 is the box alone", 0.3f, {0.0f, 0.0f}, {0.0f, 0.0f}, 0, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(Common::computePyrDist(c.d0, c.level1, c.level2, c.level), c.expected, 1e-6);
    }
    // The second argument divides the count: 4 / 2 keeps the two smallest, (0.1 + 0.3) / 2 = 0.2,
    // and 3 / 2 keeps one. When 1 / 2 keeps none, or the divisor is 0, the result is NaN, which
    // callers have to expect.
    EXPECT_NEAR(Common::meanPyrDisance({0.9f, 0.1f, 0.5f, 0.3f}, 2), 0.2f, 1e-7);
    EXPECT_NEAR(Common::meanPyrDisance({0.9f, 0.1f, 0.5f}, 2), 0.1f, 1e-7);
    EXPECT_TRUE(std::isnan(Common::meanPyrDisance({0.9f}, 2)));
    EXPECT_TRUE(std::isnan(Common::meanPyrDisance({0.9f, 0.1f}, 0)));
}
