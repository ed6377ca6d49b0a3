// The evaluation outputs: grey rendering, output names, the depth text file
// and the appended box records.

#include "ConsoleOutput.h"
#include "EvaluationFiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

std::string scratch(const char* name)
{
    return QDir(QString::fromStdString(::testing::TempDir())).filePath(QString::fromLatin1(name)).toStdString();
}

// A file that cannot be opened reads as empty text, which then fails the caller's comparison.
std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// The expected values fit 255 * (1 - depth / 10000), rounded: 1000 gives 229.5, so 230, and 5000
// gives 127.5, so 128. From 10000 on the result stays 0. Depth 0 means no measurement and is
// black, although the formula would make it white.
TEST(EvaluationFiles, GreyIsBrightNearAndBlackWithoutDepth)
{
    const cv::Mat depth = (cv::Mat_<uint16_t>(1, 6) << 0, 1, 1000, 5000, 10000, 12000);
    cv::Mat grey;
    convertGray(depth, grey);
    ASSERT_EQ(grey.type(), CV_8UC1);
    const cv::Mat expected = (cv::Mat_<uint8_t>(1, 6) << 0, 255, 230, 128, 0, 0);
    // The infinity norm is the largest single difference, so 0 means that all pixels match.
    EXPECT_EQ(cv::norm(grey, expected, cv::NORM_INF), 0.0);
}

// Five digits are a minimum width: 123456 keeps its six digits and is not cut.
TEST(EvaluationFiles, NamesArePaddedToFiveDigits)
{
    std::string name;
    for (const auto& c : {std::make_pair(12, "out/00012"), std::make_pair(123456, "out/123456"),
                          std::make_pair(0, "out/00000")}) {
        createName(c.first, "out", name);
        EXPECT_EQ(name, c.second);
    }
}

TEST(EvaluationFiles, SavedFrameHoldsTheDepthTextAndTheColourImage)
{
    const std::string folder = scratch("saved");
    QDir().mkpath(QString::fromStdString(folder));
    // 65535 is the largest 16-bit value and must come out unsigned.
    const cv::Mat depth = (cv::Mat_<uint16_t>(2, 3) << 0, 1, 2, 65535, 4, 5);
    const cv::Mat colour(2, 3, CV_8UC3, cv::Scalar(1, 2, 3));
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(1394618400123LL, Qt::UTC);
    const auto printed = vyrTest::ConsoleOutput::of([&] { saveData(time, depth, colour, 12, folder); });
    EXPECT_EQ(printed.out, "\n depth file name: " + folder + "/00012.dep");
    // A space follows each value, also the last of a row, and no line break ends the file.
    EXPECT_EQ(readAll(folder + "/00012.dep"), "width: 3 height: 2\n timestamp: 1394618400123\n0 1 2 \n65535 4 5 ");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/00012color.png")));
}

TEST(EvaluationFiles, EvaluationRecordsAreAppended)
{
    const std::string path = scratch("evaluate.txt");
    vyrDataPhysicalObject object;
    object.setBoundingBox2D(cv::Rect(1, 2, 30, 40));
    saveEvaluate(3, {object, object}, path);
    // A frame without boxes still gets its record, with a count of 0. Records begin with a line
    // break and end without one, so appended ones join up.
    saveEvaluate(4, {}, path);
    EXPECT_EQ(readAll(path), "\n frameId: 3\nnumber_of_rect: 2\n1 2 30 40\n1 2 30 40\n frameId: 4\nnumber_of_rect: 0");
}
