#pragma once

#include <QDateTime>

#include <opencv2/core/mat.hpp>

#include <string>

// The numbered dataset layout: data folder + "/<frame number>/" holding, per
// camera name C, "color_C.png" and the text depth file "depth_C.raw"
// (whitespace-separated integers, row by row, of a 240 x 320 image); frames
// are 62 ms apart from midnight.

// Reads rows x columns integers of the text depth file; each keeps its low
// 16 bits, and a value above 4096 becomes 8192. The image is then doubled in
// both directions (bilinear) into `out`. False, with `out` emptied, when the
// file cannot be opened or holds fewer values.
bool get_DepthImg(const std::string& path, cv::Mat& out, int rows, int columns);

// The time of day of frame `index` (index x 62 ms), printed as
// "%d:%d:%d:%d\n" (hour, minute, second, millisecond), with the null date.
// False, with "Wrong in converting timestamp", when a part would be negative.
bool get_timestamp(int index, QDateTime& dateTime);

// Whether standard input is a terminal with a character waiting; never
// blocks.
bool kbhit();
