#include "OpenCVUtils.h"

#include <opencv2/highgui.hpp>

// The one member of OpenCVUtils that opens a window: it lives with the
// displays, so that the data library needs no window system.
void OpenCVUtils::showImage(const cv::Mat& image, const QString& title, bool wait)
{
    if (image.empty()) {
        qWarning("OpenCVUtils::showImage null image.");
        return;
    }
    cv::Mat display;
    cvtUChar(image, display);
    cv::imshow(title.toLatin1().toStdString(), display);
    cv::waitKey(wait ? 0 : 1);
}
