// The writer's own operations, compiled into the test.
#include "DepthCompressorProcessDataFlowWriter.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <vector>

TEST(DepthFlowWriterInput, DepthBecomesMetresAndColourRedFirst)
{
    cv::Mat depth(480, 640, CV_16UC1, cv::Scalar(0));
    depth.at<unsigned short>(0, 1) = 1500;
    // The largest 16-bit value in the last pixel checks both the upper end of the range, 65.535 m,
    // and the final output index.
    depth.at<unsigned short>(479, 639) = 65535;
    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
    colour.at<cv::Vec3b>(2, 3) = cv::Vec3b(10, 20, 30); // blue, green, red
    // The buffers start with values that the conversion should replace, so the zeros expected at
    // index 0 prove that those elements were written.
    std::vector<float> metres(640 * 480, -1.0f);
    std::vector<unsigned char> rgb(640 * 480 * 3, 99);

    _input(depth, metres.data(), colour, rgb.data());

    EXPECT_EQ(metres[0], 0.0f);
    EXPECT_EQ(metres[1], 1.5f);
    EXPECT_EQ(metres[640 * 480 - 1], 65.535f);
    // Row 2, column 3 is pixel 2 * 640 + 3 = 1283, and three bytes per pixel put its red value at
    // index 3849.
    const size_t pixel = (2 * 640 + 3) * 3;
    EXPECT_EQ(rgb[pixel], 30);
    EXPECT_EQ(rgb[pixel + 1], 20);
    EXPECT_EQ(rgb[pixel + 2], 10);
    EXPECT_EQ(rgb[0], 0);

    // Rows are read through the matrix's row step: a view into a wider image.
    cv::Mat wide(480, 700, CV_16UC1, cv::Scalar(7));
    // The view is 640 wide but its rows lie 700 elements apart. Reading it as packed data would
    // fetch a 7 from the margin for metres[640], giving 0.007 instead of 2.
    wide(cv::Rect(0, 0, 640, 480)).setTo(2000);
    _input(wide(cv::Rect(0, 0, 640, 480)), metres.data(), cv::Mat(), rgb.data());
    EXPECT_EQ(metres[640], 2.0f);
    EXPECT_EQ(metres[640 * 480 - 1], 2.0f);
    // The first call left 30 here, so a zero shows that old colour is cleared.
    EXPECT_EQ(rgb[pixel], 0); // no colour: black
}

TEST(DepthFlowWriterXml, DescribesTheDepthFilesOfTheCurrentFrame)
{
    // No file path or image list is set, because describing a frame does not touch the recorder.
    DepthCompressorProcessDataFlowWriter writer;
    CSynchronizer stamp;
    stamp.setFrameNumber(42);
    writer.setSynchronizer(stamp);

    const QDomElement data = writer.writeDataXml();

    EXPECT_EQ(data.tagName(), QStringLiteral("Data"));
    EXPECT_EQ(data.attribute(QStringLiteral("dataType")), QStringLiteral("vyrDataImage"));
    // The element must hang directly under the document, not merely be created by it.
    EXPECT_EQ(data.parentNode(), data.ownerDocument());
    QStringList names;
    for (QDomElement e = data.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        EXPECT_EQ(e.tagName(), QStringLiteral("entry"));
        names << e.attribute(QStringLiteral("fileName"));
    }
    EXPECT_EQ(names, QStringList({"based_depth-42.jpg", "based_depth-42.ref", "based_depth-42.rle",
                                  "based_depth-42.err"}));
}

TEST(DepthFlowWriterCopy, TakesTheSettingsAndOwnsItsOwnParts)
{
    auto* original = new DepthCompressorProcessDataFlowWriter;
    // All four values differ from the constructor's defaults, so a copy that merely kept the
    // defaults would fail the checks below.
    original->recordRGB = false;
    original->bufferSize = 5;
    original->cameraType = 0;
    original->motionDetection = true;
    original->setFilePath(QFile(QStringLiteral("/tmp/somewhere/recording")));
    CSynchronizer stamp;
    stamp.setFrameNumber(7);
    original->setSynchronizer(stamp);

    auto* copy = new DepthCompressorProcessDataFlowWriter(*original);
    EXPECT_EQ(copy->identifier(), QStringLiteral("DepthCompressorProcessDataFlowWriter"));
    EXPECT_FALSE(copy->recordRGB);
    EXPECT_EQ(copy->bufferSize, 5);
    EXPECT_EQ(copy->cameraType, 0);
    EXPECT_TRUE(copy->motionDetection);
    EXPECT_EQ(copy->getFilePath().fileName(), QStringLiteral("/tmp/somewhere/recording"));
    EXPECT_EQ(copy->getSynchronizer().getFrameNumber(), 7u);
    // Each releases only what it owns.
    delete original;
    // With the original gone, this call uses the copy's document and stamp; it would reach freed
    // memory if the private object were shared.
    EXPECT_EQ(copy->writeDataXml().firstChildElement().attribute(QStringLiteral("fileName")),
              QStringLiteral("based_depth-7.jpg"));
    delete copy;
}
