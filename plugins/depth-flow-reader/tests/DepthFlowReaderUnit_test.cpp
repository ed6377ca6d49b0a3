// The reader's own conversions, compiled into the test.
#include "DepthCompressorProcessDataFlowReader.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <vector>

TEST(DepthFlowReaderOutput, MetresBecomeMillimetresAndColourBlueFirst)
{
    std::vector<float> metres(640 * 480, 0.0f);
    metres[1] = 1.5f;
    // 2.0466 m is 2046.6 mm: truncating gives 2046, where rounding would give 2047.
    metres[2] = 2.0466f;
    metres[3] = 70.0f;  // beyond 16 bits: the largest value, not a wrapped one
    // A negative depth and one that is not a number must both end as 0.
    metres[4] = -0.5f;
    metres[5] = std::nanf("");
    std::vector<unsigned char> rgb(640 * 480 * 3, 0);
    // The last pixel, row 479 and column 639, starts at byte 921597, so a copy that stops short
    // shows.
    const size_t pixel = (479 * 640 + 639) * 3;
    rgb[pixel] = 30; // red, green, blue
    rgb[pixel + 1] = 20;
    rgb[pixel + 2] = 10;
    // Filled with 9 so that an expected 0 proves that the pixel was written.
    cv::Mat depth(480, 640, CV_16UC1, cv::Scalar(9));
    cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(9, 9, 9));

    __output(metres.data(), depth, rgb.data(), colour);

    const std::vector<unsigned short> expected{0, 1500, 2046, 65535, 0, 0};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(depth.at<unsigned short>(0, int(i)), expected[i]) << i;
    EXPECT_EQ(colour.at<cv::Vec3b>(479, 639), cv::Vec3b(10, 20, 30));
    EXPECT_EQ(colour.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
}

TEST(DepthFlowReaderStamp, FrameKeysGiveTheirLocalDateAndTime)
{
    EXPECT_EQ(dateTimeOfFrameKey(QStringLiteral("2013-06-01T10-05-07.042000")),
              QDateTime(QDate(2013, 6, 1), QTime(10, 5, 7, 42)));
    EXPECT_EQ(dateTimeOfFrameKey(QStringLiteral("2014-12-31T23-59-59.999000")),
              QDateTime(QDate(2014, 12, 31), QTime(23, 59, 59, 999)));
    // The last three digits may be 000 or 001; 002 is neither.
    EXPECT_FALSE(dateTimeOfFrameKey(QStringLiteral("2013-06-01T10-05-07.042002")).isValid());

    // The hour repeated when clocks go back (Europe/Paris, 26 October 2014:
    // 03:00 summer time became 02:00 winter time, at 01:00 UTC): a key is
    // the first pass, or the second with the recorder's mark.
    const qint64 change = 1414285200000;
    // The first 02:30:10.250 comes 1790 s before the change, less 250 ms. These instants need a
    // local time zone with this clock change.
    EXPECT_EQ(dateTimeOfFrameKey(QStringLiteral("2014-10-26T02-30-10.250000")).toMSecsSinceEpoch(),
              change - 1790000 + 250);
    // The second pass reaches 02:30:10.250 half an hour, 10 s and 250 ms after the change: 1810 s
    // and 250 ms.
    EXPECT_EQ(dateTimeOfFrameKey(QStringLiteral("2014-10-26T02-30-10.250001")).toMSecsSinceEpoch(),
              change + 1810000 + 250);
    // The mark is accepted at the end of the repeated hour too: 03:00 winter time is one hour
    // after the change.
    EXPECT_EQ(dateTimeOfFrameKey(QStringLiteral("2014-10-26T03-00-00.000001")).toMSecsSinceEpoch(), change + 3600000);
}

namespace {

// Sets the seconds only; the other fields keep their defaults. Second 12 gives a stop second of
// 13.
void setWindow(DepthCompressorProcessDataFlowReader& reader, int second)
{
    reader.wantedStartSecond = second;
    reader.wantedStopSecond = second + 1;
}

} // namespace

TEST(DepthFlowReaderCopy, CopiesAnotherReadersSettingsAndReportsOtherTypes)
{
    DepthCompressorProcessDataFlowReader original;
    original.setDir(QStringLiteral("/records/a"));
    original.readRGB = false;
    setWindow(original, 12);
    CSynchronizer stamp;
    stamp.setFrameNumber(3);
    original.setSynchronizer(stamp);

    DepthCompressorProcessDataFlowReader constructed(original);
    DepthCompressorProcessDataFlowReader assigned;
    assigned = original;
    for (DepthCompressorProcessDataFlowReader* copy : {&constructed, &assigned}) {
        EXPECT_EQ(copy->getDir(), QStringLiteral("/records/a"));
        EXPECT_FALSE(copy->readRGB);
        EXPECT_EQ(copy->wantedStartSecond, 12);
        EXPECT_EQ(copy->wantedStopSecond, 13);
        // Not set above: 2015 is the default stop year, which has to survive the copy.
        EXPECT_EQ(copy->wantedStopYear, 2015);
        EXPECT_EQ(copy->getSynchronizer().getFrameNumber(), 3u);
    }

    QStringList entries;
    {
        const auto log = vyrTest::LogCapture::warnings();
        // Copying a reader onto itself must log nothing and keep its settings. The copy from the
        // family's base type logs the single message, and its folder is not taken over.
        assigned.copy(assigned);
        vyrAbstractProcessDataFlowReader familyReader;
        familyReader.setDir(QStringLiteral("/records/b"));
        assigned.copy(familyReader);
        entries = log.texts();
    }

    EXPECT_EQ(entries, QStringList{"Copy can't be done at the vyrAbstractProcessAcquisitor level."});
    EXPECT_EQ(assigned.getDir(), QStringLiteral("/records/a"));
}
