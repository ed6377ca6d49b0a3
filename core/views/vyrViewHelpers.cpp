#include "vyrViewHelpers.h"

#include "vyrDataImage.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QVector>

#include <utility>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace vyrViewHelpers {

namespace {

// 8-bit copy of any matrix: 8-bit input is taken as is, other depths are
// scaled to 0..255 by their own range.
cv::Mat toEightBit(const cv::Mat& m)
{
    if (m.depth() == CV_8U)
        return m;
    cv::Mat out;
    cv::normalize(m, out, 0, 255, cv::NORM_MINMAX, CV_8U);
    return out;
}

} // namespace

QPixmap pixmapFromBgr(const cv::Mat& bgr)
{
    if (bgr.empty())
        return QPixmap();
    const cv::Mat src = toEightBit(bgr);
    int conversion = 0;
    switch (src.channels()) {
    case 1:
        conversion = cv::COLOR_GRAY2BGRA;
        break;
    case 3:
        conversion = cv::COLOR_BGR2BGRA;
        break;
    case 4: {
        cv::Mat rgb;
        cv::cvtColor(src, rgb, cv::COLOR_BGRA2RGB);
        const QImage wrapped(rgb.data, rgb.cols, rgb.rows, static_cast<int>(rgb.step), QImage::Format_RGB888);
        return QPixmap::fromImage(wrapped);
    }
    default:
        return QPixmap();
    }
    // Converted once, straight into the 32-bit pixels that the pixmap keeps
    // (blue, green, red, 255 in memory: 0xffRRGGBB), which it takes over
    // without another conversion or copy.
    QImage image(src.cols, src.rows, QImage::Format_RGB32);
    if (image.isNull())
        return QPixmap();
    cv::Mat pixels(src.rows, src.cols, CV_8UC4, image.bits(), static_cast<size_t>(image.bytesPerLine()));
    cv::cvtColor(src, pixels, conversion);
    return QPixmap::fromImage(std::move(image));
}

QPixmap pixmapFromMask(const cv::Mat& mask)
{
    if (mask.empty())
        return QPixmap();
    static const QVector<QRgb> table = [] {
        QVector<QRgb> t(256, qRgba(0, 0, 0, 0));
        t[255] = qRgba(0, 0, 0, 255);
        return t;
    }();
    cv::Mat m = toEightBit(mask);
    if (m.channels() != 1) {
        cv::Mat first;
        cv::extractChannel(m, first, 0);
        m = first;
    }
    // Wrapped without copying, with the matrix's row step.
    QImage wrapped(m.data, m.cols, m.rows, static_cast<int>(m.step), QImage::Format_Indexed8);
    wrapped.setColorTable(table);
    return QPixmap::fromImage(wrapped);
}

void captureScene(QGraphicsScene& scene, vyrDataImage& target)
{
    const QRectF rect = scene.sceneRect();
    const int width = qRound(rect.width());
    const int height = qRound(rect.height());
    if (width <= 0 || height <= 0) {
        target.setImage(cv::Mat());
        return;
    }
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        scene.render(&painter, QRectF(), QRectF(), Qt::KeepAspectRatio);
    }
    const cv::Mat wrapped(height, width, CV_8UC4, picture.bits(),
                          static_cast<size_t>(picture.bytesPerLine()));
    target.setImage(wrapped.clone());
}

} // namespace vyrViewHelpers
