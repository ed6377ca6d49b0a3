/*
 * Turns a 16-bit depth image into an 8-bit one in which nearer is brighter.
 */
#include "tools-common/DepthGrey.h"

#include <cstdint>

void convertGray(const cv::Mat& depth, cv::Mat& grey)
{
    grey.create(depth.rows, depth.cols, CV_8UC1);
    for (int r = 0; r < depth.rows; ++r) {
        const uint16_t* in = depth.ptr<uint16_t>(r);
        uint8_t* out = grey.ptr<uint8_t>(r);
        for (int c = 0; c < depth.cols; ++c) {
            const int d = in[c];
            // 5000 gives 255 - 127 = 128, and 9999 still gives 1.
            out[c] = d == 0 || d >= 10000 ? 0 : uint8_t(255 - (255 * d) / 10000);
        }
    }
}
