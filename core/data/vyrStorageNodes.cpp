/*
 * Opens OpenCV storage files and reads typed values from their nodes, testing a node's kind before
 * converting it. open checks the raw bytes before OpenCV parses the file; child, toReal, toInt and
 * toText then work on single nodes, and toMatrix compares a matrix's description with its data
 * before OpenCV builds it. The functions keep no state between calls.
 */
#include "vyrStorageNodes.h"

#include "vyrNestingDepth.h"
#include "vyrStorageText.h"

#include <QByteArray>
#include <QFile>

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>

namespace vyrStorageNodes
{

OpenResult open(cv::FileStorage& storage, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return OpenResult::CannotOpen;
    const QByteArray bytes = file.readAll();
    file.close();
    // Depth is the first of two checks on the bytes; both run before OpenCV's parser, which opens
    // the file again by name.
    if (vyrNestingDepth::storage(bytes) > vyrNestingDepth::maxDepth) {
        std::cout << std::endl << vyrNestingDepth::tooDeepMessage(fileName.toStdString()) << std::endl;
        return OpenResult::Malformed;
    }
    if (!vyrStorageText::refusal(bytes).empty())
        return OpenResult::Malformed;
    if (!storage.open(QFile::encodeName(fileName).toStdString(), cv::FileStorage::READ)
        || !storage.isOpened())
        return OpenResult::CannotOpen;
    return OpenResult::Opened;
}

cv::FileNode child(const cv::FileNode& node, const char* key)
{
    if (node.empty() || !node.isMap())
        return cv::FileNode();
    return node[key];
}

double toReal(const cv::FileNode& node, double missing)
{
    if (node.empty())
        return missing;
    if (node.isInt())
        return double(int(node));
    if (node.isReal())
        return double(node);
    // A string, sequence or map lands here; an empty node has already given the default.
    return 1e300;
}

int toInt(const cv::FileNode& node, int missing)
{
    if (node.empty())
        return missing;
    if (node.isInt())
        return int(node);
    // Rounds to the nearest integer, so 2.7 becomes 3.
    if (node.isReal())
        return cvRound(double(node));
    return INT_MAX;
}

std::string toText(const cv::FileNode& node)
{
    if (node.empty() || !node.isString())
        return std::string();
    return node.string();
}

namespace
{

// Channel count of a one-type element format ("d", "3u", "2f"), 0 when the
// text is no such format.
int formatChannels(const std::string& dt)
{
    size_t i = 0;
    int count = 0;
    while (i < dt.size() && std::isdigit(static_cast<unsigned char>(dt[i]))) {
        count = count * 10 + (dt[i] - '0');
        // Checked at every digit, so a long run of digits cannot overflow count.
        if (count > CV_CN_MAX)
            return 0;
        ++i;
    }
    if (i == 0)
        count = 1;
    // Exactly one character must follow the digits: "3" and "2f3d" give 0, as does "0f" for its
    // zero count.
    if (count < 1 || i + 1 != dt.size())
        return 0;
    switch (dt[i]) {
    case 'u': case 'c': case 'w': case 's': case 'i': case 'f': case 'd': case 'h':
        return count;
    default:
        return 0;
    }
}

} // namespace

MatrixRead toMatrix(const cv::FileNode& node, cv::Mat& matrix)
{
    if (node.empty())
        return MatrixRead::Missing;
    if (!node.isMap())
        return MatrixRead::Invalid;
    const cv::FileNode rows = node["rows"];
    const cv::FileNode cols = node["cols"];
    const cv::FileNode dt = node["dt"];
    const cv::FileNode data = node["data"];
    if (rows.empty() || !rows.isInt() || cols.empty() || !cols.isInt() || dt.empty()
        || !dt.isString() || data.empty() || data.isMap())
        return MatrixRead::Invalid;
    // Held in 64 bits, so that two large int dimensions multiply without overflow.
    const int64_t r = int(rows);
    const int64_t c = int(cols);
    const int channels = formatChannels(dt.string());
    if (r < 0 || c < 0 || channels == 0)
        return MatrixRead::Invalid;
    // r * c stays below 2^62; with the channels the product could wrap
    // around and match a short data list for a huge matrix.
    if (r * c > INT64_MAX / channels)
        return MatrixRead::Invalid;
    // A 2 x 3 matrix of "2f" needs 12 data values.
    const int64_t values = r * c * channels;
    if (values != int64_t(data.size()))
        return MatrixRead::Invalid;
    if (data.isSeq()) {
        for (cv::FileNodeIterator it = data.begin(); it != data.end(); ++it) {
            if (!(*it).isInt() && !(*it).isReal())
                return MatrixRead::Invalid;
        }
    } else if (values > 0 && !data.isInt() && !data.isReal()) {
        // Data that is no sequence is a single scalar, which has to be a number.
        return MatrixRead::Invalid;
    }
    // Read into a local, so that an exception halfway leaves the caller's matrix as it was.
    cv::Mat result;
    try {
        node >> result;
    } catch (const std::exception&) {
        return MatrixRead::Invalid;
    }
    matrix = result;
    return MatrixRead::Valid;
}

} // namespace vyrStorageNodes
