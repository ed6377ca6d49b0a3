#pragma once

#include "tools-common/DepthGrey.h"
#include "vyrDataPhysicalObject.h"

#include <QDateTime>

#include <opencv2/core.hpp>

#include <list>
#include <ostream>
#include <string>

// The outputs of the depth-detection evaluation (depth as grey: DepthGrey.h):
// saved frames (depth text file and colour image) and the detected boxes of
// each frame for comparison with ground truth.

// folder + "/" + the index with at least five digits (12 gives "00012").
void createName(int index, const std::string& folder, std::string& name);

// The depth text file: "width: " columns " height: " rows "\n timestamp: "
// milliseconds since the Unix epoch, then per row "\n" and each value
// followed by a blank. "\n depth file name: " and the path on standard output.
void saveDepthImage(const std::string& path, const cv::Mat& depth, const QDateTime& time);

// createName(index, folder) + ".dep" (depth text) and + "color.png".
void saveData(const QDateTime& time, const cv::Mat& depth, const cv::Mat& colour, int index, const std::string& folder);

// "\n" x " " y " " width " " height.
void saveRect(const cv::Rect& box, std::ostream& out);

// Appends "\n frameId: " index, "\nnumber_of_rect: " count and each object's
// image box to the file.
void saveEvaluate(int index, const std::list<vyrDataPhysicalObject>& objects, const std::string& path);
