#pragma once

#include "Qow_RGBD_CameraCompression3.h"
#include "vyrAbstractProcessDataFlowWriter.h"

#include <QDomElement>

namespace cv {
class Mat;
}
class vyrDataImage;

class DepthCompressorProcessDataFlowWriterPrivate : public vyrAbstractProcessDataFlowWriterPrivate
{
public:
    DepthCompressorProcessDataFlowWriterPrivate() = default;
    DepthCompressorProcessDataFlowWriterPrivate(const vyrAbstractProcessDataFlowWriterPrivate& other)
        : vyrAbstractProcessDataFlowWriterPrivate(other)
    {
    }
    ~DepthCompressorProcessDataFlowWriterPrivate() override = default;
};

// Records the colour and depth images of a chain as a compressed RGB-D
// recording. Per frame the program sets the stamp (setSynchronizer), the list
// of images (depth first, colour last) and calls writeDataFlow(). The first
// frame sets the recorder up in the folder that holds the file path given
// with setFilePath; frames go into <folder>/YYYY-MM-DD/HHh/MMmn/, at most 8
// per second (a frame is written when it comes more than 0.125 s after the
// last written one), every frame also entering the recorder's history ring.
class DepthCompressorProcessDataFlowWriter : public vyrAbstractProcessDataFlowWriter
{
    Q_OBJECT
public:
    DepthCompressorProcessDataFlowWriter();
    // Takes the other's settings, stamp, parameters, file path, list and
    // document; the recorder is a fresh one, set up on the first frame.
    DepthCompressorProcessDataFlowWriter(const DepthCompressorProcessDataFlowWriter& other);
    ~DepthCompressorProcessDataFlowWriter() override;

    static bool registered();

    QString identifier() const override;

    using vyrAbstractProcessDataFlowWriter::setDataFlow;
    // Records the stored list as one frame. False (and a log entry) when the
    // frame could not be taken or written; the frame is then skipped and the
    // next one is handled as usual.
    bool writeDataFlow() override;

    // Records one frame with the given recorder settings (the first two are
    // only used on the first frame); the recorder's result.
    bool apply(int bufferSize, int cameraType, bool motion);
    // Keeps a pointer to the data when it is an image, null otherwise.
    void setDataFlow(vyrAbstractData& data);
    bool writeData();
    void start_recording();
    void stop_recording();
    // Writes the history ring's frames stamped between the two stamps
    // (both included); false when nothing was set up yet or writing failed.
    bool recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1, int h1,
                   int mi1, int s1, int ms1);
    // A "Data" element naming the depth files of the current frame number,
    // appended to the process's document.
    QDomElement writeDataXml();

private:
    // Sets the recorder up in the folder of the file path; false when there
    // is no file path.
    bool setUpRecorder(int bufferSize, int cameraType);

    DepthCompressorProcessDataFlowWriterPrivate* d_func()
    {
        return static_cast<DepthCompressorProcessDataFlowWriterPrivate*>(d_ptr);
    }
    const DepthCompressorProcessDataFlowWriterPrivate* d_func() const
    {
        return static_cast<const DepthCompressorProcessDataFlowWriterPrivate*>(d_ptr);
    }

    bool constructed = false;
    vyrDataImage* image = nullptr;
    Qow_RGBD_CameraCompression3 compression;
};

mroAbstractProcess* createDepthCompressorProcessDataFlowWriter();

// Copies a 640 x 480 depth image (16-bit millimetres) into `metres` as
// metres, and a colour image of the same size (8-bit, blue-green-red) into
// `rgb` as red-green-blue. An empty colour matrix gives black. The caller
// checks sizes and types.
void _input(const cv::Mat& depth, float* metres, const cv::Mat& colour, unsigned char* rgb);
