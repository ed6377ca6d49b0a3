#pragma once

// A room seen by a calibrated camera, boxes standing in it, the image boxes
// that blob generation would give for them, and description files.

#include "vyrAbstractDataCalibration.h"

#include <QByteArray>
#include <QFile>
#include <QSharedPointer>
#include <QString>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace classifierTest
{

// World in millimetres: X to the right of the camera, Y away from it, Z up
// from the floor. The camera stands at (0, 0, 2000), looks along Y tilted
// 15 degrees down; f = 525 pixels, principal point (320, 240).
inline QSharedPointer<vyrAbstractDataCalibration> roomCalibration()
{
    const double t = 15.0 * CV_PI / 180.0;
    const double c = std::cos(t);
    const double s = std::sin(t);
    const double height = 2000.0;
    cv::Mat E = cv::Mat::eye(4, 4, CV_64F);
    // Rows: camera right, down and forward in world coordinates.
    const double R[3][3] = {{1, 0, 0}, {0, -s, -c}, {0, c, -s}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            E.at<double>(i, j) = R[i][j];
        E.at<double>(i, 3) = -R[i][2] * height;
    }
    cv::Mat K = cv::Mat::eye(4, 4, CV_64F);
    K.at<double>(0, 0) = 525.0;
    K.at<double>(1, 1) = 525.0;
    K.at<double>(0, 2) = 320.0;
    K.at<double>(1, 2) = 240.0;
    QSharedPointer<vyrAbstractDataCalibration> calibration(new vyrAbstractDataCalibration);
    calibration->setIntrinsicMatrix(K);
    calibration->setExtrinsicMatrix(E);
    return calibration;
}

// A box standing on the floor: its corner of smallest X and Y, and its
// extents.
struct WorldBox
{
    double x, y;
    double width, depth, height;
};

// The image box of the box's eight corners, as blob generation would cut it.
inline cv::Rect imageBox(const vyrAbstractDataCalibration& calibration, const WorldBox& b)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (int i = 0; i < 8; ++i) {
        const cv::Point3d corner(b.x + (i & 1 ? b.width : 0), b.y + (i & 2 ? b.depth : 0), i & 4 ? b.height : 0);
        const cv::Point2d p = calibration.worldToImage(corner);
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int x = int(std::floor(left));
    const int y = int(std::floor(top));
    return cv::Rect(x, y, int(std::lround(right)) - x, int(std::lround(bottom)) - y);
}

inline bool writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

// People are tall and narrow; furniture is low and wide ("TABLE") or tall
// and wide ("CABINET"). Widths are the ground width seen at the bottom of the
// image box, a little more than the object's own width.
inline QByteArray roomDescription()
{
    return R"(<?xml version="1.0"?>
<classification>
  <object name="PERSON">
    <configuration name="DEFAULT">
      <attribute name="height" weight="1">
        <function kind="threshold"><min>1200</min><max>2300</max></function>
        <function kind="gaussian"><mean>1700</mean><sigma>250</sigma></function>
      </attribute>
      <attribute name="width" weight="0.5">
        <function kind="threshold"><max>1000</max></function>
        <function kind="gaussian"><mean>600</mean><sigma>250</sigma></function>
      </attribute>
    </configuration>
  </object>
  <object name="FURNITURE">
    <configuration name="TABLE">
      <attribute name="height" weight="1">
        <function kind="threshold"><max>1100</max></function>
        <function kind="gaussian"><mean>750</mean><sigma>200</sigma></function>
      </attribute>
      <attribute name="width" weight="1">
        <function kind="threshold"><min>900</min></function>
        <function kind="gaussian"><mean>1400</mean><sigma>400</sigma></function>
      </attribute>
    </configuration>
    <configuration name="CABINET">
      <attribute name="height" weight="1">
        <function kind="threshold"><min>1500</min></function>
        <function kind="gaussian"><mean>1900</mean><sigma>300</sigma></function>
      </attribute>
      <attribute name="width" weight="1">
        <function kind="threshold"><min>1000</min></function>
        <function kind="gaussian"><mean>1200</mean><sigma>300</sigma></function>
      </attribute>
    </configuration>
  </object>
</classification>
)";
}

inline std::string schemaPath()
{
    return VYR_CLASSIFIER_XSD;
}

} // namespace classifierTest
