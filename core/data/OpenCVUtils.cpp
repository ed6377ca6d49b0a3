/*
 * Converts between OpenCV and Qt values, turns matrices into text, and reads and writes them on a
 * QDataStream. The list conversions apply the single-value ones item by item, and the text
 * functions all end in valueText(), which decodes one channel value from raw bytes. Matrix
 * arguments are checked before their memory is touched; a refused input gives a warning plus an
 * empty result, a "?" or a failed stream status. No state is kept between calls.
 */
#include "OpenCVUtils.h"

#include <QIODevice>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <limits>

namespace {

// OpenCV's user depth of the former releases; reported as unknown.
const int kUserDepth = 7;

void warn(const char* text)
{
    qWarning().noquote() << text;
}

// Text of one single value at p, of the given depth.
QString valueText(const uchar* p, int depth)
{
    switch (depth) {
    case CV_8U:
        // The byte is promoted to int, so 65 prints as "65" and not as a character.
        return QString::number(*p);
    case CV_8S:
        return QString::number(*reinterpret_cast<const schar*>(p));
    case CV_16U: {
        // Copying the bytes avoids assuming that p is aligned for the wider type.
        ushort v;
        std::memcpy(&v, p, sizeof v);
        return QString::number(v);
    }
    case CV_16S: {
        short v;
        std::memcpy(&v, p, sizeof v);
        return QString::number(v);
    }
    case CV_32S: {
        int v;
        std::memcpy(&v, p, sizeof v);
        return QString::number(v);
    }
    case CV_32F: {
        float v;
        std::memcpy(&v, p, sizeof v);
        // Six significant digits hide the noise of widening: 0.1f prints as "0.1".
        return QString::number(double(v), 'g', 6);
    }
    case CV_64F: {
        double v;
        std::memcpy(&v, p, sizeof v);
        return QString::number(v, 'g', 6);
    }
    default:
        warn("Unknown matrix depth");
        return QStringLiteral("?");
    }
}

// Text of the value of channel plane k at (row, col) of a 2-D matrix.
QString planeValueText(const cv::Mat& m, int k, int row, int col)
{
    // Channels are interleaved within a row. For a three-channel float matrix, plane 1 of column 2
    // lies (2 * 3 + 1) * 4 = 28 bytes into the row; ptr(row) accounts for padding between rows.
    const uchar* p = m.ptr(row) + (size_t(col) * m.channels() + k) * m.elemSize1();
    return valueText(p, m.depth());
}

// Fills row by row: six values with rows = 2 give 3 columns, and value 4 lands at row 1, column 1.
// Zero rows, or a count that does not divide evenly, gives an empty matrix.
cv::Mat floatMatrix(const QList<float>& values, int rows)
{
    const int n = values.size();
    if (rows == -1)
        rows = n;
    if (rows <= 0 || n % rows != 0) {
        // An empty list with -1 rows lands here too: an empty matrix.
        if (n != 0)
            warn("Invalid matrix size.");
        return cv::Mat();
    }
    const int cols = n / rows;
    cv::Mat result(rows, cols, CV_32FC1);
    for (int i = 0; i < n; ++i)
        result.at<float>(i / cols, i % cols) = values.at(i);
    return result;
}

// Guards quantities that are stored in a record as signed 32-bit integers; negative values are
// refused too.
bool fitsInt32(qint64 v)
{
    return v >= 0 && v <= std::numeric_limits<qint32>::max();
}

} // namespace

cv::Point_<float> OpenCVUtils::toPoint(const QPointF& point)
{
    return cv::Point_<float>(float(point.x()), float(point.y()));
}

QPointF OpenCVUtils::fromPoint(const cv::Point_<float>& point)
{
    return QPointF(double(point.x), double(point.y));
}

cv::Rect OpenCVUtils::toRect(const QRectF& rect)
{
    // Size is truncated separately from position, so the right edge can move by more than a
    // fraction: x 1.6 and width 2.6 end at 4.2, but become 1 and 2, ending at 3.
    return cv::Rect(int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height()));
}

QRectF OpenCVUtils::fromRect(const cv::Rect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

QList<cv::Point_<float>> OpenCVUtils::toPoints(const QList<QPointF>& points)
{
    QList<cv::Point_<float>> result;
    for (const QPointF& p : points)
        result.append(toPoint(p));
    return result;
}

QList<QPointF> OpenCVUtils::fromPoints(const QList<cv::Point_<float>>& points)
{
    QList<QPointF> result;
    for (const cv::Point_<float>& p : points)
        result.append(fromPoint(p));
    return result;
}

QList<cv::Rect_<int>> OpenCVUtils::toRects(const QList<QRectF>& rects)
{
    QList<cv::Rect_<int>> result;
    for (const QRectF& r : rects)
        result.append(toRect(r));
    return result;
}

QList<QRectF> OpenCVUtils::fromRects(const QList<cv::Rect_<int>>& rects)
{
    QList<QRectF> result;
    for (const cv::Rect_<int>& r : rects)
        result.append(fromRect(r));
    return result;
}

cv::Mat OpenCVUtils::toMat(const QList<float>& values, int rows)
{
    return floatMatrix(values, rows);
}

// Values pass through float, which represents integers exactly up to a magnitude of 16777216.
cv::Mat OpenCVUtils::toMat(const QList<int>& values, int rows)
{
    QList<float> floats;
    floats.reserve(values.size());
    for (int v : values)
        floats.append(float(v));
    return floatMatrix(floats, rows);
}

// Only the element count and type must agree, not the shape: a 2x3 and a 3x2 matrix become two
// rows of six. Each source must be continuous because its elements are copied as a single block.
cv::Mat OpenCVUtils::toMat(const QList<cv::Mat>& matrices)
{
    if (matrices.isEmpty())
        return cv::Mat();
    const cv::Mat& first = matrices.first();
    const size_t rowLength = first.total();
    const int type = first.type();
    for (const cv::Mat& m : matrices) {
        if (m.total() != rowLength || m.type() != type || !m.isContinuous()
            || rowLength > size_t(std::numeric_limits<int>::max())) {
            warn("Invalid matrix.");
            return cv::Mat();
        }
    }
    cv::Mat result(matrices.size(), int(rowLength), type);
    for (int k = 0; k < matrices.size(); ++k) {
        const cv::Mat& m = matrices.at(k);
        // A matrix without elements may have a null data pointer, which must not be handed to
        // memcpy.
        if (rowLength > 0)
            std::memcpy(result.ptr(k), m.data, rowLength * m.elemSize());
    }
    return result;
}

// Widths and types must match while heights may differ: 2x3 above 4x3 gives 6x3. A later matrix
// with the right width but no rows is accepted and adds nothing.
cv::Mat OpenCVUtils::toMatByRow(const QList<cv::Mat>& matrices)
{
    if (matrices.isEmpty())
        return cv::Mat();
    const cv::Mat& first = matrices.first();
    if (first.dims > 2 || first.cols <= 0) {
        warn("Columnless matrix!");
        return cv::Mat();
    }
    const int cols = first.cols;
    const int type = first.type();
    // Summed in 64 bits so that the limit test below sees the true total rather than an overflowed
    // int.
    qint64 rows = 0;
    for (const cv::Mat& m : matrices) {
        if (m.dims > 2 || m.cols != cols || m.type() != type || !m.isContinuous()) {
            warn("Invalid matrix.");
            return cv::Mat();
        }
        rows += m.rows;
    }
    if (rows > std::numeric_limits<int>::max()) {
        warn("Invalid matrix.");
        return cv::Mat();
    }
    cv::Mat result(int(rows), cols, type);
    int at = 0;
    for (const cv::Mat& m : matrices) {
        // The row range is a header onto result with the same size and type as m, so copyTo writes
        // in place instead of allocating a new buffer.
        if (m.rows > 0)
            m.copyTo(result.rowRange(at, at + m.rows));
        at += m.rows;
    }
    return result;
}

// Three-channel input is taken as BGR. If the conversion throws or the channel count is neither 1
// nor 3, dst keeps its former content.
void OpenCVUtils::cvtGray(const cv::Mat& src, cv::Mat& dst)
{
    if (src.channels() == 3) {
        try {
            // Converting into a local leaves dst intact on an exception and lets src and dst be
            // the same matrix.
            cv::Mat gray;
            cv::cvtColor(src, gray, cv::COLOR_BGR2GRAY);
            dst = gray;
        } catch (const cv::Exception& e) {
            qWarning().noquote() << e.what();
        }
    } else if (src.channels() == 1) {
        // Assignment shares the pixels, so later writes through dst also show in src.
        if (&src != &dst)
            dst = src;
    } else {
        warn("Invalid channel count");
    }
}

void OpenCVUtils::cvtUChar(const cv::Mat& src, cv::Mat& dst)
{
    if (src.depth() == CV_8U) {
        if (&src != &dst)
            dst = src;
        return;
    }
    if (src.empty()) {
        dst = cv::Mat();
        return;
    }
    cv::Mat source = src;
    if (source.depth() == kUserDepth) // half floats: widened first
        source.convertTo(source, CV_MAKETYPE(CV_32F, source.channels()));

    // Minimum and maximum over all channel planes together.
    double minimum = std::numeric_limits<double>::max();
    double maximum = std::numeric_limits<double>::lowest();
    cv::minMaxLoc(source.reshape(1), &minimum, &maximum);

    const double range = maximum - minimum;
    if (range != 0.0) {
        // Linear stretch. For values from 1000 to 3000, alpha is 255 / 2000 = 0.1275 and beta is
        // -127.5, so 1000 maps to 0 and 3000 to 255.
        const double alpha = 255.0 / range;
        const double beta = -minimum * alpha;
        cv::Mat out;
        cv::convertScaleAbs(source, out, alpha, beta);
        dst = out;
    } else {
        // A constant image has no range to divide by, so its value is kept and clamped to 8 bits:
        // 300 becomes 255 and -5 becomes 0.
        dst = cv::Mat(source.rows, source.cols, CV_8UC1,
                      cv::Scalar(cv::saturate_cast<uchar>((maximum + minimum) / 2.0)));
    }
}

QString OpenCVUtils::depthToString(const cv::Mat& matrix)
{
    switch (matrix.depth()) {
    case CV_8U:
        return QStringLiteral("8U");
    case CV_8S:
        return QStringLiteral("8S");
    case CV_16U:
        return QStringLiteral("16U");
    case CV_16S:
        return QStringLiteral("16S");
    case CV_32S:
        return QStringLiteral("32S");
    case CV_32F:
        return QStringLiteral("32F");
    case CV_64F:
        return QStringLiteral("64F");
    default:
        warn("Unknown matrix depth!");
        return QStringLiteral("?");
    }
}

QString OpenCVUtils::typeToString(const cv::Mat& matrix)
{
    // Follows OpenCV's type names without the prefix: three float channels give "32FC3".
    return depthToString(matrix) + QLatin1Char('C') + QString::number(matrix.channels());
}

QString OpenCVUtils::elemToString(const cv::Mat& matrix, int row, int col)
{
    // Here col counts single channel values, not pixels: with three channels, column 4 is channel
    // 1 of pixel 1. The limit is computed in 64 bits so that the product cannot overflow.
    if (matrix.dims > 2 || row < 0 || row >= matrix.rows || col < 0
        || qint64(col) >= qint64(matrix.cols) * matrix.channels()) {
        warn("Invalid element position.");
        return QStringLiteral("?");
    }
    const uchar* p = matrix.ptr(row) + size_t(col) * matrix.elemSize1();
    return valueText(p, matrix.depth());
}

// Braces appear only with several rows, brackets only with several columns, and parentheses only
// with several channels. A lone value prints bare, a 1x3 row as [1, 2, 3], and a single
// three-channel pixel as (1, 2, 3). Rows after the first start on a new line, indented by two
// spaces.
QString OpenCVUtils::matrixToString(const cv::Mat& matrix)
{
    QString text;
    if (matrix.dims > 2 || matrix.rows <= 0)
        return text;
    const int planes = matrix.channels();
    const bool manyRows = matrix.rows > 1;
    const bool manyCols = matrix.cols > 1;
    if (manyRows)
        text += QLatin1String("{ ");
    for (int r = 0; r < matrix.rows; ++r) {
        if (r > 0) {
            text += QLatin1Char('\n');
            text += QLatin1String("  ");
        }
        if (manyCols)
            text += QLatin1Char('[');
        for (int c = 0; c < matrix.cols; ++c) {
            if (c > 0)
                text += QLatin1String(", ");
            if (planes > 1) {
                text += QLatin1Char('(');
                for (int k = 0; k < planes; ++k) {
                    if (k > 0)
                        text += QLatin1String(", ");
                    text += planeValueText(matrix, k, r, c);
                }
                text += QLatin1Char(')');
            } else {
                text += planeValueText(matrix, 0, r, c);
            }
        }
        if (manyCols)
            text += QLatin1Char(']');
    }
    if (manyRows)
        text += QLatin1String(" }");
    return text;
}

QStringList OpenCVUtils::matrixToStringList(const cv::Mat& matrix)
{
    QStringList list;
    if (matrix.dims > 2 || matrix.rows <= 0)
        return list;
    // The channel is the outermost loop, so the list holds all of channel 0 before channel 1: the
    // pixels (1, 2) and (3, 4) give 1, 3, 2, 4.
    for (int k = 0; k < matrix.channels(); ++k)
        for (int r = 0; r < matrix.rows; ++r)
            for (int c = 0; c < matrix.cols; ++c)
                list.append(planeValueText(matrix, k, r, c));
    return list;
}

QDataStream& operator<<(QDataStream& stream, const cv::Mat& matrix)
{
    // All refusals come before the first write, so a rejected matrix puts no partial record on the
    // stream. The caller learns of it from the stream status.
    if (matrix.dims > 2) {
        warn("Can't serialize matrices of more than two dimensions.");
        stream.setStatus(QDataStream::WriteFailed);
        return stream;
    }
    if (!matrix.empty() && !matrix.isContinuous()) {
        warn("Can't serialize non-continuous matrices.");
        stream.setStatus(QDataStream::WriteFailed);
        return stream;
    }
    const qint64 size = matrix.empty() ? 0 : qint64(matrix.total() * matrix.elemSize());
    if (!fitsInt32(size)) {
        warn("Serialization failure.");
        stream.setStatus(QDataStream::WriteFailed);
        return stream;
    }
    // The reader expects these four fields in this order. An empty matrix still records its
    // dimensions and type, with a byte count of 0.
    stream << qint32(matrix.rows) << qint32(matrix.cols) << qint32(matrix.type()) << qint32(size);
    if (size > 0) {
        if (stream.writeRawData(reinterpret_cast<const char*>(matrix.data), int(size)) != size) {
            warn("Serialization failure.");
            stream.setStatus(QDataStream::WriteFailed);
        }
    }
    return stream;
}

QDataStream& operator>>(QDataStream& stream, cv::Mat& matrix)
{
    qint32 rows = 0, cols = 0, type = 0, size = 0;
    stream >> rows >> cols >> type >> size;
    if (stream.status() != QDataStream::Ok) {
        warn("opencvutils operator>> Mat serialization failure.");
        return stream;
    }

    // The byte count must be exactly what the dimensions and type announce;
    // anything else is a damaged record and leaves the matrix untouched.
    // Each dimension alone must stay within what a record can carry.
    const bool typeOk = (type & ~CV_MAT_TYPE_MASK) == 0;
    const qint64 elementSize = CV_ELEM_SIZE(type);
    const qint64 elements = qint64(rows) * qint64(cols);
    // Bounding the element count first keeps the product in the next test within 64 bits. A
    // 480x640 matrix of type CV_8UC3 has 307200 elements and must announce 921600 bytes.
    const bool dimsOk = rows >= 0 && cols >= 0 && fitsInt32(qint64(rows) * elementSize)
                        && fitsInt32(qint64(cols) * elementSize) && fitsInt32(elements);
    if (!typeOk || !dimsOk || qint64(size) != elements * elementSize) {
        warn("opencvutils operator>> Mat invalid record.");
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // Do not allocate for bytes that a seekable device does not hold.
    QIODevice* device = stream.device();
    // Sequential devices such as sockets skip this test, since their remaining bytes may not have
    // arrived yet.
    if (size > 0 && device && !device->isSequential() && device->bytesAvailable() < size) {
        warn("opencvutils operator>> Mat serialization failure.");
        stream.setStatus(QDataStream::ReadPastEnd);
        return stream;
    }

    // A matrix that already fits keeps its buffer, so other headers sharing it see the new pixels.
    // It may also be a view into a larger matrix, hence the continuity test below.
    if (!(matrix.dims == 2 && matrix.rows == rows && matrix.cols == cols && matrix.type() == type
          && matrix.data))
        matrix.create(rows, cols, type);
    if (size <= 0)
        return stream;
    if (!matrix.isContinuous()) {
        warn("opencvutils operator>> Mat can't deserialize non-continuous matrices.");
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }
    // The matrix already has its new dimensions here, so after a short read its contents are
    // incomplete; callers must check the stream status before using it.
    if (stream.readRawData(reinterpret_cast<char*>(matrix.data), size) != size) {
        warn("opencvutils operator>> Mat serialization failure.");
        stream.setStatus(QDataStream::ReadPastEnd);
    }
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const cv::Rect& rect)
{
    return stream << qint32(rect.x) << qint32(rect.y) << qint32(rect.width) << qint32(rect.height);
}

// Fields that cannot be read come out as 0 and rect is assigned regardless, so only the stream
// status tells a failed read from a real zero rectangle.
QDataStream& operator>>(QDataStream& stream, cv::Rect& rect)
{
    qint32 x = 0, y = 0, width = 0, height = 0;
    stream >> x >> y >> width >> height;
    rect = cv::Rect(x, y, width, height);
    return stream;
}

QDataStream& operator<<(QDataStream& stream, const cv::Size& size)
{
    return stream << qint32(size.width) << qint32(size.height);
}

// As with rectangles, a failed read still assigns the size, with 0 for what was missing.
QDataStream& operator>>(QDataStream& stream, cv::Size& size)
{
    qint32 width = 0, height = 0;
    stream >> width >> height;
    size = cv::Size(width, height);
    return stream;
}

QDebug operator<<(QDebug debug, const cv::Mat& matrix)
{
    debug.nospace() << OpenCVUtils::matrixToString(matrix);
    // Turns automatic spacing back on for whatever the caller streams next.
    return debug.space();
}

QDebug operator<<(QDebug debug, const cv::Point& point)
{
    debug.nospace() << "(" << point.x << ", " << point.y << ")";
    return debug.space();
}

QDebug operator<<(QDebug debug, const cv::Point3d& point)
{
    debug.nospace() << "(" << point.x << ", " << point.y << ", " << point.z << ")";
    return debug.space();
}

// Prints position, then size: a 30 by 40 rectangle at 10, 20 gives (10, 20,30,40).
QDebug operator<<(QDebug debug, const cv::Rect& rect)
{
    debug.nospace() << "(" << rect.x << ", " << rect.y << "," << rect.width << "," << rect.height
                    << ")";
    return debug.space();
}
