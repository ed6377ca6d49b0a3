#pragma once

#include <QDataStream>
#include <QDebug>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <opencv2/core.hpp>

// Conversions between OpenCV matrices and Qt types, matrices as text, and
// display helpers. Stateless; every function is static.
//
// Caller errors (a wrong channel count, lists of matrices that do not fit
// together, the user depth in the text functions) are reported on Qt's
// warning channel; the operation then gives an empty or "?" result and never
// reads or writes outside the matrices involved.
class OpenCVUtils
{
public:
    // Geometry.
    static cv::Point_<float> toPoint(const QPointF& point);
    static QPointF fromPoint(const cv::Point_<float>& point);
    // Each coordinate truncated toward zero.
    static cv::Rect toRect(const QRectF& rect);
    static QRectF fromRect(const cv::Rect& rect);
    static QList<cv::Point_<float>> toPoints(const QList<QPointF>& points);
    static QList<QPointF> fromPoints(const QList<cv::Point_<float>>& points);
    static QList<cv::Rect_<int>> toRects(const QList<QRectF>& rects);
    static QList<QRectF> fromRects(const QList<cv::Rect_<int>>& rects);

    // A rows x (n / rows) float matrix filled row by row; rows -1 gives one
    // column. A length that is not a multiple of rows gives an empty matrix.
    static cv::Mat toMat(const QList<float>& values, int rows = -1);
    static cv::Mat toMat(const QList<int>& values, int rows = -1);
    // One row per listed matrix, holding its elements as they lie in memory.
    static cv::Mat toMat(const QList<cv::Mat>& matrices);
    // The listed matrices stacked one below the other.
    static cv::Mat toMatByRow(const QList<cv::Mat>& matrices);

    // Pixel formats.
    static void cvtGray(const cv::Mat& src, cv::Mat& dst);
    // An 8-bit version for display: 8-bit sources are shared, others are
    // stretched from their minimum (0) to their maximum (255).
    static void cvtUChar(const cv::Mat& src, cv::Mat& dst);
    // Opens a window: built into the views library (vyrViews), not the data
    // library.
    static void showImage(const cv::Mat& image, const QString& title, bool wait = true);

    // Text.
    static QString depthToString(const cv::Mat& matrix);
    static QString typeToString(const cv::Mat& matrix);
    // The element at (row, col) of the one-channel view of the matrix.
    static QString elemToString(const cv::Mat& matrix, int row, int col);
    static QString matrixToString(const cv::Mat& matrix);
    static QStringList matrixToStringList(const cv::Mat& matrix);
};

// Matrix record: rows, cols, type and byte count as 32-bit integers, then the
// bytes row by row. The reader refuses a record whose byte count does not
// match its dimensions and type, and sets the stream's status on failure.
QDataStream& operator<<(QDataStream& stream, const cv::Mat& matrix);
QDataStream& operator>>(QDataStream& stream, cv::Mat& matrix);
QDataStream& operator<<(QDataStream& stream, const cv::Rect& rect);
QDataStream& operator>>(QDataStream& stream, cv::Rect& rect);
QDataStream& operator<<(QDataStream& stream, const cv::Size& size);
QDataStream& operator>>(QDataStream& stream, cv::Size& size);

QDebug operator<<(QDebug debug, const cv::Mat& matrix);
QDebug operator<<(QDebug debug, const cv::Point& point);
QDebug operator<<(QDebug debug, const cv::Point3d& point);
QDebug operator<<(QDebug debug, const cv::Rect& rect);
