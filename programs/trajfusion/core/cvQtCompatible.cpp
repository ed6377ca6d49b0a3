/*
 * Converts pictures between OpenCV matrices and Qt images and spells out matrix type codes. The
 * two directions differ in ownership: cvMatToQImage fills a new image, while qImageToCvMat wraps
 * the pixels of the image it is given. A matrix layout that cannot be converted comes back as a
 * null image.
 */
#include "cvQtCompatible.h"

#include <QDebug>

#include <cstring>

namespace {

// Meant for values from 0 to 1: 0.5 gives 127 and 1.0 gives 255. Only the low eight bits are kept,
// so 1.01 becomes 257 and wraps to 1.
int floatToByte(float value)
{
    return static_cast<int>(255.0f * value) & 0xFF;
}

} // namespace

QImage cvQtCompatible::cvMatToQImage(const cv::Mat& matrix)
{
    const int channels = matrix.channels();
    switch (matrix.depth()) {
    case CV_8U: {
        if (channels != 1 && channels != 3)
            return QImage();
        QImage image(matrix.cols, matrix.rows, QImage::Format_ARGB32);
        // Row pointers are fetched anew because either side may pad its rows. OpenCV keeps colour
        // as blue, green, red, so bytes 10, 20, 30 become qRgb(30, 20, 10), with full opacity.
        for (int row = 0; row < matrix.rows; ++row) {
            const uchar* in = matrix.ptr<uchar>(row);
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < matrix.cols; ++col)
                out[col] = channels == 1 ? qRgb(in[col], in[col], in[col])
                                         : qRgb(in[3 * col + 2], in[3 * col + 1], in[3 * col]);
        }
        return image;
    }
    case CV_32F: {
        if (channels != 1 && channels != 3)
            return QImage();
        QImage image(matrix.cols, matrix.rows, QImage::Format_ARGB32);
        for (int row = 0; row < matrix.rows; ++row) {
            const float* in = matrix.ptr<float>(row);
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int col = 0; col < matrix.cols; ++col) {
                if (channels == 1) {
                    const int grey = floatToByte(in[col]);
                    out[col] = qRgb(grey, grey, grey);
                } else {
                    out[col] = qRgb(floatToByte(in[3 * col + 2]), floatToByte(in[3 * col + 1]),
                                    floatToByte(in[3 * col]));
                }
            }
        }
        return image;
    }
    case CV_16U: {
        if (channels != 1)
            return QImage();
        QImage image(matrix.cols, matrix.rows, QImage::Format_RGB16);
        // The 16-bit values are copied unchanged as 5-6-5 colour. Qt aligns rows to four bytes, so
        // 5 columns fill 10 of 12 bytes and one copy of the whole block would shift the rows.
        for (int row = 0; row < matrix.rows; ++row)
            std::memcpy(image.scanLine(row), matrix.ptr(row), static_cast<size_t>(matrix.cols) * 2);
        return image;
    }
    default:
        qDebug().noquote() << "Error: Cannot convert cv::Mat to QImage";
        return QImage();
    }
}

// The matrix owns no pixels, so the caller's image has to outlive it.
cv::Mat cvQtCompatible::qImageToCvMat(QImage image)
{
    int type = CV_8UC3;
    int bytesPerPixel = 3;
    switch (image.depth()) {
    case 16:
        type = CV_16UC1;
        bytesPerPixel = 2;
        break;
    case 32:
        type = CV_8UC4;
        bytesPerPixel = 4;
        break;
    case 8:
        type = CV_8UC1;
        bytesPerPixel = 1;
        break;
    default:
        qDebug().noquote() << "static cv::Mat cvQtCompatible::qImageToCvMat(QImage)" << "No type supported.";
        break;
    }
    // constBits() of the caller's image: the copy taken here shares its data.
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(bytesPerPixel) * static_cast<size_t>(image.width()));
}

// The low three bits hold the depth and the rest the channel count less one: 16 gives "8U" and 2,
// hence "8UC3". The count is a single character, which suits one to nine channels.
std::string cvQtCompatible::getMatType(int type)
{
    static const char* const depths[] = {"8U", "8S", "16U", "16S", "32S", "32F", "64F", "User"};
    std::string name = depths[type & 7];
    name += 'C';
    name += static_cast<char>('1' + (type >> 3));
    return name;
}
