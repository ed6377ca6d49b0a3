#include "DepthMatrix.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstdint>

namespace {

// Depths copied value for value, 0 and the largest depth included, from a
// window of a larger image (rows not contiguous).
TEST(DepthMatrix, CopiesEveryDepthOfTheImage)
{
    cv::Mat whole(4, 6, CV_16UC1, cv::Scalar(7));
    cv::Mat window = whole(cv::Rect(1, 1, 3, 2));
    window.at<std::uint16_t>(0, 0) = 0;
    window.at<std::uint16_t>(0, 2) = 65535;
    window.at<std::uint16_t>(1, 1) = 1234;
    const TOMatrix<int> m = toDepthMatrix(window);
    ASSERT_EQ(m.width, 3);
    ASSERT_EQ(m.height, 2);
    EXPECT_EQ(m.data, (std::vector<int>{0, 7, 65535, 7, 1234, 7}));

    // Into a matrix that held a larger frame, then a larger one again: its
    // storage is reused and every depth is the new frame's.
    TOMatrix<int> reused = toDepthMatrix(whole);
    toDepthMatrix(window, reused);
    EXPECT_EQ(reused.width, 3);
    EXPECT_EQ(reused.height, 2);
    EXPECT_EQ(reused.data, m.data);
    toDepthMatrix(whole, reused);
    EXPECT_EQ(reused.data, toDepthMatrix(whole).data);
    EXPECT_EQ(reused.data[std::size_t(1 + 6)], 0);
}

// Any other image gives its size with no depth, replacing what was there.
TEST(DepthMatrix, OtherTypesGiveNoDepth)
{
    for (int type : {CV_8UC1, CV_16UC3, CV_32FC1, CV_16SC1}) {
        TOMatrix<int> m;
        m.init(2, 2, 9);
        toDepthMatrix(cv::Mat(3, 5, type, cv::Scalar::all(1000)), m);
        EXPECT_EQ(m.width, 5) << type;
        EXPECT_EQ(m.height, 3) << type;
        EXPECT_EQ(m.data, std::vector<int>(15, 0)) << type;
    }
    const TOMatrix<int> empty = toDepthMatrix(cv::Mat());
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.data.empty());
}

} // namespace
