/*
 * Cuts a box into a pyramid of image views and combines dissimilarities measured on such cells
 * into one value. computeVtPyrImgROI takes its cells from get4Rect and get16Rect, and their order
 * decides which cell an index means. computePyrDist reduces the two finer levels with
 * meanPyrDisance before weighting them.
 */
#include "f2f/Common.h"
#include "f2f/RGBImageInterface.h"

#include <algorithm>
#include <limits>

namespace f2f {

std::shared_ptr<vyr::RGBImageInterface> Common::getImageROI(const std::shared_ptr<vyr::RGBImageInterface>& image,
                                                            const cv::Rect& rect)
{
    return std::make_shared<vyr::RGBImageInterface>(image->img(rect));
}

std::vector<cv::Rect> Common::get4Rect(const cv::Rect& rect)
{
    const int x = rect.x;
    const int y = rect.y;
    // Halves are truncated, so a box 101 wide gives two columns of cells 50 wide and its last
    // pixel column belongs to no cell. The second corner of each cell is exclusive, so neighbours
    // do not overlap.
    const int hw = rect.width / 2;
    const int hh = rect.height / 2;
    return {cv::Rect(cv::Point(x, y), cv::Point(x + hw, y + hh)),
            cv::Rect(cv::Point(x + hw, y), cv::Point(x + 2 * hw, y + hh)),
            cv::Rect(cv::Point(x, y + hh), cv::Point(x + hw, y + 2 * hh)),
            cv::Rect(cv::Point(x + hw, y + hh), cv::Point(x + 2 * hw, y + 2 * hh))};
}

std::vector<cv::Rect> Common::get16Rect(const cv::Rect& rect)
{
    std::vector<cv::Rect> cells;
    // Halving twice truncates twice: a width of 10 gives quadrants of 5 and cells of 2. A side
    // below 4 pixels gives empty cells.
    for (const cv::Rect& quadrant : get4Rect(rect)) {
        const std::vector<cv::Rect> inner = get4Rect(quadrant);
        cells.insert(cells.end(), inner.begin(), inner.end());
    }
    return cells;
}

std::vector<std::shared_ptr<vyr::RGBImageInterface>>
Common::computeVtPyrImgROI(std::shared_ptr<vyr::RGBImageInterface> image, const cv::Rect& rect, unsigned char level)
{
    std::vector<std::shared_ptr<vyr::RGBImageInterface>> cells{getImageROI(image, rect)};
    if (level != 0)
        for (const cv::Rect& r : get4Rect(rect))
            cells.push_back(getImageROI(image, r));
    if (level == 2)
        for (const cv::Rect& r : get16Rect(rect))
            cells.push_back(getImageROI(image, r));
    return cells;
}

float Common::meanPyrDisance(std::vector<float> values, unsigned char k)
{
    if (k == 0)
        return std::numeric_limits<float>::quiet_NaN();
    // Sorts the by-value copy, so the caller's order is kept. For 0.4, 0.1, 0.3, 0.2 and k = 2,
    // the mean of 0.1 and 0.2 is 0.15.
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size() / k;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
        sum += values[i];
    return sum / static_cast<float>(n);
}

float Common::computePyrDist(float d0, std::vector<float> level1, std::vector<float> level2, unsigned int level)
{
    // Fewer than two values would leave no better half and give NaN, so the box's own value stands
    // in for that level.
    const float m1 = level1.size() < 2 ? d0 : meanPyrDisance(level1, 2);
    const float m2 = level2.size() < 2 ? d0 : meanPyrDisance(level2, 2);
    const float d[3] = {d0, m1, m2};
    const float w[3] = {0.25f, 0.25f, 0.5f};
    float numerator = 0.0f;
    float denominator = 0.0f;
    // Dividing by the weights in use keeps the result on the scale of the inputs. Values 0.4, 0.2
    // and 0.1 give 0.2 at level 2, but 0.15 / 0.5 = 0.3 at level 1. NaN fails the comparison and
    // is skipped like a negative value.
    for (unsigned int i = 0; i <= std::min(level, 2u); ++i)
        if (d[i] >= 0) {
            numerator += w[i] * d[i];
            denominator += w[i];
        }
    return denominator == 0.0f ? -1.0f : numerator / denominator;
}

} // namespace f2f
