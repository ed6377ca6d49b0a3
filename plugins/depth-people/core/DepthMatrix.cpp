#include "DepthMatrix.h"

#include <opencv2/core.hpp>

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
    if (out.data.empty())
        return;
    // OpenCV's widening conversion (vectorised) writes straight into the
    // matrix's storage: a header of the same size and type is never
    // reallocated.
    cv::Mat to(depth16.rows, depth16.cols, CV_32SC1, out.data.data());
    depth16.convertTo(to, CV_32S);
}

TOMatrix<int> toDepthMatrix(const cv::Mat& depth16)
{
    TOMatrix<int> out;
    toDepthMatrix(depth16, out);
    return out;
}
