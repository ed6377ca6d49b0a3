#pragma once

// Shared by the display tests: a QApplication for the test process (the
// displays need one; the platform is offscreen unless told otherwise), BGR
// frames and the place where rendered pictures are kept for inspection.

#include "vyrDataImage.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QSharedPointer>
#include <QString>

#include <opencv2/core.hpp>

namespace viewsTest {

inline void ensureApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "core_views_test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

// A frame of one BGR colour.
inline QSharedPointer<vyrDataImage> bgrFrame(int width, int height, const cv::Scalar& bgr)
{
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    image->setImage(cv::Mat(height, width, CV_8UC3, bgr));
    return image;
}

inline QSharedPointer<vyrDataImage> imageOf(const cv::Mat& m)
{
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    image->setImage(m);
    return image;
}

// Colour of a captured display image (8 bits, 4 channels, BGR + 255).
inline QColor capturedColour(const cv::Mat& display, int x, int y)
{
    const cv::Vec4b v = display.at<cv::Vec4b>(y, x);
    return QColor(v[2], v[1], v[0], v[3]);
}

inline QImage toQImage(const cv::Mat& display)
{
    return QImage(display.data, display.cols, display.rows, static_cast<int>(display.step),
                  QImage::Format_RGB32)
        .copy();
}

// Folder of the rendered pictures: <build>/tests/views.
inline QString pictureFolder()
{
    const QString folder = QStringLiteral(VYR_BUILD_DIR "/tests/views");
    QDir().mkpath(folder);
    return folder;
}

inline bool savePicture(const QImage& picture, const QString& fileName)
{
    return picture.save(pictureFolder() + QLatin1Char('/') + fileName);
}

// True when two colours differ by at most `tolerance` per component.
inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace viewsTest
