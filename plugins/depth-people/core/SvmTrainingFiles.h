#pragma once

// Text files of labelled feature rows for training the head-shoulder
// support-vector machine. Each row: "\nwidth: " n "\n", n values each followed
// by a blank, then the label. Rows are appended; no header, no count.

#include <opencv2/core.hpp>

#include <fstream>
#include <list>
#include <vector>

namespace SvmTraining {

// Appends one row (the columns of `row` as floats, then `label`); reports
// nothing when the file cannot be opened.
void appendData(float label, const cv::Mat& row, const char* path);
// One row; false (row and label unchanged) at end of file or at a word
// other than "width:".
bool loadRow(std::ifstream& in, std::vector<float>& row, float& label);
// All rows up to the first that does not read; samples rows x (first row's
// width) and labels rows x 1, both CV_32F. Without rows both are emptied.
void loadData(const char* path, cv::Mat& samples, cv::Mat& labels);
// A row shorter than the first throws std::out_of_range; longer rows are cut.
void convertMatrix(const std::list<std::vector<float>>& rows, cv::Mat& m);
void convertRow(int n, int r, const std::vector<float>& v, cv::Mat& m);
void convertLabels(const std::list<float>& labels, cv::Mat& m);

} // namespace SvmTraining
