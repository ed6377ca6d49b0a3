#pragma once

#include "f2f/CFloat3D.h"
#include "f2f/CPoint3D.h"
#include "f2f/CRect.h"

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vyr {
class RGBImageInterface;
}

namespace f2f {

// Static helpers of the frame-to-frame stage: rectangles and points, the
// spatial pyramid of a box, and small text and file helpers.
class Common
{
public:
    // --- rectangles and points -------------------------------------------
    // Last covered column and row.
    static int getMaxX(const cv::Rect& rect);
    static int getMaxY(const cv::Rect& rect);
    // x + width / 2 and y + height / 2, truncating.
    static int getCenterX(const cv::Rect& rect);
    static int getCenterY(const cv::Rect& rect);
    static cv::Point getMaxPoint(const cv::Rect& rect);
    static cv::Point getCenterPoint(const cv::Rect& rect);
    // (q.x - p.x) * (q.y - p.y).
    static double computeArea(const cv::Point& p, const cv::Point& q);
    static double calculateDistance3D(const cv::Point3_<float>& a, const cv::Point3_<float>& b);

    // Left and top inclusive, right and bottom exclusive.
    static bool isInsideObject(const cv::Point& point, const cv::Rect& rect);
    static bool isInsideObject(const cv::Point& point, const CRect& rect);
    // Position of the first rectangle holding the point; index is left
    // unchanged when none does.
    static bool isInsideLstBdb(const cv::Point& point, const std::vector<cv::Rect>& rects, short& index);
    // Intersection over the smaller box, each area counted from the top-left
    // pixel to the last covered one.
    static double computeOcclusionProbabTwoBdbs(const cv::Rect& a, const cv::Rect& b);
    // Shifts of the left, top, right and bottom edges from `from` to `to`.
    static std::vector<short> computeTransform(const cv::Rect& from, const cv::Rect& to);
    // Adds the four shifts to x, y, width and height, in this order.
    static void resizeBoundingBox(const std::vector<short>& shift, cv::Rect& rect);
    // Makes every box relative to the first one's top-left corner; more than
    // 128 boxes are left unchanged.
    static void resetVtBdbCoordinates(std::vector<CRect>& rects);
    // No zone is known to the tracker: prints "not find zone" and returns
    // "No", whatever the arguments.
    static std::string getZone(vyr::CFloat3D position, vyr::CPoint3D& point, unsigned int n);

    // --- spatial pyramid ---------------------------------------------------
    // Cell order: 0 the box; 1 ... 4 its quadrants (top-left, top-right,
    // bottom-left, bottom-right); 5 ... 20 the quadrants of quadrant 1, then
    // of quadrants 2, 3 and 4.

    // A new image whose matrix is the view of `rect` in the image's matrix
    // (shared pixels). The rectangle must lie inside the image.
    static std::shared_ptr<vyr::RGBImageInterface> getImageROI(const std::shared_ptr<vyr::RGBImageInterface>& image,
                                                               const cv::Rect& rect);
    // The four quadrants, each (width / 2) x (height / 2).
    static std::vector<cv::Rect> get4Rect(const cv::Rect& rect);
    static std::vector<cv::Rect> get16Rect(const cv::Rect& rect);
    // The cells of a pyramid of 0, 1 or 2 levels (1, 5 or 21 cells; any
    // other level gives 5).
    static std::vector<std::shared_ptr<vyr::RGBImageInterface>>
    computeVtPyrImgROI(std::shared_ptr<vyr::RGBImageInterface> image, const cv::Rect& rect, unsigned char level);
    // Mean of the size / k smallest values (not a number when that is none).
    static float meanPyrDisance(std::vector<float> values, unsigned char k);
    // Combines the box's dissimilarity d0 with the better halves of the
    // level-1 and level-2 cells, weighted 0.25, 0.25 and 0.5; negative values
    // are unavailable; -1 when none is available.
    static float computePyrDist(float d0, std::vector<float> level1, std::vector<float> level2, unsigned int level);

    // --- text and files ----------------------------------------------------
    static std::string IntToString(int n);
    static std::vector<bool> StringToBoolVector(const std::string& text);
    static double floatRound(double x, int n);
    // The number starting at `position`. A text that gives 0 (no number, or
    // the number 0) is reported on standard output and 0 is returned: 0 is
    // never a valid id.
    static int extractId(const std::string& text, unsigned int position);
    // Grey value: the smallest integer not below the mean of the first three
    // channels.
    static cv::Mat rgb2gray(const cv::Mat& image);

    // Appends "seconds.milliseconds" of the current time as a line to
    // "./time.csv". Returns false when the file cannot be written.
    static bool getCurrentTime();
    // Appends a line: a running line number, then the values, tab-separated.
    static bool writeFeatureReliability(const std::string& fileName, const std::vector<float>& values);
    // Appends one line per weight ("index.<tab>weight"), then the true
    // positives, the iterations and a separator line.
    static bool writeFeatureWeights(const std::string& fileName, const std::vector<float>& weights, unsigned int total,
                                    unsigned int truePositives, unsigned int maxIterations, unsigned int iterations);
    // Reads up to n white-space-separated numbers ("nan" and "inf" included);
    // a word that is not a number gives NaN. Stops at the end of the input.
    static std::vector<double> readValuesInFile(std::ifstream& in, unsigned int n);
};

// Appends `line` and a line break to the file; false when it cannot be written.
bool appendLine(const std::string& fileName, const std::string& line);

} // namespace f2f
