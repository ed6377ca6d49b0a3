#pragma once

#include <opencv2/core.hpp>

// Depth in millimetres as grey, pixel by pixel: 0 stays 0, otherwise
// 255 - 255 d / 10000 (integer arithmetic), 0 from 10 m on. The output is
// made the input's size.
void convertGray(const cv::Mat& depth, cv::Mat& grey);
