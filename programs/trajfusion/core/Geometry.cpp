/*
 * Converts points between the camera's 3-D frame, its image and the other camera's image, and
 * prints conversions on request. Back-projection and projection use the same four calibration
 * values and undo each other up to rounding and the whole-pixel depth lookup. The calibration
 * vector is indexed without a length test, so it needs at least seven values.
 */
#include "Geometry.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

cv::Point2d Geometry::getHTransformation(double x, double y, cv::Mat homography)
{
    // at<double> needs a CV_64F matrix; converting into a local one accepts other element types
    // and leaves the caller's matrix alone.
    cv::Mat h;
    homography.convertTo(h, CV_64F);
    // The homogeneous divisor. With a diagonal matrix (1, 1, 2), the point (4, 6) has w = 2 and
    // maps to (2, 3). A divisor of practically zero has no finite image and gives (0, 0).
    const double w = h.at<double>(2, 0) * x + h.at<double>(2, 1) * y + h.at<double>(2, 2);
    if (std::fabs(w) <= DBL_EPSILON)
        return cv::Point2d(0.0, 0.0);
    return cv::Point2d((h.at<double>(0, 0) * x + h.at<double>(0, 1) * y + h.at<double>(0, 2)) / w,
                       (h.at<double>(1, 0) * x + h.at<double>(1, 1) * y + h.at<double>(1, 2)) / w);
}

double Geometry::euclideanDistance(double x1, double y1, double x2, double y2)
{
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

void Geometry::print(QString text)
{
    // Written by length rather than as a format string, so percent signs in the text come out
    // unchanged.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

namespace {

template <typename P2, typename P3>
void print2Dto3D(const P2& p, const P3& result)
{
    std::ostringstream text;
    text << "Convert 2D  (" << p.x << " , " << p.y << ") to 3D point (" << result.x << ", "
         << result.y << ", " << result.z << " )";
    Geometry::print(QString::fromStdString(text.str()));
}

template <typename P3, typename P2>
void print3Dto2D(const P3& p, const P2& result)
{
    std::ostringstream text;
    text << "Convert 3D  (" << p.x << ", " << p.y << ", " << p.z << ") to 2D point (" << result.x
         << ", " << result.y << " )";
    Geometry::print(QString::fromStdString(text.str()));
}

} // namespace

cv::Point3d Geometry::point2Dto3D(cv::Point2d& point, cv::Mat& depth, QVector<double> calibration,
                                  bool print)
{
    // Rows come first in at(), hence y before x. The coordinates are cut to whole pixels for the
    // lookup only; the formula below keeps their fractions.
    const double z = depth.at<unsigned short>(static_cast<int>(point.y), static_cast<int>(point.x));
    // With fx 500, cx 320 and depth 1000, x = 420 gives 1000 / 500 * 100 = 200. A depth of 0 gives
    // the origin.
    const cv::Point3d result(z / calibration[0] * (point.x - calibration[2]),
                             z / calibration[5] * (point.y - calibration[6]), z);
    if (print)
        print2Dto3D(point, result);
    return result;
}

cv::Point3f Geometry::point2Dto3Df(cv::Point2f& point, cv::Mat& depth, QVector<double> calibration,
                                   bool print)
{
    const float z = depth.at<unsigned short>(static_cast<int>(point.y), static_cast<int>(point.x));
    // The calibration is double, so the arithmetic is too, and is narrowed only at the end. Every
    // 16-bit depth fits a float exactly.
    const cv::Point3f result(static_cast<float>(z / calibration[0] * (point.x - calibration[2])),
                             static_cast<float>(z / calibration[5] * (point.y - calibration[6])), z);
    if (print)
        print2Dto3D(point, result);
    return result;
}

cv::Point2d Geometry::point3Dto2D(cv::Point3d& point, QVector<double> calibration, bool print)
{
    // The principal point is the result when z is 0, which avoids the division. Otherwise, with
    // the values of the example above, 200 * 500 / 1000 + 320 returns to 420.
    cv::Point2d result(calibration[2], calibration[6]);
    if (point.z != 0.0) {
        result.x = point.x * calibration[0] / point.z + calibration[2];
        result.y = point.y * calibration[5] / point.z + calibration[6];
    }
    if (print)
        print3Dto2D(point, result);
    return result;
}

cv::Point2f Geometry::point3Dto2Df(cv::Point3f point, QVector<double> calibration, bool print)
{
    cv::Point3d wide(point.x, point.y, point.z);
    // Printing is turned off in the inner call so that one line appears, with the narrowed values.
    const cv::Point2d result = point3Dto2D(wide, calibration, false);
    const cv::Point2f narrow(static_cast<float>(result.x), static_cast<float>(result.y));
    if (print)
        print3Dto2D(point, narrow);
    return narrow;
}
