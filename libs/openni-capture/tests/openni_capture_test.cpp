/*
 * Runs the capture class through opens that fail and checks that the calls made afterwards report
 * failure through their return values, with release and a second open changing nothing.
 */
#include "vyrOpenNICapture.h"

#include <gtest/gtest.h>

// No camera is attached where the tests run: every path must fail cleanly.
TEST(OpenNICapture, WithoutCameraEveryCallFailsCleanly)
{
    const int indices[] = {vyrOpenNICapture::KinectDomain, vyrOpenNICapture::AsusDomain,
                           vyrOpenNICapture::KinectDomain + 2, 0, -1, 2000};
    for (int index : indices) {
        vyrOpenNICapture capture;
        EXPECT_FALSE(capture.open(index)) << index;
        EXPECT_FALSE(capture.isOpened());
        EXPECT_FALSE(capture.grab());
        // Starts with 2 x 2 pixels, so the emptiness check below shows that retrieve drops old
        // content even when it fails.
        cv::Mat image(2, 2, CV_8UC1);
        EXPECT_FALSE(capture.retrieve(image, vyrOpenNICapture::DepthMap));
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(capture.get(vyrOpenNICapture::ImageGenerator + vyrOpenNICapture::PropPosFrames), 0.0);
    }
}

TEST(OpenNICapture, ReopeningAfterFailureStaysClosed)
{
    vyrOpenNICapture capture;
    EXPECT_FALSE(capture.open(vyrOpenNICapture::AsusDomain));
    capture.release();
    EXPECT_FALSE(capture.open(vyrOpenNICapture::KinectDomain));
    EXPECT_FALSE(capture.isOpened());
}
