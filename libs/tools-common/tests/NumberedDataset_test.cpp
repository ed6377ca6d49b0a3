// The numbered dataset layout: text depth files and the stamps of frame
// indices.

#include "ConsoleOutput.h"
#include "tools-common/NumberedDataset.h"

#include <QDir>

#include <fstream>

#include <gtest/gtest.h>

TEST(NumberedDataset, TextDepthFilesAreCappedAndDoubled)
{
    const std::string path = QDir(QString::fromStdString(::testing::TempDir())).filePath("depth_c6.raw").toStdString();
    {
        // 2 x 2: 5000 and 4097 become 8192; 4096 stays; 65536 + 7 keeps its
        // low 16 bits.
        std::ofstream out(path);
        // The inner block closes the stream at its end, so the values are on disk before
        // get_DepthImg opens the file.
        out << "5000 4096\n4097 65543\n";
    }
    cv::Mat depth;
    ASSERT_TRUE(get_DepthImg(path, depth, 2, 2));
    ASSERT_EQ(depth.type(), CV_16UC1);
    ASSERT_EQ(depth.size(), cv::Size(4, 4));
    // The corners are compared because doubling leaves them equal to the source's corners, while
    // pixels further in are blends of their neighbours.
    EXPECT_EQ(depth.at<uint16_t>(0, 0), 8192);
    EXPECT_EQ(depth.at<uint16_t>(0, 3), 4096);
    EXPECT_EQ(depth.at<uint16_t>(3, 0), 8192);
    EXPECT_EQ(depth.at<uint16_t>(3, 3), 7);

    // Too few values, or no file: no image.
    EXPECT_FALSE(get_DepthImg(path, depth, 3, 3));
    // depth still held the 4 x 4 image of the first call, so this shows that a failed read empties
    // it.
    EXPECT_TRUE(depth.empty());
    EXPECT_FALSE(get_DepthImg(path + ".missing", depth, 2, 2));
}

TEST(NumberedDataset, FramesAreSixtyTwoMillisecondsApartFromMidnight)
{
    struct Case
    {
        int index;
        const char* printed;
        QTime time;
    };
    // 360 * 62 = 22320 ms is 22 s and 320 ms; 60000 * 62 = 3720000 ms is 1 h and 2 min.
    const Case cases[] = {{0, "0:0:0:0\n", QTime(0, 0)}, {360, "0:0:22:320\n", QTime(0, 0, 22, 320)},
                          {60000, "1:2:0:0\n", QTime(1, 2)}};
    for (const Case& c : cases) {
        // Starts with a real date and time, so the checks below show that both were replaced.
        QDateTime stamp(QDate(2014, 3, 12), QTime(9, 0));
        bool ok = false;
        const auto printed = vyrTest::ConsoleOutput::of([&] { ok = get_timestamp(c.index, stamp); });
        EXPECT_TRUE(ok);
        EXPECT_EQ(printed.out, c.printed);
        EXPECT_TRUE(stamp.date().isNull());
        EXPECT_EQ(stamp.time(), c.time);
    }
    QDateTime stamp;
    // Starts as the opposite of the expected result, so the test fails if the call never sets it.
    bool ok = true;
    const auto printed = vyrTest::ConsoleOutput::of([&] { ok = get_timestamp(-1, stamp); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(printed.out, "Wrong in converting timestamp\n");
}
