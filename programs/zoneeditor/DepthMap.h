#pragma once

#include <QSize>
#include <QString>
#include <QVector>

#include <cmath>

// The depth of every pixel of the current image, in metres, indexed by row
// then column, and the reader of the raw depth file "depth.raw": a 32-bit
// row count, a 32-bit column count, then one 32-bit float per pixel, row by
// row, in the machine's byte order.
using DepthMap = QVector<QVector<float>>;

namespace DepthMapFile
{

// A depth that a vertex may stand on: finite and positive.
inline bool usable(float depth)
{
    return std::isfinite(depth) && depth > 0.0f;
}

// The depth at (column, row), or 0 when the map does not cover the pixel.
inline float at(const DepthMap& map, int column, int row)
{
    if (row < 0 || row >= map.size() || column < 0 || column >= map[row].size())
        return 0.0f;
    return map[row][column];
}

// Reads the file into map. False, with map untouched, when the file cannot
// be opened, its header is not positive, its length is not exactly what the
// header announces, or its size differs from expected (when expected is
// valid).
bool read(const QString& path, const QSize& expected, DepthMap& map);

} // namespace DepthMapFile
