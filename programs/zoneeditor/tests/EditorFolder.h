#pragma once

// A camera folder as the editor expects it: an image, its raw depth file and
// the camera file, in a temporary folder.

#include "DepthMap.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <cstdint>
#include <functional>

namespace zoneTest {

struct Camera
{
    double fx = 500.0, fy = 500.0, cx = 320.0, cy = 240.0;
};

inline void writeDepthFile(const QString& path, std::int32_t rows, std::int32_t columns,
                           const std::function<float(int, int)>& depth, qint64 dropBytes = 0)
{
    QByteArray bytes;
    bytes.append(reinterpret_cast<const char*>(&rows), 4);
    bytes.append(reinterpret_cast<const char*>(&columns), 4);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float d = depth(r, c);
            bytes.append(reinterpret_cast<const char*>(&d), 4);
        }
    }
    bytes.chop(int(dropBytes));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

inline void writeCalibration(const QString& path, const Camera& camera)
{
    cv::FileStorage fs(path.toStdString(), cv::FileStorage::WRITE);
    cv::Mat k = (cv::Mat_<double>(3, 3) << camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
    fs << "depth_intrinsics" << k;
}

// Depth in metres over a 640 x 480 image: none in the right-most 40 columns,
// elsewhere a slope so that every pixel has its own depth.
inline float sceneDepth(int row, int column)
{
    if (column >= 600)
        return 0.0f;
    return 1.5f + 0.001f * float(row) + 0.0007f * float(column);
}

struct EditorFolder
{
    explicit EditorFolder(const Camera& camera = Camera())
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
        image.save(path("image.png"));
        writeDepthFile(path("depth.raw"), 480, 640, sceneDepth);
        writeCalibration(path("calibration.yml"), camera);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString folder() const { return dir.path() + "/"; }

    QTemporaryDir dir;
};

inline DepthMap sceneDepthMap()
{
    DepthMap map(480, QVector<float>(640));
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c)
            map[r][c] = sceneDepth(r, c);
    return map;
}

inline QByteArray contents(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace zoneTest
