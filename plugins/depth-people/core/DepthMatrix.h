#pragma once

// The detection's form of a depth image: a cv::Mat of 16-bit depths in
// millimetres (CV_16UC1, 0 = no measurement) copied value for value into a
// TOMatrix<int> of the same size.

#include "TOMatrix.h"

#include <opencv2/core/mat.hpp>

// `out` becomes cols x rows with every depth copied, 0 staying 0. An image
// of another type gives a matrix of its size with every depth 0.
void toDepthMatrix(const cv::Mat& depth16, TOMatrix<int>& out);
TOMatrix<int> toDepthMatrix(const cv::Mat& depth16);
