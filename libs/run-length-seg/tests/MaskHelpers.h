#pragma once

// Masks drawn as text and the blobs a segmenter gives for them.

#include "MV_RLEsegm.h"

#include <opencv2/core.hpp>

#include <string>
#include <tuple>
#include <vector>

namespace rleTest
{

// '#' is foreground (255), anything else background.
inline cv::Mat mask(const std::vector<std::string>& rows)
{
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    cv::Mat m(static_cast<int>(rows.size()), cols, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < cols; ++x)
            m.at<unsigned char>(y, x) = rows[y][x] == '#' ? 255 : 0;
    return m;
}

// A segmenter set up for masks of the given size, the whole mask as region
// of interest.
inline mebo::MV_RLEsegmPtr segmenter(int cols, int rows, int xstep = 1, int ystep = 1, int minDim = 0,
                                     int minArea = 0)
{
    auto s = std::make_shared<mebo::MV_RLEsegm>();
    s->xstep = xstep;
    s->ystep = ystep;
    s->min_dim = minDim;
    s->min_area = minArea;
    mebo::RLEsegm_init_privateVYR(s, 0, cols - 1, 0, rows - 1, cols, rows);
    return s;
}

// What a blob says of its component.
struct Box
{
    int xleft, ytop, xright, ybottom, area;
    bool operator==(const Box& o) const
    {
        return std::tie(xleft, ytop, xright, ybottom, area) == std::tie(o.xleft, o.ytop, o.xright, o.ybottom, o.area);
    }
    bool operator<(const Box& o) const
    {
        return std::tie(xleft, ytop, xright, ybottom, area) < std::tie(o.xleft, o.ytop, o.xright, o.ybottom, o.area);
    }
};

inline std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.xleft << "," << b.ytop << ")-(" << b.xright << "," << b.ybottom << ") area " << b.area;
}

// The blobs of a list, in list order.
inline std::vector<Box> boxes(const mebo::RLEblobPtr& head)
{
    std::vector<Box> out;
    for (const mebo::RLEblob* b = head.get(); b; b = b->next.get())
        out.push_back({b->bbox.xleft, b->bbox.ytop, b->bbox.xright, b->bbox.ybottom, b->area});
    return out;
}

} // namespace rleTest
