#include "DepthMatrix.h"

#include <cstdint>

void toDepthMatrix(const cv::Mat& depth16, TOMatrix<int>& out)
{
    if (depth16.type() != CV_16UC1) {
        out.init(depth16.cols, depth16.rows, 0);
        return;
    }
    // Every value is written: the matrix keeps its storage from frame to frame.
    out.width = depth16.cols;
    out.height = depth16.rows;
    out.data.resize(std::size_t(depth16.cols) * std::size_t(depth16.rows));
    for (int r = 0; r < depth16.rows; ++r) {
        const std::uint16_t* row = depth16.ptr<std::uint16_t>(r);
        int* to = out.data.data() + std::size_t(r) * std::size_t(depth16.cols);
        for (int c = 0; c < depth16.cols; ++c)
            to[c] = row[c];
    }
}

TOMatrix<int> toDepthMatrix(const cv::Mat& depth16)
{
    TOMatrix<int> out;
    toDepthMatrix(depth16, out);
    return out;
}
