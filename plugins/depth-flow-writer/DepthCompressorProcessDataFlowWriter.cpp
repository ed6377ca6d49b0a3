/*
 * Feeds the depth and colour images of a process chain into a compressed RGB-D recorder.
 * writeDataFlow() passes the stored settings to apply(), which takes the first and last entries of
 * the data list, sets the recorder up if that is still to be done, checks both images against its
 * frame size, converts them through _input() into its buffers and hands over the time stamp.
 * Stamp, list and file path must therefore be set beforehand. recording() uses the same recorder
 * to write out its history, so it needs an earlier set-up; writeDataXml() needs only the frame
 * number.
 */
#include "DepthCompressorProcessDataFlowWriter.h"

#include "mroAbstractProcessFactory.h"
#include "vyrDataImage.h"
#include "vyrLog.h"

#include <QFileInfo>

#include <opencv2/core.hpp>

#include <cstdio>

namespace {

const char* const DepthStem = "depth";
const char* const ColourStem = "bgrimage";
const float MaxFramesPerSecond = 8.0f;

// type() combines element type and channel count, so CV_8UC1 fails where CV_8UC3 is wanted. Rows
// need not be contiguous in memory, because _input() fetches each row by its own pointer.
bool hasGeometry(const cv::Mat& image, int type, int width, int height)
{
    return !image.empty() && image.dims == 2 && image.type() == type && image.cols == width && image.rows == height;
}

QString describe(const cv::Mat& image)
{
    return QStringLiteral("%1 x %2, type %3").arg(image.cols).arg(image.rows).arg(image.type());
}

} // namespace

mroAbstractProcess* createDepthCompressorProcessDataFlowWriter()
{
    return new DepthCompressorProcessDataFlowWriter;
}

// The output is packed without row padding: row r starts at r * cols, times 3 for colour. The
// size_t cast makes that product wide before it is multiplied. A depth of 1500 becomes 1.5, and a
// pixel stored as 10, 20, 30 comes out as 30, 20, 10.
void _input(const cv::Mat& depth, float* metres, const cv::Mat& colour, unsigned char* rgb)
{
    for (int row = 0; row < depth.rows; ++row) {
        const unsigned short* in = depth.ptr<unsigned short>(row);
        float* out = metres + static_cast<size_t>(row) * depth.cols;
        for (int col = 0; col < depth.cols; ++col)
            out[col] = static_cast<float>(in[col]) / 1000.0f;
    }
    if (colour.empty()) {
        // An empty colour matrix has no size of its own, so the depth image gives the pixel count.
        // Without the fill, the previous frame's picture would stay in the buffer.
        std::fill(rgb, rgb + static_cast<size_t>(depth.rows) * depth.cols * 3, static_cast<unsigned char>(0));
        return;
    }
    for (int row = 0; row < colour.rows; ++row) {
        const unsigned char* in = colour.ptr<unsigned char>(row);
        unsigned char* out = rgb + static_cast<size_t>(row) * colour.cols * 3;
        for (int col = 0; col < colour.cols; ++col) {
            out[3 * col] = in[3 * col + 2];
            out[3 * col + 1] = in[3 * col + 1];
            out[3 * col + 2] = in[3 * col];
        }
    }
}

DepthCompressorProcessDataFlowWriter::DepthCompressorProcessDataFlowWriter()
    : vyrAbstractProcessDataFlowWriter(new DepthCompressorProcessDataFlowWriterPrivate)
{
    recordRGB = true;
    bufferSize = 1;
    cameraType = 1;
    motionDetection = false;
}

// The base class gets a newly allocated private object copied from the other's, so the two writers
// do not share one. constructed, image and compression keep their initial values.
DepthCompressorProcessDataFlowWriter::DepthCompressorProcessDataFlowWriter(
    const DepthCompressorProcessDataFlowWriter& other)
    : vyrAbstractProcessDataFlowWriter(new DepthCompressorProcessDataFlowWriterPrivate(*other.d_func()),
                                       other.parent())
{
    recordRGB = other.recordRGB;
    bufferSize = other.bufferSize;
    cameraType = other.cameraType;
    motionDetection = other.motionDetection;
}

DepthCompressorProcessDataFlowWriter::~DepthCompressorProcessDataFlowWriter() = default;

// This performs the registration, it is not a query: the result is false when the type is
// registered already.
bool DepthCompressorProcessDataFlowWriter::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("DepthCompressorProcessDataFlowWriter"), createDepthCompressorProcessDataFlowWriter,
        QStringLiteral("vyrAbstractProcessDataFlowWriter"));
}

QString DepthCompressorProcessDataFlowWriter::identifier() const
{
    return QStringLiteral("DepthCompressorProcessDataFlowWriter");
}

bool DepthCompressorProcessDataFlowWriter::writeDataFlow()
{
    start_recording();
    const bool written = apply(bufferSize, cameraType, motionDetection);
    // apply() logs its own reason when it refuses a frame, so a refusal gives two entries. A
    // failure inside apply_with_timestamp() gets just this one from the writer.
    if (!written) {
        const CSynchronizer& stamp = getSynchronizer();
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: frame" << stamp.getFrameNumber()
                    << stamp.getDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                    << "could not be recorded, skipped.";
    }
    return written;
}

bool DepthCompressorProcessDataFlowWriter::setUpRecorder(int bufferSize, int cameraType)
{
    const QString filePath = getFilePath().fileName();
    if (filePath.isEmpty()) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: no recording file path set.";
        return false;
    }
    // Only the folder part of the path counts: /tmp/somewhere/recording gives /tmp/somewhere, and
    // a relative path is resolved against the working directory. The bytes stay in a local because
    // SetDirectory() receives a bare pointer to them.
    const QByteArray folder = QFileInfo(filePath).absolutePath().toLocal8Bit();

    Qow_RGBD_CameraCompression3_parameters parameters;
    parameters.SetWriteMode();
    parameters.SetCameraType(cameraType);
    parameters.SetSizeBuffer(bufferSize);
    std::printf("INFO - buffer_size %d, camera_type %d, PRESS to continue\n", bufferSize, cameraType);
    std::fflush(stdout);
    parameters.SetDirectory(folder.constData());
    parameters.SetDepthStem(DepthStem);
    // recordRGB is read for the stem only here, at set-up. Changing it later alters how apply()
    // treats colour images, but not the stem.
    if (recordRGB)
        parameters.SetBGRStem(ColourStem);
    parameters.SetMaxFPS(MaxFramesPerSecond);
    if (!compression.Construct(parameters)) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: the recorder could not be set up in"
                    << QString::fromLocal8Bit(folder);
    }
    constructed = true;
    return true;
}

bool DepthCompressorProcessDataFlowWriter::apply(int bufferSize, int cameraType, bool motion)
{
    const QList<QSharedPointer<vyrAbstractData> >& list = d_func()->dataFlow;
    if (list.isEmpty()) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: no image to record.";
        return false;
    }
    // A list with one entry supplies the same image as both depth and colour. That passes the
    // checks below only with recordRGB off, since a 16-bit depth image is no valid colour image.
    const vyrDataImage* depthImage = qobject_cast<const vyrDataImage*>(list.first().data());
    const vyrDataImage* colourImage = qobject_cast<const vyrDataImage*>(list.last().data());
    if (!depthImage || !colourImage) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: the first and last data must be images.";
        return false;
    }

    // Set-up comes before the size checks because the expected width and height are read from the
    // recorder. A first frame refused for its size has therefore already fixed buffer size, camera
    // type and folder. With no file path, constructed stays false and the next frame tries again.
    if (!constructed && !setUpRecorder(bufferSize, cameraType))
        return false;
    // setUpRecorder() also returns true when Construct() reports failure, so the buffers are
    // tested separately before anything is copied into them.
    if (!compression.depthBuffer || !compression.colourBuffer) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: the recorder is not set up.";
        return false;
    }

    // The recorder's buffers hold exactly one frame of its size: images of
    // another size or element type are refused rather than read past.
    const cv::Mat depth = depthImage->getImage();
    cv::Mat colour = colourImage->getImage();
    if (!hasGeometry(depth, CV_16UC1, compression.width, compression.height)) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: depth image of" << describe(depth)
                    << "refused: 16-bit single-channel" << compression.width << "x" << compression.height
                    << "expected.";
        return false;
    }
    // With recordRGB off, an unsuitable colour image does not cost the frame. One that does fit is
    // still copied into the recorder's colour buffer.
    if (!hasGeometry(colour, CV_8UC3, compression.width, compression.height)) {
        if (recordRGB) {
            VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: colour image of" << describe(colour)
                        << "refused: 8-bit three-channel" << compression.width << "x" << compression.height
                        << "expected.";
            return false;
        }
        // No colour file is written: the ring keeps a black picture.
        colour = cv::Mat();
    }
    _input(depth, compression.depthBuffer, colour, compression.colourBuffer);

    // Unlike buffer size and camera type, this setting is passed on with each frame and can change
    // during a recording.
    compression.motionDetection = motion;

    const CSynchronizer& stamp = getSynchronizer();
    // The recorder is given an index one below the stamp's number: frame 1 is passed as 0, frame
    // 42 as 41.
    const int frame = static_cast<int>(stamp.getFrameNumber() - 1u);
    return compression.apply_with_timestamp(true, frame, stamp.getYear(), stamp.getMonth(), stamp.getDay(),
                                            stamp.getHour(), stamp.getMinute(), stamp.getSecond(),
                                            stamp.getMillisecond(), 0);
}

void DepthCompressorProcessDataFlowWriter::setDataFlow(vyrAbstractData& data)
{
    image = qobject_cast<vyrDataImage*>(&data);
}

bool DepthCompressorProcessDataFlowWriter::writeData()
{
    return true;
}

void DepthCompressorProcessDataFlowWriter::start_recording()
{
}

void DepthCompressorProcessDataFlowWriter::stop_recording()
{
}

bool DepthCompressorProcessDataFlowWriter::recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                     int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1)
{
    // The buffer test covers a recorder whose set-up was tried but left it without buffers.
    if (!constructed || !compression.depthBuffer) {
        VYR_LOG(17) << "DepthCompressorProcessDataFlowWriter: nothing recorded yet, no history to write.";
        return false;
    }
    return compression.recording_from_buffer(y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, 1, 1);
}

QDomElement DepthCompressorProcessDataFlowWriter::writeDataXml()
{
    QDomDocument& document = d_func()->document;
    QDomElement data = document.createElement(QStringLiteral("Data"));
    data.setAttribute(QStringLiteral("dataType"), QStringLiteral("vyrDataImage"));
    // QDomElement is a handle to a shared node, so the entries added below also appear in the
    // document although data is appended first.
    document.appendChild(data);
    const QString frame = QString::number(getSynchronizer().getFrameNumber());
    for (const char* extension : {".jpg", ".ref", ".rle", ".err"}) {
        QDomElement entry = document.createElement(QStringLiteral("entry"));
        entry.setAttribute(QStringLiteral("fileName"),
                           QStringLiteral("based_depth-") + frame + QLatin1String(extension));
        data.appendChild(entry);
    }
    return data;
}
