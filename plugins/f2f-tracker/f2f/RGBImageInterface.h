#pragma once

#include "vyrDataImage.h"

#include <opencv2/core/mat.hpp>

namespace vyr {

// The tracker's colour image: a header on a colour image (8-bit, three
// channels, BGR) that shares the pixels of the image it was taken from. The
// image inherited from vyrDataImage stays empty.
class RGBImageInterface : public vyrDataImage
{
public:
    RGBImageInterface() = default;
    explicit RGBImageInterface(const cv::Mat& colour) : img(colour) {}

    cv::Mat img;
};

} // namespace vyr
