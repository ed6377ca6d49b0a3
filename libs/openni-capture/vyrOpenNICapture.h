#pragma once

#include <opencv2/core.hpp>

#include <memory>

// Capture from an OpenNI 1.x depth camera (Kinect or ASUS sensor), with the
// calls, camera indices, channels and property numbers of OpenCV's OpenNI
// capture back-end, which Debian's OpenCV is built without.
//
// Camera indices: 900 + n for the n-th Kinect, 910 + n for the n-th ASUS
// sensor (n counts the OpenNI devices found). Channels of retrieve(): 0 the
// depth map (16-bit millimetres, 0 where nothing was measured, registered to
// the colour view), 5 the BGR colour image. Properties: image generator
// (1 << 30) plus 0 (time position, in microseconds as OpenNI stamps it) or
// plus 1 (frame number); depth generator (1 << 31 as a signed value)
// likewise. Without an image generator the image properties are the depth
// generator's.
class vyrOpenNICapture
{
public:
    enum : int {
        KinectDomain = 900,
        AsusDomain = 910,
        DepthMap = 0,
        BgrImage = 5,
        ImageGenerator = 1 << 30,
        PropPosMsec = 0,
        PropPosFrames = 1,
    };

    vyrOpenNICapture();
    ~vyrOpenNICapture();

    vyrOpenNICapture(const vyrOpenNICapture&) = delete;
    vyrOpenNICapture& operator=(const vyrOpenNICapture&) = delete;

    // Opens the camera with the given index; false when no such camera is
    // attached or the OpenNI set-up fails. Opening again closes first.
    bool open(int index);
    bool isOpened() const;
    void release();

    // Waits for the next frame of every stream (at most 2 s).
    bool grab();
    // Copies the last grabbed frame of the channel into image; false and an
    // empty image when there is none.
    bool retrieve(cv::Mat& image, int channel) const;
    // The property's value for the last grabbed frame, 0 when unknown.
    double get(int property) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
