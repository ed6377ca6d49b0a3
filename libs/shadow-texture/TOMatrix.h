#pragma once

// Two-dimensional array stored row by row in one vector: element (column c,
// row r) is at index c + r * width. Access by (column, row) is checked on the
// flat index only: an index outside the storage throws std::out_of_range,
// while a column beyond the width whose flat index still lies inside the
// storage addresses the neighbouring row.

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

template <typename T>
class TOMatrix
{
public:
    std::vector<T> data;
    int width = 0;
    int height = 0;

    // Resizes the storage to width x height, sets every element to `value`,
    // then stores the size. A negative size is taken as 0.
    void init(int w, int h, const T& value)
    {
        w = std::max(w, 0);
        h = std::max(h, 0);
        data.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        std::fill(data.begin(), data.end(), value);
        width = w;
        height = h;
    }

    T get(int c, int r) const { return data.at(flat(c, r)); }
    const T& at(int c, int r) const { return data.at(flat(c, r)); }
    T& at(int c, int r) { return data.at(flat(c, r)); }
    void set(int c, int r, const T& value) { data.at(flat(c, r)) = value; }

    // True when (c, r) lies inside width x height (not merely inside the storage).
    bool contains(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
    bool sameSize(int w, int h) const { return width == w && height == h && data.size() == std::size_t(w) * std::size_t(h); }

private:
    std::size_t flat(int c, int r) const
    {
        const long long i = static_cast<long long>(c) + static_cast<long long>(r) * width;
        if (i < 0)
            throw std::out_of_range("TOMatrix: negative index");
        return static_cast<std::size_t>(i);
    }
};
