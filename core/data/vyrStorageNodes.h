#pragma once

#include <QString>

#include <opencv2/core.hpp>

#include <string>

// Reading values out of OpenCV storage files (the scene-context file and its
// calibration keys) with the conversions those files have always had: a
// missing key gives the caller's default, a number of the other kind is
// converted, and a node that is no number gives 1e300 (real) or 2147483647
// (integer). Nodes of the wrong kind never raise an exception here.
namespace vyrStorageNodes
{

enum class OpenResult { Opened, CannotOpen, Malformed };

// Opens a storage file for reading. A file OpenCV's own parser cannot be
// given (see vyrStorageText::refusal: a NUL byte, XML that is not
// well-formed, a YAML document that starts indented) is Malformed. A file
// nested deeper than vyrNestingDepth::maxDepth is Malformed, with a line
// naming it on standard output (after a line break). May throw what
// OpenCV's parser throws for other malformed files.
OpenResult open(cv::FileStorage& storage, const QString& fileName);

// The child of a map node, or an empty node when there is none (also when
// the node is not a map).
cv::FileNode child(const cv::FileNode& node, const char* key);

double toReal(const cv::FileNode& node, double missing = 0.0);
int toInt(const cv::FileNode& node, int missing = 0);
// The text of a string node; "" for any other node.
std::string toText(const cv::FileNode& node);

enum class MatrixRead { Missing, Valid, Invalid };

// A matrix node ("rows", "cols", "dt", "data"). The dimensions, element type
// and number of data values are checked before anything is allocated;
// Invalid leaves the matrix untouched.
MatrixRead toMatrix(const cv::FileNode& node, cv::Mat& matrix);

} // namespace vyrStorageNodes
