// The camera worker's frame input, synchronisation and scene context, on
// small frame folders and context files written by the tests.

#include "Thread.h"

#include "ConsoleOutput.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <opencv2/core.hpp>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string tempFolder(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "/" + name + "/";
    QDir(QString::fromStdString(folder)).removeRecursively();
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

// A frame folder "view<number>/raw/" with a colour file stamped `stamp`
// and a 2 x 3 depth file (1 m everywhere).
void writeFrame(const std::string& recording, const std::string& name, const QDateTime& stamp)
{
    const std::string raw = recording + name + "/raw/";
    QDir().mkpath(QString::fromStdString(raw));
    const std::string colour =
        raw + "color" + stamp.toString(QStringLiteral("yyyyMMddhhmmsszzz")).toStdString() + ".png";
    std::ofstream(colour) << "";
    std::ofstream depth(raw + "depth.raw", std::ios::binary);
    const int32_t size[2] = {2, 3};
    depth.write(reinterpret_cast<const char*>(size), sizeof size);
    const float metres[6] = {1, 1, 1, 1, 1, 1};
    depth.write(reinterpret_cast<const char*>(metres), sizeof metres);
}

std::string frameName(int number)
{
    return QStringLiteral("view%1").arg(number, 8, 10, QLatin1Char('0')).toStdString();
}

const QDateTime origin(QDate(2014, 3, 12), QTime(10, 0));

// A recording whose frame i is stamped `offsets[i]` milliseconds after
// the origin.
std::string writeRecording(const std::string& name, const std::vector<qint64>& offsets)
{
    const std::string folder = tempFolder(name);
    for (size_t i = 0; i < offsets.size(); ++i)
        writeFrame(folder, frameName(int(i)), origin.addMSecs(offsets[i]));
    return folder;
}

// A worker of camera 0 over `own`, synchronised with `reference`.
struct Worker
{
    Worker(const std::string& own, const std::string& reference, int camera = 0)
    {
        thread.setCameraIndex(camera);
        thread.setVideoPath(own);
        vyrTest::ConsoleOutput::of([&] { thread.loadVideo(reference); });
    }
    int corresponding(double delta, int reference)
    {
        int frame = 0;
        vyrTest::ConsoleOutput::of([&] { thread.computeCorrespondingFrame(delta, reference, frame); });
        return frame;
    }
    Thread thread{nullptr};
};

} // namespace

TEST(WorkerFrameInput, ListsRecordingsAndMeasuresTheFrameRate)
{
    // Four frames: the list is kept, with a warning.
    const std::string shortRecording = writeRecording("short", {0, 33, 66, 99});
    Thread worker(nullptr);
    worker.setCameraIndex(1);
    worker.setVideoPath(shortRecording.substr(0, shortRecording.size() - 1)); // no trailing separator
    int count = 0;
    const auto printed = vyrTest::ConsoleOutput::of([&] { count = worker.loadVideo(shortRecording); });
    EXPECT_EQ(count, 4);
    EXPECT_NE(printed.err.find("ERROR: The specified video path have less than 5 frames"), std::string::npos);

    // Frames 10 and 310 ten seconds apart, most folders between missing:
    // 30 frames a second.
    const std::string sparse = tempFolder("sparse");
    for (int number : {0, 10, 11, 200, 310})
        writeFrame(sparse, frameName(number), origin.addMSecs((number - 10) * 1000 / 30));
    Thread measured(nullptr);
    measured.setCameraIndex(0);
    measured.setVideoPath(sparse);
    measured.setStartFrame(1);
    vyrTest::ConsoleOutput::of([&] { measured.loadVideo(sparse); });
    EXPECT_DOUBLE_EQ(measured.getVideoFunction(), 0.03);

    // Start at the last frame: nothing to measure, no division by zero.
    measured.setStartFrame(4);
    double rate = -1.0;
    vyrTest::ConsoleOutput::of([&] { rate = measured.getVideoFunction(); });
    EXPECT_EQ(rate, 0.0);
}

TEST(WorkerFrameInput, ReadsAFrameWithItsStampLine)
{
    const std::string recording = tempFolder("stamped");
    writeFrame(recording, frameName(42), QDateTime(QDate(2013, 3, 5), QTime(14, 15, 30, 123)));
    writeFrame(recording, "other00000043", origin);
    writeFrame(recording, frameName(44), origin);
    QFile::remove(QString::fromStdString(recording + frameName(44) + "/raw/depth.raw"));

    Thread worker(nullptr);
    worker.setCameraIndex(0);
    worker.setVideoPath(recording);
    vyrTest::ConsoleOutput::of([&] { worker.loadVideo(recording); });

    struct Case
    {
        int index;
        bool read;
        const char* printed;
    };
    // Sorted: "other..." comes first.
    const Case cases[] = {
        {0, false, ""}, // not a "view" folder: nothing read, nothing said
        {1, true, "[ Camera:  0  Frame:  42  Timestamp:  \"05/03/2013 14:15:30 123\" ]"},
        {2, false, "could not open depth image file "},
        {3, false, ""}, // past the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        vyrDataImage depth;
        vyrDataImage colour;
        CSynchronizer stamp;
        int index = c.index;
        bool read = false;
        const auto printed =
            vyrTest::ConsoleOutput::of([&] { read = worker.getImages(index, depth, colour, stamp); });
        EXPECT_EQ(read, c.read);
        EXPECT_NE(printed.err.find(c.printed), std::string::npos) << printed.err;
        if (c.read) {
            EXPECT_EQ(stamp.getFrameNumber(), 42u);
            EXPECT_EQ(stamp.getDateTime(), QDateTime(QDate(2013, 3, 5), QTime(14, 15, 30, 123)));
            ASSERT_EQ(depth.getImage().type(), CV_16UC1);
            EXPECT_EQ(depth.getImage().at<uint16_t>(1, 2), 1000);
        }
    }
}

TEST(WorkerFrameInput, GreyRendering)
{
    cv::Mat depth = (cv::Mat_<uint16_t>(1, 5) << 0, 1, 1000, 10000, 20000);
    cv::Mat grey(1, 5, CV_8UC1, cv::Scalar(7));
    Thread::convertGray(depth, grey);
    // Beyond 10 m stays black rather than wrapping round to bright grey.
    EXPECT_EQ(cv::countNonZero(grey != (cv::Mat_<uint8_t>(1, 5) << 0, 255, 230, 0, 0)), 0);

    // A depth image larger than the grey matrix the caller made.
    cv::Mat large(600, 800, CV_16UC1, cv::Scalar(1000));
    cv::Mat small(480, 640, CV_8UC1);
    Thread::convertGray(large, small);
    EXPECT_EQ(small.size(), large.size());
}

TEST(WorkerSynchronisation, FindsTheFrameTakenWithTheReferenceFrame)
{
    // The reference camera runs at 10 frames a second.
    std::vector<qint64> reference;
    for (int i = 0; i < 12; ++i)
        reference.push_back(i * 100);
    const std::string referenceRecording = writeRecording("reference", reference);

    struct Case
    {
        const char* name;
        std::vector<qint64> camera0;
        double delta;
        int referenceFrame;
        int expected;
    };
    const std::vector<qint64> gap = {0, 50, 100, 150, 1500, 1600, 1700, 1800, 1900, 2000};
    const Case cases[] = {
        {"same rate, stamps agree", reference, 1.0, 7, 7},
        {"half rate, 2.5 rounds up", {0, 200, 400, 600, 800, 1000, 1200}, 0.5, 5, 3},
        {"half rate, 1.5 rounds up", {0, 200, 400, 600, 800, 1000, 1200}, 0.5, 3, 2},
        // Frame 5 is 700 ms late: one step back to 100 ms early, then
        // forward again to the first frame not earlier.
        {"late estimate", {0, 100, 200, 300, 400, 1200, 1300, 1400}, 1.0, 5, 5},
        // 200 ms early is within the window; its successor, 900 ms late,
        // is the first frame not earlier.
        {"early estimate", {0, 50, 100, 150, 200, 1300, 1400}, 1.0, 4, 5},
        // No frame within 600 ms of 800 ms on either side (150 and 1500):
        // the later one, whichever side the estimate starts on.
        {"gap, approached from before", gap, 0.25, 8, 4},
        {"gap, approached from after", gap, 1.0, 8, 4},
        // Camera 0 started 2 s after the reference: its first frame.
        {"camera 0 starts late", {2000, 2100, 2200, 2300, 2400, 2500}, 1.0, 2, 0},
        // Camera 0 ends before the reference frame: exhausted (the list's
        // size), wherever the estimate points.
        {"camera 0 exhausted", {0, 100, 200, 300, 400, 500}, 0.4, 11, 6},
        {"estimate past the list", {0, 100, 200, 300, 400, 500}, 2.0, 9, 6},
        // Camera 0 at half the rate with its folders numbered in steps of
        // 2: the numbers give it the reference's rate (delta 1), while its
        // list holds half as many frames. The stamps pair it all the same,
        // within one of its frames.
        {"half rate numbered by 2, estimate past the list", {0, 200, 400, 600, 800, 1000}, 1.0, 9, 5},
        {"half rate numbered by 2, estimate too late", {0, 200, 400, 600, 800, 1000}, 1.0, 7, 4},
        {"half rate numbered by 2, estimate far too late", {0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000},
         1.0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Worker worker(writeRecording("camera0", c.camera0), referenceRecording);
        EXPECT_EQ(worker.corresponding(c.delta, c.referenceFrame), c.expected);
    }
}

namespace {

const char* const contextHead = R"(<?xml version="1.0"?>
<opencv_storage>
<intrinsicMatrix type_id="opencv-matrix">
  <rows>4</rows>
  <cols>4</cols>
  <dt>d</dt>
  <data>)";

// Two zones of 4 and 3 vertices around a cupboard, in camera millimetres.
const char* const contextTail = R"(</data></intrinsicMatrix>
<contextList>
  <_><semantic>zone</semantic><name>floor</name>
    <points><_><x>0</x><y>0</y><z>2000</z></_><_><x>1000</x><y>0</y><z>2000</z></_>
      <_><x>1000</x><y>500</y><z>2000</z></_><_><x>0</x><y>500</y><z>2000</z></_></points></_>
  <_><semantic>object</semantic><name>cupboard</name>
    <points><_><x>0</x><y>-900</y><z>3000</z></_></points></_>
  <_><semantic>zone</semantic><name>door</name>
    <points><_><x>-1000</x><y>0</y><z>4000</z></_><_><x>-500</x><y>0</y><z>4000</z></_>
      <_><x>-500</x><y>x</y><z>4000</z></_></points></_>
</contextList>
</opencv_storage>
)";

} // namespace

TEST(WorkerContext, FoldersOfEachCamera)
{
    struct Case
    {
        int camera;
        const char* file;
    };
    for (const Case& c : {Case{0, "/data/run/initVideo1/vyr_context.xml"},
                          Case{1, "/data/run/initVideo2/vyr_context.xml"}}) {
        Thread worker(nullptr);
        worker.setCameraIndex(c.camera);
        worker.setContextPath("/data/run/");
        worker.setXmlFile();
        EXPECT_EQ(worker.getContextFile(), c.file);
    }
    Thread unset(nullptr);
    const auto printed = vyrTest::ConsoleOutput::of([&] { unset.setContextPath("/data/run/"); });
    EXPECT_NE(printed.err.find("Error: cannot find xml file for the current thread"), std::string::npos);
    EXPECT_EQ(unset.getContextFolder(), "");
}

TEST(WorkerContext, ReadsTheZonesAndProjectsThemWithTheFileIntrinsics)
{
    struct Case
    {
        const char* name;
        const char* data;
        bool read;
    };
    const Case cases[] = {
        {"as the storage writer puts it", "\n    500. 0. 320. 0. 0. 500. 240. 0. 0. 0. 1. 0. 0. 0. 0. 1.", true},
        {"starting with a number", "500 0 320 0 0 500 240 0 0 0 1 0 0 0 0 1", true},
        {"15 numbers", "\n    500. 0. 320. 0. 0. 500. 240. 0. 0. 0. 1. 0. 0. 0. 0.", false},
        {"17 numbers", "\n    500. 0. 320. 0. 0. 500. 240. 0. 0. 0. 1. 0. 0. 0. 0. 1. 1.", false},
        {"no file", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string root = tempFolder("context");
        QDir().mkpath(QString::fromStdString(root + "initVideo1"));
        if (c.data)
            std::ofstream(root + "initVideo1/vyr_context.xml") << contextHead << c.data << contextTail;
        Thread worker(nullptr);
        worker.setCameraIndex(0);
        worker.setContextPath(root);
        worker.setXmlFile();

        cv::Mat colour(480, 640, CV_8UC3, cv::Scalar::all(0));
        cv::Mat depth;
        std::vector<std::vector<cv::Point2d>> zones;
        std::vector<cv::Point2d> points;
        bool read = false;
        const auto printed = vyrTest::ConsoleOutput::of([&] {
            read = worker.getGroundZones(colour, depth, zones);
            worker.getGroundPoints(zones, points, colour);
        });
        EXPECT_EQ(read, c.read);
        if (!c.read) {
            EXPECT_NE(printed.err.find("Error loading xml file."), std::string::npos);
            EXPECT_TRUE(zones.empty());
            EXPECT_TRUE(points.empty());
            continue;
        }
        // The floor zone's four vertices, then the door's three (a
        // coordinate that is not a number reads as 0); the cupboard, not
        // on the ground, is left out.
        const std::vector<cv::Point2d> expected = {{320, 240}, {570, 240}, {570, 365}, {320, 365},
                                                   {195, 240}, {257.5, 240}, {257.5, 240}};
        ASSERT_EQ(zones.size(), 2u);
        EXPECT_EQ(zones[0].size(), 4u);
        ASSERT_EQ(points.size(), expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, expected[i].x, 1e-6) << i;
            EXPECT_NEAR(points[i].y, expected[i].y, 1e-6) << i;
        }
        EXPECT_NE(printed.err.find("2  zones from Zone-tool"), std::string::npos) << printed.err;
    }
}

TEST(WorkerContext, DrawsEachZoneClosedInRed)
{
    Thread worker(nullptr);
    cv::Mat image(100, 100, CV_8UC3, cv::Scalar::all(0));
    worker.showGroundPoints({{{10, 10}, {80, 10}, {10, 80}}}, image);
    const cv::Vec3b red(0, 0, 255);
    EXPECT_EQ(image.at<cv::Vec3b>(10, 45), red);  // first edge
    EXPECT_EQ(image.at<cv::Vec3b>(45, 45), red);  // second edge
    EXPECT_EQ(image.at<cv::Vec3b>(45, 10), red);  // closing edge
    EXPECT_EQ(image.at<cv::Vec3b>(30, 30), cv::Vec3b(0, 0, 0));

    cv::Mat none;
    worker.showGroundPoints({{{10, 10}, {80, 10}}}, none); // no colour image: nothing drawn
    EXPECT_TRUE(none.empty());
}

TEST(WorkerContext, DrawsTheCoordinateSystemAids)
{
    Thread worker(nullptr);
    std::vector<cv::Point2d> square = {{60, 60}, {90, 60}, {90, 90}, {60, 90}};
    const cv::Vec3b green(0, 255, 0), red(0, 0, 255), blue(255, 0, 0);

    cv::Mat reference(120, 240, CV_8UC3, cv::Scalar::all(0));
    worker.drawReferenceCoordinateSystem(reference, square);
    EXPECT_EQ(reference.at<cv::Vec3b>(60, 75), green);
    EXPECT_EQ(reference.at<cv::Vec3b>(0, 25), red);  // x axis along the top row
    EXPECT_EQ(reference.at<cv::Vec3b>(25, 0), blue); // y axis down the left column

    // Shifted into the right half by the offset; the axes through an
    // identity homography.
    cv::Mat shifted(120, 240, CV_8UC3, cv::Scalar::all(0));
    cv::Point2d offset(120, 0);
    cv::Mat identity = cv::Mat::eye(3, 3, CV_64F);
    worker.drawTransformedCoordinateSystem(shifted, square, offset, identity);
    EXPECT_EQ(shifted.at<cv::Vec3b>(60, 195), green);
    EXPECT_EQ(shifted.at<cv::Vec3b>(60, 75), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(shifted.at<cv::Vec3b>(0, 145), red);
    EXPECT_EQ(shifted.at<cv::Vec3b>(25, 120), blue);

    // Fewer than four points: nothing drawn.
    cv::Mat untouched(120, 240, CV_8UC3, cv::Scalar::all(0));
    std::vector<cv::Point2d> three(square.begin(), square.begin() + 3);
    worker.drawReferenceCoordinateSystem(untouched, three);
    EXPECT_EQ(cv::countNonZero(untouched.reshape(1)), 0);
}
