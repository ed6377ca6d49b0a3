/*
 * Loads a raw depth file into a row-by-column map, checking header, dimensions and byte length
 * before the pixels are allocated. The caller's map is replaced in one move at the end.
 */
#include "DepthMap.h"

#include <QFile>

#include <cstdint>
#include <cstring>

bool DepthMapFile::read(const QString& path, const QSize& expected, DepthMap& map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::int32_t header[2] = {0, 0};
    if (file.read(reinterpret_cast<char*>(header), sizeof header) != qint64(sizeof header))
        return false;
    const std::int32_t rows = header[0];
    const std::int32_t columns = header[1];
    if (rows <= 0 || columns <= 0)
        return false;
    if (expected.isValid() && (rows != expected.height() || columns != expected.width()))
        return false;
    // Widened before multiplying: 50000 x 50000 does not fit 32 bits. For 480 x 640 the file must
    // hold 8 + 1228800 bytes.
    const qint64 values = qint64(rows) * qint64(columns);
    if (file.size() != qint64(sizeof header) + values * qint64(sizeof(float)))
        return false;
    const QByteArray data = file.readAll();
    // A short read would let memcpy run past the data.
    if (data.size() != values * qint64(sizeof(float)))
        return false;

    DepthMap loaded(rows, QVector<float>(columns, -1.0f));
    const char* cursor = data.constData();
    for (int r = 0; r < rows; ++r) {
        std::memcpy(loaded[r].data(), cursor, std::size_t(columns) * sizeof(float));
        cursor += std::size_t(columns) * sizeof(float);
    }
    map = std::move(loaded);
    return true;
}
