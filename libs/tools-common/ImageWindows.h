#pragma once

#include <opencv2/core/mat.hpp>

#include <string>

class QWidget;

// Named picture windows of the tool programs, in place of OpenCV's own
// windows (which need a display server): each name is a top-level window of
// that title, created when first shown and kept to the end of the program.

// Shows a copy of an 8-bit BGR or grey matrix in the window of that name.
void showImage(const std::string& name, const cv::Mat& image);

// The window of that name, or null when nothing was shown under it.
QWidget* imageWindow(const std::string& name);

// The key wait of a frame loop over the picture windows: up to `milliseconds`
// when a user sits at a terminal, otherwise no wait (the windows are still
// drawn). The key code (27 for Esc) or -1.
int waitKeyOnImages(int milliseconds);
