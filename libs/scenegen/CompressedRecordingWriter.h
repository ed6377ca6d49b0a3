#pragma once

#include <QDateTime>
#include <QString>

#include <opencv2/core.hpp>

#include <memory>

// Compressed RGB-D recording of one camera through the system's compression
// library, in its day / hour / minute folder tree, every frame recorded (no
// rate limit), with the ASUS camera settings that the system's recording
// plug-in uses.
class CompressedRecordingWriter
{
public:
    CompressedRecordingWriter();
    ~CompressedRecordingWriter();

    bool open(const QString& folder);
    // depthMm: CV_16UC1 millimetres; colourBgr: CV_8UC3; both 640 x 480.
    bool writeFrame(int frame, const QDateTime& stamp, const cv::Mat& depthMm, const cv::Mat& colourBgr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
