// The matrix record of the data streams (and the rectangle and size records
// that travel with it): whatever the bytes, reading never writes past the
// matrix, and a record that reads back writes back to the same bytes.

#include "fuzz_common.h"

#include "OpenCVUtils.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QDataStream in(bytes);
    if (data[0] & 1)
        in.setByteOrder(QDataStream::LittleEndian);

    // Sometimes the target already has a shape, which the reader may reuse.
    cv::Mat matrix;
    if (data[0] & 2)
        matrix = cv::Mat(2, 3, CV_32FC1, cv::Scalar(7.0f));
    const int start = int(in.device()->pos());
    in >> matrix;
    if (in.status() == QDataStream::Ok) {
        const int used = int(in.device()->pos()) - start;
        QByteArray again;
        QDataStream out(&again, QIODevice::WriteOnly);
        out.setByteOrder(in.byteOrder());
        out << matrix;
        if (again != bytes.mid(start, used))
            std::abort();
        if (matrix.rows < 64 && matrix.cols < 64)
            OpenCVUtils::matrixToString(matrix);
        cv::Mat display;
        if (!matrix.empty() && matrix.total() < 65536)
            OpenCVUtils::cvtUChar(matrix, display);
    }
    cv::Rect rect;
    cv::Size sizeRecord;
    in >> rect >> sizeRecord;
    return 0;
}
