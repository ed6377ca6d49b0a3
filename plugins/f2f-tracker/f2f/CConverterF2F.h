#pragma once

#include "f2f/CRect.h"

#include <opencv2/core/types.hpp>
#include <opencv2/core/types_c.h>

#include <memory>
#include <vector>

namespace f2f {

// Static conversions of platform boxes to OpenCV's plain record and to the
// tracker's box type; the four values are copied unchanged.
class CConverterF2F
{
public:
    static std::unique_ptr<CvRect> convertVYRToOpenCVRect(cv::Rect box);
    static CvRect convertVYRToOpenCVRect1(cv::Rect box);
    static CRect convertVYRtoWcxBdb(cv::Rect box);
    // The first n boxes; the vector must hold at least n.
    static std::vector<CRect> convertVtVYRtoWcxBdb(const std::vector<cv::Rect>& boxes, unsigned char n);
};

} // namespace f2f
