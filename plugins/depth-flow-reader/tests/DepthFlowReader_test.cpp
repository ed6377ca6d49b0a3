// Recordings made by the writer plug-in and replayed by the reader plug-in,
// both loaded from the plug-in folder and created by their type names.
#include "depth_io_tools.h"
#include "mroPlugin.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrDataImage.h"

#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString WriterType = QStringLiteral("DepthCompressorProcessDataFlowWriter");
const QString ReaderType = QStringLiteral("DepthCompressorProcessDataFlowReader");

// A new process of the type, the plug-ins of the plug-in folder loaded first.
template <typename Family>
std::unique_ptr<Family> create(const QString& type)
{
    // Null when the plug-in folder cannot be loaded, so callers check the result before using it.
    return vyrTest::loadPluginFolder() ? vyrTest::createProcess<Family>(type) : nullptr;
}

// Depth in millimetres: a slope across the picture that moves with k, and a
// corner without measurement.
cv::Mat depthOf(int k)
{
    cv::Mat depth(480, 640, CV_16UC1);
    // Row 100, column 200 of frame 2 holds 800 + 800 + 25 + 40 = 1665 mm. The largest value used
    // here, in the last corner of frame 11, is 3695 mm, far below the 16-bit limit.
    for (int row = 0; row < 480; ++row)
        for (int col = 0; col < 640; ++col)
            depth.at<unsigned short>(row, col) = static_cast<unsigned short>(800 + 4 * col + row / 4 + 20 * k);
    // Columns 0 to 63 and rows 0 to 47, so the pixel (10, 10) that the tests look at lies inside
    // the corner.
    depth(cv::Rect(0, 0, 64, 48)).setTo(0);
    return depth;
}

// Colour in blue-green-red order: two flat halves whose channels all differ.
cv::Scalar leftColour(int k) { return cv::Scalar(200, 100, 30 + k); }
// Red falls with k here and rises in the left half. Frames 0, 4 and 8 thus differ by 4 in red,
// more than the 2 that expectColourNear() allows, so a picture of the wrong frame is noticed.
cv::Scalar rightColour(int k) { return cv::Scalar(40, 160, 220 - k); }

cv::Mat colourOf(int k)
{
    cv::Mat colour(480, 640, CV_8UC3, leftColour(k));
    colour(cv::Rect(320, 0, 320, 480)).setTo(rightColour(k));
    return colour;
}

// The fixed day is also the name of the day folder, 2014-03-10, in which the tests look for
// recorded files.
QDateTime at(int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(2014, 3, 10), QTime(hour, minute, second, ms));
}

QSharedPointer<vyrAbstractData> imageOf(const cv::Mat& pixels)
{
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    image->setImage(pixels);
    return image;
}

// Records frame k of `times` with the writer plug-in into `folder`.
void record(const QString& folder, const std::vector<QDateTime>& times, bool colour = true)
{
    std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer = create<vyrAbstractProcessDataFlowWriter>(WriterType);
    // A fatal assertion leaves only this function; the calling test goes on, and its own checks
    // may then fail as well.
    ASSERT_NE(writer, nullptr);
    writer->recordRGB = colour;
    // The recording goes into the folder that holds this path: day folders appear directly in it,
    // and the readers are given that folder, not the file name.
    writer->setFilePath(QFile(folder + "/recording"));
    for (size_t k = 0; k < times.size(); ++k) {
        CSynchronizer stamp;
        // The date and time become the frame's key in the file names, for example
        // 2014-03-10T10-20-10.200000, and later the stamp that the reader gives back.
        stamp.setDateTime(times[k]);
        stamp.setFrameNumber(static_cast<unsigned int>(k + 1));
        writer->setSynchronizer(stamp);
        writer->setDataFlow({imageOf(depthOf(int(k))), imageOf(colourOf(int(k)))});
        // This must also succeed for a frame that the writer leaves out, as happens with the 30
        // frames-per-second stream below.
        ASSERT_TRUE(writer->writeDataFlow()) << k;
    }
}

// Sets all seven fields of both stamps, because a field left out would keep its default, such as
// the stop year 2015. Returns null when the process cannot be created.
std::unique_ptr<vyrAbstractProcessDataFlowReader> readerOf(const QString& folder, const QDateTime& start,
                                                           const QDateTime& stop)
{
    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader = create<vyrAbstractProcessDataFlowReader>(ReaderType);
    if (!reader)
        return nullptr;
    reader->setDir(folder);
    reader->wantedStartYear = start.date().year();
    reader->wantedStartMonth = start.date().month();
    reader->wantedStartDay = start.date().day();
    reader->wantedStartHour = start.time().hour();
    reader->wantedStartMinute = start.time().minute();
    reader->wantedStartSecond = start.time().second();
    reader->wantedStartMillisecond = start.time().msec();
    reader->wantedStopYear = stop.date().year();
    reader->wantedStopMonth = stop.date().month();
    reader->wantedStopDay = stop.date().day();
    reader->wantedStopHour = stop.time().hour();
    reader->wantedStopMinute = stop.time().minute();
    reader->wantedStopSecond = stop.time().second();
    reader->wantedStopMillisecond = stop.time().msec();
    return reader;
}

const cv::Mat& matOf(vyrAbstractData* data)
{
    // The cast to a reference throws std::bad_cast when the data is of another type, where a
    // pointer cast would give null.
    return dynamic_cast<vyrDataImage&>(*data).getImage();
}

// Largest difference of the decoded depth from the recorded one beyond what
// the codec tolerates at that depth: its error threshold, the half
// centimetre of its code steps and the millimetre lost truncating; 0 when
// every pixel is within.
double depthExcess(const cv::Mat& read, const cv::Mat& written)
{
    double worst = 0.0;
    for (int row = 0; row < 480; ++row) {
        for (int col = 0; col < 640; ++col) {
            const double expected = written.at<unsigned short>(row, col);
            // The threshold function takes and gives metres, hence the factor of 1000 both ways. A
            // threshold of 0.01 m, for instance, would allow 10 + 5 + 1 + 0.5 = 16.5 mm, the last
            // half millimetre being extra margin.
            const double tolerance = 1000.0 * GetCompressionErrorThreshold(float(expected / 1000.0)) + 5.0 + 1.0 + 0.5;
            // A pixel within its tolerance gives a negative number, which leaves the result at its
            // starting 0. Callers can therefore compare with exactly 0.0: an error of 10 mm
            // against 16.5 mm counts as -6.5.
            worst = std::max(worst, std::fabs(read.at<unsigned short>(row, col) - expected) - tolerance);
        }
    }
    return worst;
}

// The mean colour of the inside of a flat half, in the matrix's own order.
cv::Scalar meanOf(const cv::Mat& colour, bool right)
{
    // Takes columns 40 to 279 on the left or 360 to 599 on the right, and rows 40 to 439. The 40
    // pixels left out on each side of the border at column 320 keep the blur of lossy compression
    // out of the mean.
    return cv::mean(colour(cv::Rect(right ? 360 : 40, 40, 240, 400)));
}

void expectColourNear(const cv::Scalar& actual, const cv::Scalar& expected, const char* what)
{
    // A cv::Scalar has four values but the pictures have three channels, so the fourth is not
    // compared.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(actual[c], expected[c], 2.0) << what << " channel " << c;
}

bool isBlack(const cv::Mat& image)
{
    // cv::countNonZero() accepts a single channel only. reshape(1) views a 480 x 640 colour matrix
    // as 480 x 1920 single values without copying, and leaves a depth matrix as it is.
    return cv::countNonZero(image.reshape(1)) == 0;
}

// A Qt message handler is a plain function pointer and cannot carry data, so the lines it receives
// are kept here. Clear the list before installing the handler.
QStringList debugLines;
void keepDebugLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    debugLines << text;
}

} // namespace

TEST(DepthFlowReaderPlugin, ProvidesItsTypeInTheReaderFamilyWithItsDefaults)
{
    testing::internal::CaptureStdout();
    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader = create<vyrAbstractProcessDataFlowReader>(ReaderType);
    // Fetched before the first assertion, because a failing assertion leaves the test and would
    // otherwise leave the output captured.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(printed, std::string());
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(ReaderType),
              QStringLiteral("vyrAbstractProcessDataFlowReader"));
    EXPECT_EQ(reader->identifier(), ReaderType);
    EXPECT_TRUE(reader->readRGB);
    const std::vector<int> start{reader->wantedStartYear,   reader->wantedStartMonth,  reader->wantedStartDay,
                                 reader->wantedStartHour,   reader->wantedStartMinute, reader->wantedStartSecond,
                                 reader->wantedStartMillisecond};
    const std::vector<int> stop{reader->wantedStopYear,   reader->wantedStopMonth,  reader->wantedStopDay,
                                reader->wantedStopHour,   reader->wantedStopMinute, reader->wantedStopSecond,
                                reader->wantedStopMillisecond};
    EXPECT_EQ(start, std::vector<int>({2013, 6, 1, 0, 0, 0, 0}));
    // The stop is midnight at the beginning of 31 December 2015, so frames recorded later that day
    // lie outside the default window.
    EXPECT_EQ(stop, std::vector<int>({2015, 12, 31, 0, 0, 0, 0}));
}

TEST(DepthFlowRoundTrip, WrittenFramesComeBackInOrderWithTheirStampsDepthAndColour)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 30 frames-per-second stream across a minute boundary: frames 0, 4
    // and 8 are written.
    std::vector<QDateTime> times;
    // Frame 3 falls at 10:05:59.999 and frame 4 at 10:06:00.032, so the replay has to go on from
    // one minute's folder to the next between the first and the second written frame.
    for (int k = 0; k < 12; ++k)
        times.push_back(at(10, 5, 59, 900).addMSecs(33 * k));
    record(dir.path(), times);

    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader =
        readerOf(dir.path(), at(10, 5, 0, 0), at(10, 10, 0, 0));
    ASSERT_NE(reader, nullptr);
    const QList<vyrAbstractData*>* firstList = nullptr;
    std::vector<vyrAbstractData*> firstImages;
    cv::Mat keptDepth, keptDepthCopy; // the previous frame's matrix, held as a display holds it
    for (int k : {0, 4, 8}) {
        SCOPED_TRACE(k);
        QList<vyrAbstractData*>& list = reader->getDataFlow();
        ASSERT_FALSE(reader->HasReachedWantedStopTime());
        ASSERT_TRUE(reader->HasReachedWantedStartTime());
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(reader->getSynchronizer().getDateTime(), times[size_t(k)]);

        const cv::Mat& depth = matOf(list.first());
        const cv::Mat& colour = matOf(list.last());
        ASSERT_EQ(depth.type(), CV_16UC1);
        ASSERT_EQ(colour.type(), CV_8UC3);
        ASSERT_EQ(depth.size(), cv::Size(640, 480));
        EXPECT_EQ(depthExcess(depth, depthOf(k)), 0.0);
        // depthExcess() would let a depth of a few millimetres pass here; a pixel without
        // measurement has to stay exactly 0.
        EXPECT_EQ(depth.at<unsigned short>(10, 10), 0);
        expectColourNear(meanOf(colour, false), leftColour(k), "left");
        expectColourNear(meanOf(colour, true), rightColour(k), "right");

        // One list and two images, refilled every call; a matrix that the
        // caller still holds is never written again.
        if (!firstList) {
            firstList = &list;
            firstImages = {list.first(), list.last()};
        }
        EXPECT_EQ(&list, firstList);
        EXPECT_EQ(list.first(), firstImages[0]);
        EXPECT_EQ(list.last(), firstImages[1]);
        if (!keptDepth.empty()) {
            // The kept matrix shares the pixels of the previous frame, so a different address
            // shows that the reader took another matrix, and the comparison with the clone shows
            // that the old one was left alone.
            EXPECT_NE(depth.data, keptDepth.data);
            EXPECT_EQ(cv::norm(keptDepth, keptDepthCopy, cv::NORM_INF), 0.0);
        }
        // Assigning a cv::Mat shares its pixels and raises their reference count, which is what
        // makes this matrix count as held. The clone has pixels of its own and serves as the
        // reference.
        keptDepth = depth;
        keptDepthCopy = depth.clone();
    }

    // Past the last frame: no image of the last frame comes back again.
    QList<vyrAbstractData*>& list = reader->getDataFlow();
    // The flag turns true with the call that finds no further frame, not with the one that
    // delivers the last. A caller has to test it after getDataFlow() and before using the images.
    EXPECT_TRUE(reader->HasReachedWantedStopTime());
    ASSERT_EQ(list.size(), 2);
    EXPECT_TRUE(isBlack(matOf(list.first())));
    EXPECT_TRUE(isBlack(matOf(list.last())));
    EXPECT_FALSE(reader->getSynchronizer().getDateTime().isValid());
}

TEST(DepthFlowRoundTrip, OnlyFramesFromTheStartToTheStopAsFirstSetAreReplayed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QDateTime> times;
    // Steps of 200 ms are wide enough for consecutive frames to be written, unlike the 33 ms
    // above. Frame 3 is at 10:20:10.600 and frame 6 at 10:20:11.200.
    for (int k = 0; k < 10; ++k)
        times.push_back(at(10, 20, 10, 0).addMSecs(200 * k));
    record(dir.path(), times);

    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader = readerOf(dir.path(), times[3], times[6]);
    ASSERT_NE(reader, nullptr);
    // Frames before the start come back flagged, with black images.
    for (int k = 0; k < 3; ++k) {
        // One call passes over one frame before the start, so three calls lead up to frame 3.
        QList<vyrAbstractData*>& list = reader->getDataFlow();
        EXPECT_FALSE(reader->HasReachedWantedStartTime()) << k;
        EXPECT_FALSE(reader->HasReachedWantedStopTime()) << k;
        EXPECT_TRUE(isBlack(matOf(list.first()))) << k;
        EXPECT_TRUE(isBlack(matOf(list.last()))) << k;
        // Taken over, the new seconds would give a window from 10:20:11.600 to 10:20:10.200, which
        // holds no frame. The loop below would then fail.
        if (k == 0) {
            // Too late: the window is taken on the first call.
            reader->wantedStopSecond = 10;
            reader->wantedStartSecond = 11;
        }
    }
    // Frames 3 and 6 carry exactly the start and stop stamps: both ends belong to the window.
    for (int k = 3; k <= 6; ++k) {
        QList<vyrAbstractData*>& list = reader->getDataFlow();
        ASSERT_TRUE(reader->HasReachedWantedStartTime()) << k;
        ASSERT_FALSE(reader->HasReachedWantedStopTime()) << k;
        EXPECT_EQ(reader->getSynchronizer().getDateTime(), times[size_t(k)]);
        EXPECT_EQ(depthExcess(matOf(list.first()), depthOf(k)), 0.0) << k;
    }
    // Frame 7, at 10:20:11.400, lies past the stop, so the replay ends although the recording goes
    // on.
    reader->getDataFlow();
    EXPECT_TRUE(reader->HasReachedWantedStopTime());
}

TEST(DepthFlowRoundTrip, AFrameThatCannotBeReadIsReportedAndSkipped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<QDateTime> times{at(10, 20, 10, 0), at(10, 20, 10, 200), at(10, 20, 10, 400)};
    record(dir.path(), times);
    // Removes one part of the depth frame only. The frame's other files remain, so the reader
    // still finds its key but cannot decode it.
    ASSERT_TRUE(QFile::remove(dir.filePath("2014-03-10/10h/20mn/2014-03-10T10-20-10.200000-depth.err")));

    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader =
        readerOf(dir.path(), at(10, 0, 0, 0), at(11, 0, 0, 0));
    ASSERT_NE(reader, nullptr);
    const auto log = vyrTest::LogCapture::warnings();
    reader->getDataFlow();
    EXPECT_EQ(reader->getSynchronizer().getDateTime(), times[0]);
    // The damage is reported when the replay comes to the frame, not in advance.
    EXPECT_TRUE(log.texts().isEmpty());

    // The broken frame is passed over: the next call gives the frame after
    // it, with its own stamp and pixels.
    QList<vyrAbstractData*>& list = reader->getDataFlow();
    EXPECT_FALSE(reader->HasReachedWantedStopTime());
    EXPECT_EQ(reader->getSynchronizer().getDateTime(), times[2]);
    EXPECT_EQ(depthExcess(matOf(list.first()), depthOf(2)), 0.0);
    expectColourNear(meanOf(matOf(list.last()), false), leftColour(2), "left");
    // One warning for one broken frame, given during the call that went on to deliver the third.
    ASSERT_EQ(log.texts().size(), 1);
    EXPECT_TRUE(log.texts()[0].contains("2014-03-10T10-20-10.200000"));
    EXPECT_TRUE(log.texts()[0].contains("skipped"));

    reader->getDataFlow();
    EXPECT_TRUE(reader->HasReachedWantedStopTime());
}

TEST(DepthFlowRoundTrip, RecordingWithoutColourGivesGreyPicturesOfTheDepthOrNoFrameWhenColourIsAskedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<QDateTime> times{at(10, 20, 10, 0), at(10, 20, 10, 200)};
    // The writer is still handed colour images; recordRGB being false keeps them out of the
    // recording.
    record(dir.path(), times, false);

    std::unique_ptr<vyrAbstractProcessDataFlowReader> grey =
        readerOf(dir.path(), at(10, 0, 0, 0), at(11, 0, 0, 0));
    ASSERT_NE(grey, nullptr);
    grey->readRGB = false;
    QList<vyrAbstractData*>& list = grey->getDataFlow();
    EXPECT_EQ(grey->getSynchronizer().getDateTime(), times[0]);
    const cv::Mat& depth = matOf(list.first());
    const cv::Mat& colour = matOf(list.last());
    std::vector<cv::Mat> channels;
    cv::split(colour, channels);
    // Comparing two matrices gives a mask that is non-zero where they differ, so a count of 0
    // means equal channels, that is, a grey picture.
    EXPECT_EQ(cv::countNonZero(channels[0] != channels[1]), 0);
    EXPECT_EQ(cv::countNonZero(channels[0] != channels[2]), 0);
    // Deeper is brighter; the deepest pixel is white, no depth is black.
    double deepest = 0.0;
    cv::Point where;
    // The position is looked up in the decoded depth, since the codec may move the maximum away
    // from where it was drawn. The check below accepts a white that is one level short.
    cv::minMaxLoc(depth, nullptr, &deepest, nullptr, &where);
    EXPECT_GE(channels[0].at<unsigned char>(where), 254);
    EXPECT_EQ(channels[0].at<unsigned char>(10, 10), 0);

    // Asking for colour that was never recorded: every frame fails, is
    // reported, and none comes back.
    std::unique_ptr<vyrAbstractProcessDataFlowReader> coloured =
        readerOf(dir.path(), at(10, 0, 0, 0), at(11, 0, 0, 0));
    ASSERT_NE(coloured, nullptr);
    const auto log = vyrTest::LogCapture::warnings();
    QList<vyrAbstractData*>& none = coloured->getDataFlow();
    EXPECT_TRUE(coloured->HasReachedWantedStopTime());
    EXPECT_TRUE(isBlack(matOf(none.first())));
    EXPECT_TRUE(isBlack(matOf(none.last())));
    EXPECT_FALSE(coloured->getSynchronizer().getDateTime().isValid());
    // Both frames fail within the single call, which runs through the recording before it returns
    // without a frame.
    EXPECT_EQ(log.texts().size(), 2);
}

TEST(DepthFlowRoundTrip, AFolderWithoutFramesInTheWindowEndsAtTheFirstCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    record(dir.path(), {at(10, 20, 10, 0)});
    // The first folder has a frame at 10:20:10, outside the window of 11:00 to 12:00; the second
    // does not exist. Both must end the same way.
    for (const QString& folder : {dir.path(), dir.filePath("missing")}) {
        std::unique_ptr<vyrAbstractProcessDataFlowReader> reader =
            readerOf(folder, at(11, 0, 0, 0), at(12, 0, 0, 0));
        ASSERT_NE(reader, nullptr);
        QList<vyrAbstractData*>& list = reader->getDataFlow();
        EXPECT_TRUE(reader->HasReachedWantedStopTime()) << folder.toStdString();
        // The start is not reached although the replay is over, so a loop that waited for the
        // start alone would not end.
        EXPECT_FALSE(reader->HasReachedWantedStartTime()) << folder.toStdString();
        ASSERT_EQ(list.size(), 2);
        EXPECT_TRUE(isBlack(matOf(list.first())));
        EXPECT_FALSE(reader->getSynchronizer().getDateTime().isValid());
    }
}

TEST(DepthFlowRoundTrip, DefaultWindowWithoutFramesIsReportedWithTheRecordingsSpan)
{
    // The default window runs from 2013-06-01 to 2015-12-31. Three frames
    // 200 ms apart recorded on each day below.
    const struct {
        const char* name;
        QDate day;
        bool reported;
    } cases[] = {
        {"recording before the window", QDate(2012, 5, 4), true},
        {"recording after the window", QDate(2016, 1, 2), true},
        {"recording inside the window", QDate(2014, 3, 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QDateTime first(c.day, QTime(10, 20, 10, 0));
        record(dir.path(), {first, first.addMSecs(200), first.addMSecs(400)});

        std::unique_ptr<vyrAbstractProcessDataFlowReader> reader =
            create<vyrAbstractProcessDataFlowReader>(ReaderType);
        ASSERT_NE(reader, nullptr);
        reader->setDir(dir.path());
        testing::internal::CaptureStdout();
        // Inside the window, three calls deliver the frames and the fourth finds the end. Outside
        // it, the calls after the first must not repeat the message.
        for (int k = 0; k < 4; ++k)
            reader->getDataFlow();
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string day = c.day.toString(Qt::ISODate).toStdString();
        const std::string message = "No recorded frame in the reading window 2013-06-01 00:00:00.000 to "
                                    "2015-12-31 00:00:00.000; the recording in " +
                                    dir.path().toStdString() + " runs from " + day + " 10:20:10.000 to " + day +
                                    " 10:20:10.400\n";
        EXPECT_EQ(out.find(message) != std::string::npos, c.reported) << out;
        // The first and last occurrence coincide when the text appears once, and also when it is
        // absent, as both searches then give npos. The check thus holds for the case without a
        // message too.
        EXPECT_EQ(out.find("No recorded frame") == out.rfind("No recorded frame"), true) << "said once";
        EXPECT_TRUE(reader->HasReachedWantedStopTime());
    }
}

TEST(DepthFlowRoundTrip, AFrameKeyWithoutTheTrailingZerosGivesNoDateTime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    record(dir.path(), {at(10, 5, 7, 42)});
    QDir minute(dir.filePath("2014-03-10/10h/05mn"));
    // The names are listed before the first is changed, so renaming does not disturb the loop. The
    // files of a frame share its key and must change together, or the frame would fall apart.
    for (const QString& name : minute.entryList(QDir::Files)) {
        QString renamed = name;
        renamed.replace(QStringLiteral(".042000-"), QStringLiteral(".042002-"));
        ASSERT_TRUE(minute.rename(name, renamed));
    }

    std::unique_ptr<vyrAbstractProcessDataFlowReader> reader =
        readerOf(dir.path(), at(10, 0, 0, 0), at(11, 0, 0, 0));
    ASSERT_NE(reader, nullptr);
    debugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepDebugLine);
    QList<vyrAbstractData*>& list = reader->getDataFlow();
    // The previous handler is put back before the checks, so that their own messages are not
    // collected.
    qInstallMessageHandler(previous);

    // The frame itself is delivered with its pixels; only its stamp is invalid. An invalid stamp
    // alone therefore does not mean that the replay has ended.
    EXPECT_TRUE(reader->HasReachedWantedStartTime());
    EXPECT_EQ(depthExcess(matOf(list.first()), depthOf(0)), 0.0);
    EXPECT_FALSE(reader->getSynchronizer().getDateTime().isValid());
    // contains() compares whole entries, so the text must match to the last character, including
    // the quotes that QDebug puts around a QString and the space before the line break.
    EXPECT_TRUE(debugLines.contains(
        QStringLiteral("String does not match the RegExp: \"2014-03-10T10-05-07.042002\" \n")))
        << debugLines.join('|').toStdString();
}

TEST(DepthFlowReaderPlugin, DescribesItselfAndReportsAFailedRegistration)
{
    // Creating a process loads the plug-in folder first, which the lookup of the plug-in below
    // relies on.
    ASSERT_NE(create<vyrAbstractProcessDataFlowReader>(ReaderType), nullptr);
    mroPlugin* plugin = vyrTest::managedPlugin(QStringLiteral("DepthCompressorProcessDataFlowReaderPlugin"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->types(), QStringList{ReaderType});
    EXPECT_TRUE(plugin->description().isEmpty());
    EXPECT_TRUE(plugin->tags().isEmpty());

    // The type is registered already: a second registration fails, is
    // logged, and the plug-in still initialises.
    const auto log = vyrTest::LogCapture::warnings();
    EXPECT_TRUE(plugin->initialize());
    EXPECT_EQ(log.texts(), QStringList{"Unable to register DepthCompressorProcessDataFlowReader type"});
    EXPECT_TRUE(plugin->uninitialize());
}
