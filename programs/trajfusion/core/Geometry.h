#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

// Point conversions of the fusion program: camera 3-D frame to image and
// back with the intrinsic values of a 16-value calibration vector (fx at 0,
// cx at 2, fy at 5, cy at 6), the ground-plane homography between the two
// cameras' images, and the distance between image points.
class Geometry : public QObject
{
    Q_OBJECT
public:
    static cv::Point2d getHTransformation(double x, double y, cv::Mat homography);
    static double euclideanDistance(double x1, double y1, double x2, double y2);
    static void print(QString text);

    // The image point must lie inside the 16-bit depth map.
    static cv::Point3d point2Dto3D(cv::Point2d& point, cv::Mat& depth, QVector<double> calibration,
                                   bool print);
    static cv::Point3f point2Dto3Df(cv::Point2f& point, cv::Mat& depth, QVector<double> calibration,
                                    bool print);
    static cv::Point2d point3Dto2D(cv::Point3d& point, QVector<double> calibration, bool print);
    static cv::Point2f point3Dto2Df(cv::Point3f point, QVector<double> calibration, bool print);
};
