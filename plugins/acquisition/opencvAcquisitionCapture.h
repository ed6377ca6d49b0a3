#pragma once

#include <memory>
#include <string>

namespace cv {
class Mat;
}

// The frame source of the acquisition, with the calls of cv::VideoCapture:
// a file name (video file, image sequence pattern, stream address) opens
// through OpenCV's video capture; the OpenNI camera indices (900 + n Kinect,
// 910 + n ASUS) open through vyrOpenNICapture, with its channels and
// property numbers. Copies share the open source; opening again replaces the
// source of this object only, and the last holder closes it.
class opencvAcquisitionCapture
{
public:
    opencvAcquisitionCapture();
    ~opencvAcquisitionCapture();
    opencvAcquisitionCapture(const opencvAcquisitionCapture&);
    opencvAcquisitionCapture& operator=(const opencvAcquisitionCapture&);

    // Closes the current source, then opens the new one; false when it
    // cannot be opened (the capture is then closed).
    bool open(const std::string& filename);
    bool open(int index);
    bool isOpened() const;
    void release();

    // False when closed or when no further frame comes.
    bool grab();
    // The last grabbed frame's image of the channel in a new matrix; false
    // and an empty matrix when there is none.
    bool retrieve(cv::Mat& image, int channel = 0);
    // 0 when closed or unknown.
    double get(int property) const;

    class Source;

private:
    std::shared_ptr<Source> m_source;
};
