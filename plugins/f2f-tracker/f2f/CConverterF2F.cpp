/*
 * Copies the four values of cv::Rect boxes, without clipping or checking, into OpenCV's plain
 * CvRect or the tracker's CRect, singly or as a list.
 */
#include "f2f/CConverterF2F.h"

namespace f2f {

std::unique_ptr<CvRect> CConverterF2F::convertVYRToOpenCVRect(cv::Rect box)
{
    return std::unique_ptr<CvRect>(new CvRect(convertVYRToOpenCVRect1(box)));
}

CvRect CConverterF2F::convertVYRToOpenCVRect1(cv::Rect box)
{
    CvRect record;
    record.x = box.x;
    record.y = box.y;
    record.width = box.width;
    record.height = box.height;
    return record;
}

CRect CConverterF2F::convertVYRtoWcxBdb(cv::Rect box)
{
    return CRect{box.x, box.y, box.width, box.height};
}

std::vector<CRect> CConverterF2F::convertVtVYRtoWcxBdb(const std::vector<cv::Rect>& boxes, unsigned char n)
{
    std::vector<CRect> converted;
    // Stops at n or at the vector's end, whichever comes first: n = 5 with three boxes converts
    // three.
    for (std::size_t i = 0; i < n && i < boxes.size(); ++i)
        converted.push_back(convertVYRtoWcxBdb(boxes[i]));
    return converted;
}

} // namespace f2f
