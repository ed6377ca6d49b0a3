/*
 * Computes box and point geometry, converts small texts, makes grey images and reads or appends
 * plain text files. The box helpers build on getMaxX and getMaxY, which give the last covered
 * pixel, while isInsideObject tests half-open ranges; both describe the same pixels. The writers
 * format their text in memory and pass it to appendLine, which opens, writes and closes the file
 * on every call. The line number of writeFeatureReliability is the one state kept between calls,
 * so calls from several threads need outside locking.
 */
#include "f2f/Common.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <sstream>

namespace f2f {

namespace {

// Numbers the lines of the feature reliability files.
int reliabilityLineCounter = 0;

} // namespace

bool appendLine(const std::string& fileName, const std::string& line)
{
    // Append mode creates a missing file and keeps the content of an existing one.
    std::ofstream out(fileName.c_str(), std::ios::out | std::ios::app);
    out << line << '\n';
    // Closing flushes the buffer, so an error that shows up only then still sets the fail state
    // tested below. A failed open sets it as well.
    out.close();
    return !out.fail();
}

int Common::getMaxX(const cv::Rect& rect)
{
    // A box at x = 10 with width 5 covers columns 10 to 14. A width of 0 gives x - 1, a column
    // left of the box.
    return rect.x + rect.width - 1;
}

int Common::getMaxY(const cv::Rect& rect)
{
    return rect.y + rect.height - 1;
}

int Common::getCenterX(const cv::Rect& rect)
{
    return rect.x + rect.width / 2;
}

int Common::getCenterY(const cv::Rect& rect)
{
    return rect.y + rect.height / 2;
}

cv::Point Common::getMaxPoint(const cv::Rect& rect)
{
    return cv::Point(getMaxX(rect), getMaxY(rect));
}

cv::Point Common::getCenterPoint(const cv::Rect& rect)
{
    return cv::Point(getCenterX(rect), getCenterY(rect));
}

double Common::computeArea(const cv::Point& p, const cv::Point& q)
{
    // The product is formed in int before it is widened, so it must fit that type. It is negative
    // when q lies before p on just one axis.
    return (q.x - p.x) * (q.y - p.y);
}

double Common::calculateDistance3D(const cv::Point3_<float>& a, const cv::Point3_<float>& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // The squares are taken in double, so large differences do not overflow the float range.
    return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy + static_cast<double>(dz) * dz);
}

bool Common::isInsideObject(const cv::Point& point, const cv::Rect& rect)
{
    return rect.x <= point.x && point.x < rect.x + rect.width && rect.y <= point.y && point.y < rect.y + rect.height;
}

bool Common::isInsideObject(const cv::Point& point, const CRect& rect)
{
    // Goes through cv::Rect so that both overloads share one edge rule.
    return isInsideObject(point, cv::Rect(rect.x, rect.y, rect.width, rect.height));
}

bool Common::isInsideLstBdb(const cv::Point& point, const std::vector<cv::Rect>& rects, short& index)
{
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (isInsideObject(point, rects[i])) {
            // Where rectangles overlap, the lowest position wins. The position must fit in a
            // short.
            index = static_cast<short>(i);
            return true;
        }
    return false;
}

double Common::computeOcclusionProbabTwoBdbs(const cv::Rect& a, const cv::Rect& b)
{
    // Two 11 x 11 boxes at (0, 0) and (5, 0) share columns 5 to 10 and rows 0 to 10. That counts
    // as 5 * 10 = 50 against 10 * 10 = 100 for either box, so the result is 0.5.
    const int left = std::max(a.x, b.x);
    const int right = std::min(getMaxX(a), getMaxX(b));
    // An overlap of a single column counts as none. Passing this test and the one for rows also
    // means that both boxes have a positive area, which keeps the division below from dividing by
    // zero.
    if (left >= right)
        return 0.0;
    const int top = std::max(a.y, b.y);
    const int bottom = std::min(getMaxY(a), getMaxY(b));
    if (top >= bottom)
        return 0.0;
    const double intersection = computeArea(cv::Point(left, top), cv::Point(right, bottom));
    const double areaA = computeArea(a.tl(), getMaxPoint(a));
    const double areaB = computeArea(b.tl(), getMaxPoint(b));
    return intersection / std::min(areaA, areaB);
}

std::vector<short> Common::computeTransform(const cv::Rect& from, const cv::Rect& to)
{
    // The last two values compare right and bottom edges, not sizes: from x = 10, width 20 to x =
    // 12, width 24 the left edge moves by 2 and the right edge by 36 - 30 = 6. Shifts must fit in
    // a short.
    return {static_cast<short>(to.x - from.x), static_cast<short>(to.y - from.y),
            static_cast<short>((to.x + to.width) - (from.x + from.width)),
            static_cast<short>((to.y + to.height) - (from.y + from.height))};
}

void Common::resizeBoundingBox(const std::vector<short>& shift, cv::Rect& rect)
{
    // The vector must hold at least four values; its size is not checked here.
    rect.x += shift[0];
    rect.y += shift[1];
    rect.width += shift[2];
    rect.height += shift[3];
}

void Common::resetVtBdbCoordinates(std::vector<CRect>& rects)
{
    if (rects.empty() || rects.size() > 128)
        return;
    // From the last to the first, so that the first keeps its values until
    // every other box has been moved.
    for (std::size_t i = rects.size(); i-- > 0;) {
        // With boxes at x = 10 and x = 15, the second becomes 5 first and the first then becomes
        // 0.
        rects[i].x -= rects[0].x;
        rects[i].y -= rects[0].y;
    }
}

std::string Common::getZone(vyr::CFloat3D, vyr::CPoint3D&, unsigned int)
{
    std::puts("not find zone");
    std::fflush(stdout);
    return "No";
}

std::string Common::IntToString(int n)
{
    std::ostringstream out;
    out << n;
    return out.str();
}

std::vector<bool> Common::StringToBoolVector(const std::string& text)
{
    // A character other than '1' gives false, so the result has one bit per character whatever the
    // text holds.
    std::vector<bool> bits(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        bits[i] = text[i] == '1';
    return bits;
}

double Common::floatRound(double x, int n)
{
    // Rounds in decimal by printing with n digits after the point and reading the text back, so
    // 1.26 with n = 1 gives 1.3. The result is the double nearest to the printed decimal.
    std::ostringstream out;
    out << std::fixed << std::setprecision(n) << x;
    std::istringstream in(out.str());
    double rounded = 0.0;
    in >> rounded;
    return rounded;
}

int Common::extractId(const std::string& text, unsigned int position)
{
    // A position equal to the length leaves an empty text and so gives 0; a larger one makes
    // substr throw std::out_of_range.
    const std::string rest = text.substr(position);
    // strtol stops at the first character that does not belong to the number, so "12_a" gives 12.
    const int id = static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
    if (id == 0) {
        std::printf("\n ERROR: ID = %s OF A CONTEXT IS NOT NUMERIC  \n", rest.c_str());
        std::fflush(stdout);
    }
    return id;
}

cv::Mat Common::rgb2gray(const cv::Mat& image)
{
    // The input must hold 8-bit samples and at least three channels. Further channels are stepped
    // over by the pixel increment but do not enter the mean. Dividing by 3.0f keeps the fraction
    // that the ceiling needs: 10, 11 and 11 give 10.67 and so 11.
    cv::Mat grey(image.rows, image.cols, CV_8UC1);
    const int channels = image.channels();
    for (int row = 0; row < image.rows; ++row) {
        const unsigned char* pixel = image.ptr<unsigned char>(row);
        unsigned char* out = grey.ptr<unsigned char>(row);
        for (int col = 0; col < image.cols; ++col, pixel += channels)
            out[col] = static_cast<unsigned char>(std::ceil((pixel[0] + pixel[1] + pixel[2]) / 3.0f));
    }
    return grey;
}

bool Common::getCurrentTime()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    std::ostringstream line;
    line << ms / 1000 << "." << ms % 1000;
    return appendLine("./time.csv", line.str());
}

bool Common::writeFeatureReliability(const std::string& fileName, const std::vector<float>& values)
{
    std::ostringstream line;
    line << reliabilityLineCounter;
    for (float v : values)
        line << '\t' << static_cast<double>(v);
    const bool written = appendLine(fileName, line.str());
    // The number advances even when the write failed, and it runs on across file names, so a gap
    // in one file can stem from a failed write or from lines in another file.
    ++reliabilityLineCounter;
    return written;
}

bool Common::writeFeatureWeights(const std::string& fileName, const std::vector<float>& weights, unsigned int total,
                                 unsigned int truePositives, unsigned int maxIterations, unsigned int iterations)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < weights.size(); ++i)
        text << i << ".\t" << static_cast<double>(weights[i]) << '\n';
    text << " TP = " << truePositives << " / " << total << '\n';
    text << " NbIter = " << iterations << " / " << maxIterations << '\n';
    // No line break here, because appendLine adds the last one.
    text << " ------------- ";
    return appendLine(fileName, text.str());
}

std::vector<double> Common::readValuesInFile(std::ifstream& in, unsigned int n)
{
    std::vector<double> values;
    std::string word;
    // The count is tested before a word is taken, so the word after the n-th stays in the stream
    // for the next call. With n = 0 nothing is read.
    while (values.size() < n && in >> word) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        // The whole word must be consumed, so "12abc" gives NaN instead of 12. Reading words
        // rather than doubles also keeps the stream usable after a bad entry, and the values keep
        // their positions.
        values.push_back(end != word.c_str() && *end == '\0' ? value : std::numeric_limits<double>::quiet_NaN());
    }
    return values;
}

} // namespace f2f
