/*
 * Passes simulated camera frames to the compression library as a recording. open() sets the
 * recorder up for writing into one folder, and until it succeeds writeFrame() refuses every frame.
 * Each accepted frame has its depth converted from millimetres to metres in a buffer kept between
 * calls, then goes to the recorder with the colour image and the caller's time stamp.
 */
#include "CompressedRecordingWriter.h"

#include "Qow_RGBD_CameraCompression3.h"

#include <QDir>

#include <vector>

struct CompressedRecordingWriter::Private
{
    Qow_RGBD_CameraCompression3 recorder;
    bool constructed = false;
    std::vector<float> metres;
};

bool CompressedRecordingWriter::open(const QString& folder)
{
    Qow_RGBD_CameraCompression3_parameters p;
    p.SetWriteMode();
    p.SetCameraType(1);
    p.SetSizeBuffer(1);
    const QByteArray dir = QDir(folder).absolutePath().toLocal8Bit();
    p.SetDirectory(dir.constData());
    p.SetDepthStem("depth");
    p.SetBGRStem("bgrimage");
    p.SetMaxFPS(-1.0f); // no rate limit: every frame is recorded
    d->constructed = d->recorder.Construct(p);
    return d->constructed;
}

bool CompressedRecordingWriter::writeFrame(int frame, const QDateTime& stamp, const cv::Mat& depthMm,
                                           const cv::Mat& colourBgr)
{
    // The recorder receives bare pointers without sizes, so a wrong size or pixel type has to be
    // refused here.
    if (!d->constructed || depthMm.rows != d->recorder.height || depthMm.cols != d->recorder.width
        || depthMm.type() != CV_16UC1 || colourBgr.size() != depthMm.size() || colourBgr.type() != CV_8UC3)
        return false;
    d->metres.resize(size_t(depthMm.rows) * size_t(depthMm.cols));
    size_t i = 0;
    for (int y = 0; y < depthMm.rows; ++y) {
        // Fetching each row separately copes with padded images; 1500 becomes 1.5 and 0 stays 0.
        const ushort* row = depthMm.ptr<ushort>(y);
        for (int x = 0; x < depthMm.cols; ++x)
            d->metres[i++] = float(row[x]) / 1000.0f;
    }
    // Rows must follow each other without gaps; clone() packs them.
    const cv::Mat colour = colourBgr.isContinuous() ? colourBgr : colourBgr.clone();
    const QDate day = stamp.date();
    const QTime t = stamp.time();
    return d->recorder.RecordFrameBGR(d->metres.data(), colour.data, frame, day.year(), day.month(), day.day(),
                                      t.hour(), t.minute(), t.second(), t.msec());
}

CompressedRecordingWriter::CompressedRecordingWriter() : d(std::make_unique<Private>()) {}

CompressedRecordingWriter::~CompressedRecordingWriter() = default;
