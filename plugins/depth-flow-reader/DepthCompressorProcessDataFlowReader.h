#pragma once

#include "Qow_RGBD_CameraCompression3.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrDataImage.h"

#include <QDateTime>
#include <QList>

#include <opencv2/core/mat.hpp>

#include <vector>

class DepthCompressorProcessDataFlowReaderPrivate : public vyrAbstractProcessDataFlowReaderPrivate
{
public:
    DepthCompressorProcessDataFlowReaderPrivate() = default;
    explicit DepthCompressorProcessDataFlowReaderPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessDataFlowReaderPrivate(base)
    {
    }
    ~DepthCompressorProcessDataFlowReaderPrivate() override = default;
};

// Replays a compressed RGB-D recording between a wanted start and stop stamp.
// The program sets the recording folder (setDir) and the wanted stamps before
// the first frame, then per frame calls getDataFlow(), which returns the
// depth image (16-bit millimetres) first and the colour image (8-bit
// blue-green-red) last, and sets the process's stamp to the frame's recorded
// date and time. HasReachedWantedStartTime() is false for the frames before
// the start; HasReachedWantedStopTime() becomes true when the recording holds
// no further frame up to the stop.
//
// A frame that cannot be decoded is reported and skipped: the next frame is
// read in its place. A call that yields no frame (before the start, at the
// stop) returns black images, never the previous frame's.
class DepthCompressorProcessDataFlowReader : public vyrAbstractProcessDataFlowReader
{
    Q_OBJECT
public:
    DepthCompressorProcessDataFlowReader();
    // Takes the other's settings, folder, wanted stamps, stamp and
    // parameters, with a fresh recorder and fresh images.
    DepthCompressorProcessDataFlowReader(const DepthCompressorProcessDataFlowReader& other);
    ~DepthCompressorProcessDataFlowReader() override;

    // Calls copy().
    DepthCompressorProcessDataFlowReader& operator=(const DepthCompressorProcessDataFlowReader& other);
    // Takes the toolkit's part and, from another reader, its settings,
    // folder, wanted stamps, stamp and parameters (not its reading position).
    void copy(const mroAbstractObject& other) override;

    static bool registered();

    QString identifier() const override;

    using vyrAbstractProcessDataFlowReader::getDataFlow;
    // The next frame. The list and the two images in it belong to the
    // reader and stay valid until it is destroyed; each call refills them
    // with other matrices. A matrix that a caller still holds from an
    // earlier frame is never written again; the others are reused.
    QList<vyrAbstractData*>& getDataFlow() override;
    bool HasReachedWantedStartTime() override;
    bool HasReachedWantedStopTime() override;

    // The next frame's depth only, without a stamp; the argument is unused.
    vyrDataImage* getDataFlow(const int& unused);

private:
    enum Outcome { Frame, BeforeStart, NoFrame };
    // Reads until a frame is decoded, skipped before the start, or the
    // recording ends; fills the matrices (black when there is no frame).
    Outcome readFrame(cv::Mat& depth, cv::Mat& colour, bool traceFailures);
    void setUpReading();
    void setUpRecorder();
    // Says that the reading window holds no frame, naming the window and the
    // first and last frames of the recording.
    void reportEmptyWindow();
    void copySettings(const DepthCompressorProcessDataFlowReader& other);
    // A matrix of the recorder's frame size and the given type for the next
    // frame: one of `pool` that nobody else holds any more, else a new one,
    // kept in the pool while it has room.
    cv::Mat frameMatrix(std::vector<cv::Mat>& pool, int type);

    DepthCompressorProcessDataFlowReaderPrivate* d_func()
    {
        return static_cast<DepthCompressorProcessDataFlowReaderPrivate*>(d_ptr);
    }

    vyrDataImage singleImage;
    vyrDataImage depthImage;
    vyrDataImage colourImage;
    QList<vyrAbstractData*> dataFlow;
    Qow_RGBD_CameraCompression3 compression;
    std::vector<cv::Mat> depthMatrices;
    std::vector<cv::Mat> colourMatrices;
    bool readerSetUp = false;
    // The recorder stopped making progress (it keeps failing on the same
    // place): the replay is over.
    bool stalled = false;
    // A frame of the window has been read, or its absence reported.
    bool windowChecked = false;
};

mroAbstractProcess* createDepthCompressorProcessDataFlowReader();

// Copies the recorder's frame into the matrices: depth in metres to 16-bit
// millimetres (truncated, saturated to 0 ... 65535), colour from red-green-
// blue to blue-green-red. The matrices are 480 x 640, CV_16UC1 and CV_8UC3.
void __output(const float* metres, cv::Mat& depth, const unsigned char* rgb, cv::Mat& colour);

// The recorded date and time of a frame key such as
// "2013-06-01T10-05-07.042000" (local time). A key of the hour repeated when
// clocks go back is the earlier of its two instants, or the later one when it
// ends in "001" instead of three zeros (the recorder's mark for the second
// pass of that hour). Invalid when the key ends otherwise, which is logged on
// Qt's debug output.
QDateTime dateTimeOfFrameKey(const QString& key);
