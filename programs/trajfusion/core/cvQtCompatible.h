#pragma once

#include <QImage>
#include <QObject>

#include <opencv2/core.hpp>

#include <string>

// Conversion of images between OpenCV matrices and Qt images.
class cvQtCompatible : public QObject
{
    Q_OBJECT
public:
    // 8-bit (one or three channels) and float images become opaque ARGB32,
    // one-channel 16-bit images an RGB16 image holding a copy of the bytes.
    // Anything else gives a null image.
    static QImage cvMatToQImage(const cv::Mat& matrix);
    // A header over the image's pixels, no copy: the image must outlive it.
    static cv::Mat qImageToCvMat(QImage image);
    // Name of an OpenCV type code, such as "8UC3".
    static std::string getMatType(int type);
};
