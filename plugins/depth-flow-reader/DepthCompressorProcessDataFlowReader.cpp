/*
 * Replays a recorded depth and colour stream as a data flow of two images with a time stamp. The
 * constructors hand the folder, the file stems and the reading window to the recorder object, and
 * the first read passes folder and window on again. Both getDataFlow() forms go through
 * readFrame(), which moves the recorder forward, skips frames that cannot be decoded and blanks
 * the output when there is nothing to show. The list form also reuses matrices from small pools
 * and turns the recorder's current key into the stamp.
 */
#include "DepthCompressorProcessDataFlowReader.h"

#include "depth_io_recorder.h"
#include "mroAbstractProcessFactory.h"
#include "vyrLog.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>

namespace {

// The stems are part of the recorded file names: reportEmptyWindow() looks for names ending in
// "-depth.rle", so recorder and search must use the same constant.
const char* const DepthStem = "depth";
const char* const ColourStem = "bgrimage";
const float MaxFramesPerSecond = 8.0f;

} // namespace

mroAbstractProcess* createDepthCompressorProcessDataFlowReader()
{
    return new DepthCompressorProcessDataFlowReader;
}

namespace {

// Colour from red-green-blue to blue-green-red.
void colourOutput(const unsigned char* rgb, cv::Mat& colour)
{
    for (int row = 0; row < colour.rows; ++row) {
        unsigned char* out = colour.ptr<unsigned char>(row);
        // The input rows are packed without gaps: with 320 columns, row 2 starts at byte 2 * 320 *
        // 3 = 1920. The output goes through ptr() because a cv::Mat may have padded rows. The cast
        // comes first so that the product is computed in size_t.
        const unsigned char* in = rgb + static_cast<size_t>(row) * colour.cols * 3;
        for (int col = 0; col < colour.cols; ++col) {
            out[3 * col] = in[3 * col + 2];
            out[3 * col + 1] = in[3 * col + 1];
            out[3 * col + 2] = in[3 * col];
        }
    }
}

} // namespace

// The path for a depth matrix the decoder could not write into directly: converts metres to 16-bit
// millimetres one value at a time, then reorders the colour. Both matrices must already have the
// recording's size, as their rows and columns drive the loops.
void __output(const float* metres, cv::Mat& depth, const unsigned char* rgb, cv::Mat& colour)
{
    for (int row = 0; row < depth.rows; ++row) {
        unsigned short* out = depth.ptr<unsigned short>(row);
        const float* in = metres + static_cast<size_t>(row) * depth.cols;
        for (int col = 0; col < depth.cols; ++col)
            out[col] = depthMillimetres(in[col]);
    }
    colourOutput(rgb, colour);
}

QDateTime dateTimeOfFrameKey(const QString& key)
{
    // A key has six digits after the point: three for milliseconds, then 000 or 001. For
    // "2013-06-01T10-05-07.042000" the first group is "2013-06-01T10-05-07.042", which is the part
    // the date format can parse.
    static const QRegularExpression keyForm(QStringLiteral("^(.*\\.[0-9]{3})(000|001)$"));
    const QRegularExpressionMatch match = keyForm.match(key);
    if (!match.hasMatch()) {
        qDebug() << "String does not match the RegExp:" << key << "\n";
        return QDateTime::fromString(key, QStringLiteral("yyyy-MM-ddThh-mm-ss.zzz"));
    }
    const QDateTime wallClock = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-ddThh-mm-ss.zzz"));
    // The key tells which pass of a repeated hour the frame belongs to.
    double seconds = 0.0;
    // The instant comes in seconds and is rounded, not cut, to milliseconds, so 12.042 gives 12042
    // even if the double lies slightly below. If no instant can be found, the plain wall clock
    // time is returned, which cannot tell the two passes of a repeated hour apart.
    if (wallClock.isValid() && depth_io_KeyInstant(key.toStdString(), seconds))
        return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0));
    return wallClock;
}

DepthCompressorProcessDataFlowReader::DepthCompressorProcessDataFlowReader()
    : vyrAbstractProcessDataFlowReader(new DepthCompressorProcessDataFlowReaderPrivate)
{
    // The default window runs from 1 June 2013 to 31 December 2015, both at midnight. These fields
    // must be set before setUpRecorder(), which passes them to the recorder.
    readRGB = true;
    wantedStartYear = 2013;
    wantedStartMonth = 6;
    wantedStartDay = 1;
    wantedStartHour = 0;
    wantedStartMinute = 0;
    wantedStartSecond = 0;
    wantedStartMillisecond = 0;
    wantedStopYear = 2015;
    wantedStopMonth = 12;
    wantedStopDay = 31;
    wantedStopHour = 0;
    wantedStopMinute = 0;
    wantedStopSecond = 0;
    wantedStopMillisecond = 0;
    setUpRecorder();
}

DepthCompressorProcessDataFlowReader::DepthCompressorProcessDataFlowReader(
    const DepthCompressorProcessDataFlowReader& other)
    : vyrAbstractProcessDataFlowReader(new DepthCompressorProcessDataFlowReaderPrivate(
                                           *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                                       other.parent())
{
    // Brings over the window and the folder, which setUpRecorder() then reads, so the order
    // matters. The copy gets a recorder of its own and does not take over the other's reading
    // position.
    copySettings(other);
    setUpRecorder();
}

DepthCompressorProcessDataFlowReader::~DepthCompressorProcessDataFlowReader() = default;

DepthCompressorProcessDataFlowReader& DepthCompressorProcessDataFlowReader::operator=(
    const DepthCompressorProcessDataFlowReader& other)
{
    copy(other);
    return *this;
}

void DepthCompressorProcessDataFlowReader::copy(const mroAbstractObject& other)
{
    if (&other == this)
        return;
    mroAbstractProcess::copy(other);
    // The reader's own settings are taken only from another reader; other objects give just what
    // the base class copies. The identifier check below merely logs a mismatch and undoes nothing.
    if (const auto* reader = qobject_cast<const DepthCompressorProcessDataFlowReader*>(&other)) {
        copySettings(*reader);
        d_func()->synchronizer = reader->getSynchronizer();
        d_func()->specificParameters = reader->getSpecificParameters();
    }
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
}

void DepthCompressorProcessDataFlowReader::copySettings(const DepthCompressorProcessDataFlowReader& other)
{
    readRGB = other.readRGB;
    wantedStartYear = other.wantedStartYear;
    wantedStartMonth = other.wantedStartMonth;
    wantedStartDay = other.wantedStartDay;
    wantedStartHour = other.wantedStartHour;
    wantedStartMinute = other.wantedStartMinute;
    wantedStartSecond = other.wantedStartSecond;
    wantedStartMillisecond = other.wantedStartMillisecond;
    wantedStopYear = other.wantedStopYear;
    wantedStopMonth = other.wantedStopMonth;
    wantedStopDay = other.wantedStopDay;
    wantedStopHour = other.wantedStopHour;
    wantedStopMinute = other.wantedStopMinute;
    wantedStopSecond = other.wantedStopSecond;
    wantedStopMillisecond = other.wantedStopMillisecond;
    // The folder lives in the private object, not in a member of this class, so it is read there
    // and stored through the setter.
    setDir(static_cast<const vyrAbstractProcessDataFlowReaderPrivate*>(other.d_ptr)->dir);
}

bool DepthCompressorProcessDataFlowReader::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("DepthCompressorProcessDataFlowReader"), createDepthCompressorProcessDataFlowReader,
        QStringLiteral("vyrAbstractProcessDataFlowReader"));
}

QString DepthCompressorProcessDataFlowReader::identifier() const
{
    return QStringLiteral("DepthCompressorProcessDataFlowReader");
}

void DepthCompressorProcessDataFlowReader::setUpRecorder()
{
    Qow_RGBD_CameraCompression3_parameters parameters;
    parameters.SetReadMode(wantedStartYear, wantedStartMonth, wantedStartDay, wantedStartHour, wantedStartMinute,
                           wantedStartSecond, wantedStartMillisecond, wantedStopYear, wantedStopMonth,
                           wantedStopDay, wantedStopHour, wantedStopMinute, wantedStopSecond,
                           wantedStopMillisecond);
    parameters.SetDirectory(getDir().toLocal8Bit().constData());
    parameters.SetDepthStem(DepthStem);
    parameters.SetBGRStem(ColourStem);
    parameters.SetMaxFPS(MaxFramesPerSecond);
    compression.Construct(parameters);
}

// Passes on the folder and window as they stand at the first read, because they may have been set
// after construction, when the recorder was built with the defaults. It changes the parameters in
// place and leaves the stems and the frame rate as setUpRecorder() set them.
void DepthCompressorProcessDataFlowReader::setUpReading()
{
    compression.parameters.SetDirectory(getDir().toLocal8Bit().constData());
    compression.parameters.SetReadMode(wantedStartYear, wantedStartMonth, wantedStartDay, wantedStartHour,
                                       wantedStartMinute, wantedStartSecond, wantedStartMillisecond,
                                       wantedStopYear, wantedStopMonth, wantedStopDay, wantedStopHour,
                                       wantedStopMinute, wantedStopSecond, wantedStopMillisecond);
    readerSetUp = true;
}

// Delivers the next frame and says how it went. Frame means both matrices are filled; BeforeStart
// means a frame ahead of the window was passed over, and the matrices are black; NoFrame means the
// end of the recording or a stall, also with black matrices. Undecodable frames do not reach the
// caller: the loop goes on to the next one.
DepthCompressorProcessDataFlowReader::Outcome DepthCompressorProcessDataFlowReader::readFrame(
    cv::Mat& depth, cv::Mat& colour, bool traceFailures)
{
    if (!readerSetUp)
        setUpReading();
    for (;;) {
        // A stall lasts: later calls come straight here and return NoFrame without asking the
        // recorder again.
        if (stalled)
            break;
        // The position before the read is kept to find out below whether a failed read moved the
        // recorder at all.
        const std::string keyBefore = compression.currentTimestamp;
        const int indexBefore = compression.nextIndex;
        // The decoder writes the millimetres straight into the depth matrix
        // and leaves the X and Y maps, which nothing here reads.
        const bool direct = depth.isContinuous() && depth.rows == compression.height &&
                            depth.cols == compression.width && depth.type() == CV_16UC1;
        compression.record.coordinateMaps = false;
        compression.record.millimetres = direct ? depth.ptr<unsigned short>() : nullptr;
        const Qow_RGBD_CameraCompression3::FrameStatus status =
            compression.ReadNextFrame(readRGB, nullptr, nullptr, nullptr);
        // Both settings hold for this one read. The pointer leads into the caller's matrix, which
        // may be gone by the next call, so it must not stay in the recorder.
        compression.record.coordinateMaps = true;
        compression.record.millimetres = nullptr;
        // A status of FrameRead without both buffers is not enough: such a frame falls through to
        // the failure handling below.
        if (status == Qow_RGBD_CameraCompression3::FrameRead && compression.depthBuffer &&
            compression.colourBuffer) {
            // In the direct case the decoder has already filled the depth matrix, so only the
            // colour is left to convert.
            if (direct)
                colourOutput(compression.colourBuffer, colour);
            else
                __output(compression.depthBuffer, depth, compression.colourBuffer, colour);
            windowChecked = true;
            return Frame;
        }
        // Returns after each frame ahead of the window instead of looping to its start, so the
        // caller keeps control during a long search.
        if (status == Qow_RGBD_CameraCompression3::FrameSkippedBeforeStart) {
            depth.setTo(0);
            colour.setTo(0);
            return BeforeStart;
        }
        if (status == Qow_RGBD_CameraCompression3::NoMoreFrames) {
            // The report is only for a replay that ends without having delivered a frame. Once one
            // was read, windowChecked is set and the end is silent.
            if (!windowChecked)
                reportEmptyWindow();
            break;
        }

        // A frame that cannot be decoded is skipped: the next one is read
        // in its place, unless the recorder did not move on at all.
        if (traceFailures) {
            std::printf("error reading\n");
            std::fflush(stdout);
        }
        // Either a new key or a new index counts as progress. Without this check a read that keeps
        // failing at the same place would repeat for ever.
        const bool movedOn = compression.currentTimestamp != keyBefore || compression.nextIndex != indexBefore;
        if (!movedOn) {
            VYR_LOG(17) << "DepthCompressorProcessDataFlowReader: reading of" << getDir()
                        << "cannot go on, the replay ends.";
            stalled = true;
            break;
        }
        VYR_LOG(17) << "DepthCompressorProcessDataFlowReader: recorded frame"
                    << QString::fromStdString(compression.currentTimestamp) << "could not be read, skipped.";
    }
    depth.setTo(0);
    colour.setTo(0);
    return NoFrame;
}

// Gives a matrix of the recording's size that nobody else is using, from the pool if possible. The
// caller may write to it freely, but its old pixels are still there and must be overwritten or
// cleared.
cv::Mat DepthCompressorProcessDataFlowReader::frameMatrix(std::vector<cv::Mat>& pool, int type)
{
    // The matrices of the current frame are held by the images as well, and
    // those of earlier frames by any caller that kept them.
    const int rows = compression.height, cols = compression.width;
    for (cv::Mat& m : pool) {
        // A count of 1 means that the pool is the only holder. The test on m.u comes first because
        // an empty matrix has no buffer data to ask.
        if (m.u && m.u->refcount == 1 && m.rows == rows && m.cols == cols && m.type() == type)
            return m;
    }
    cv::Mat fresh(rows, cols, type);
    const std::size_t kept = 3; // the current frame, the previous one a display still shows, one free
    // With three matrices in the pool, a further one is handed out without being kept and is freed
    // when its last holder lets go.
    if (pool.size() < kept)
        pool.push_back(fresh);
    return fresh;
}

// Prints why a replay showed nothing: the wanted window beside the first and last stamp found in
// the folder and its subfolders. A wrong window can so be told from an empty recording.
void DepthCompressorProcessDataFlowReader::reportEmptyWindow()
{
    windowChecked = true;
    // Frame files are named after their stamp, "2013-06-01T10-05-07.042000-depth.rle".
    static const QRegularExpression frameName(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})T(\\d{2})-(\\d{2})-(\\d{2})\\.(\\d{3})\\d{3}-")
                                              + QRegularExpression::escape(QString::fromLatin1(DepthStem))
                                              + QStringLiteral("\\.rle$"));
    QString first, last;
    QDirIterator files(getDir(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QRegularExpressionMatch match = frameName.match(files.fileName());
        if (!match.hasMatch())
            continue;
        // The name in the example above gives "2013-06-01 10:05:07.042", in the same form as the
        // window's limits in the message.
        const QString stamp = match.captured(1) + QLatin1Char(' ') + match.captured(2) + QLatin1Char(':') +
                              match.captured(3) + QLatin1Char(':') + match.captured(4) + QLatin1Char('.') +
                              match.captured(5);
        // Comparing the texts gives the order in time, since every part has a fixed width and the
        // largest unit comes first. The directory search promises no order, so each file is
        // checked against both ends.
        if (first.isEmpty() || stamp < first)
            first = stamp;
        if (last.isEmpty() || stamp > last)
            last = stamp;
    }
    const auto stampText = [](int y, int mo, int d, int h, int mi, int sec, int ms) {
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, sec, ms);
    };
    const QString window =
        stampText(wantedStartYear, wantedStartMonth, wantedStartDay, wantedStartHour, wantedStartMinute,
                  wantedStartSecond, wantedStartMillisecond) +
        QStringLiteral(" to ") +
        stampText(wantedStopYear, wantedStopMonth, wantedStopDay, wantedStopHour, wantedStopMinute, wantedStopSecond,
                  wantedStopMillisecond);
    const QString recording = first.isEmpty()
                                  ? QStringLiteral("the recording in %1 holds no frame").arg(getDir())
                                  : QStringLiteral("the recording in %1 runs from %2 to %3").arg(getDir(), first, last);
    std::printf("No recorded frame in the reading window %s; %s\n", window.toLocal8Bit().constData(),
                recording.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Takes one step through the recording. The list and both images are members that the next call
// changes, so a caller that wants to keep a frame must hold its matrices, not the image objects.
QList<vyrAbstractData*>& DepthCompressorProcessDataFlowReader::getDataFlow()
{
    dataFlow.clear();
    // The images let go of the previous frame's matrices first, so that a
    // matrix nobody else holds can be written again.
    depthImage.setImage(cv::Mat());
    colourImage.setImage(cv::Mat());
    cv::Mat depth = frameMatrix(depthMatrices, CV_16UC1);
    cv::Mat colour = frameMatrix(colourMatrices, CV_8UC3);
    const Outcome outcome = readFrame(depth, colour, false);
    depthImage.setImage(depth);
    colourImage.setImage(colour);
    dataFlow.append(&depthImage);
    dataFlow.append(&colourImage);

    // The stamp of the frame just taken; none when no frame was found.
    CSynchronizer stamp;
    // A frame before the window also gets its stamp, although its images are black, so the caller
    // can follow the search for the start.
    if (outcome != NoFrame)
        stamp.setDateTime(dateTimeOfFrameKey(QString::fromStdString(compression.currentTimestamp)));
    setSynchronizer(stamp);
    return dataFlow;
}

// Moves the same recorder on by one step but returns only the depth image. The argument is
// ignored, and the synchronizer keeps its earlier stamp. Fresh matrices are used each time, so the
// result of an earlier call is not overwritten if its matrix was kept. Failed reads are also
// traced on the console here.
vyrDataImage* DepthCompressorProcessDataFlowReader::getDataFlow(const int&)
{
    cv::Mat depth(compression.height, compression.width, CV_16UC1);
    cv::Mat colour(compression.height, compression.width, CV_8UC3);
    readFrame(depth, colour, true);
    singleImage.setImage(depth);
    return &singleImage;
}

bool DepthCompressorProcessDataFlowReader::HasReachedWantedStartTime()
{
    return compression.REACHED_WANTED_START_TIME;
}

bool DepthCompressorProcessDataFlowReader::HasReachedWantedStopTime()
{
    // A stalled recorder will not reach the end of the window, so a stall counts as the stop;
    // otherwise a caller waiting for the stop time would not finish.
    return compression.reachedWantedStopTime || stalled;
}
