/*
 * Drops detections that fail the size limits, optionally those covered by another detection, and
 * clips the rest to the image. removeNoisyObj copies the parameters into the library-wide limits,
 * tests every non-null object with isMobileObj and then clips it with correctBbd. The limits are
 * shared state: isCorrectSize reads whatever the last filtering call left there, so overlapping
 * calls with different parameters would disturb one another.
 */
#include "f2f/DetectionFilter.h"

#include "f2f/Common.h"
#include "f2f/RGBImageInterface.h"
#include "vyrDataPhysicalObject.h"

#include <algorithm>

namespace f2f {

double widthMin3DThreshold = 0.0;
double widthMax3DThreshold = 0.0;
double heightMin3DThreshold = 0.0;
double heightMax3DThreshold = 0.0;
double depthMin3DThreshold = 0.0;
double depthMax3DThreshold = 0.0;
double minArea2D = 0.0;
bool useClassification = false;

namespace {

bool within(double low, float value, double high)
{
    const double v = static_cast<double>(value);
    return low <= v && v <= high;
}

// Area between the first and the last covered pixel.
double boxArea(const cv::Rect& r)
{
    // Counts one less than the pixels on each side: a 10 x 20 box gives 9 * 19 = 171.
    return Common::computeArea(cv::Point(r.x, r.y), Common::getMaxPoint(r));
}

} // namespace

std::list<DetectionFilter::Object> DetectionFilter::removeNoisyObj(std::list<Object>& objects, const Image& image,
                                                                   bool removeCovered, Parameters parameters)
{
    widthMin3DThreshold = parameters.min3DWidth;
    widthMax3DThreshold = parameters.max3DWidth;
    heightMin3DThreshold = parameters.min3DHeight;
    heightMax3DThreshold = parameters.max3DHeight;
    depthMin3DThreshold = parameters.min3DDepth;
    depthMax3DThreshold = parameters.max3DDepth;
    minArea2D = parameters.min2DArea;
    // With this off, isCorrectType returns false, so during this call isCorrectSize alone decides
    // the last test of isMobileObj.
    useClassification = false;

    std::list<Object> kept;
    for (const Object& object : objects) {
        if (!object || !isMobileObj(object, objects, removeCovered))
            continue;
        // Writes the clipped box into the caller's object. Coverage tests of later objects
        // therefore compare against the clipped boxes of earlier ones.
        correctBbd(object, image);
        const cv::Rect& box = object->getBoundingBox2D();
        // Nothing of the box is left inside the image.
        if (box.width < 1 || box.height < 1)
            continue;
        kept.push_back(object);
    }
    return kept;
}

bool DetectionFilter::isMobileObj(const Object& object, const std::list<Object>& objects, bool removeCovered)
{
    const cv::Rect& box = object->getBoundingBox2D();
    if (box.height < 1 || box.width < 1)
        return false;
    // The scan over the list runs even without removeCovered, and its result then has no effect.
    if (!hasOneObj(object, objects) && removeCovered)
        return false;
    if (!isInXZone(object))
        return false;
    return isCorrectSize(object) || isCorrectType(object);
}

bool DetectionFilter::isCorrectSize(const Object& object)
{
    const Information3D info = object->getInformation3D();
    const cv::Rect& box = object->getBoundingBox2D();
    return within(widthMin3DThreshold, info.getWidth(), widthMax3DThreshold) &&
           within(heightMin3DThreshold, info.getHeight(), heightMax3DThreshold) &&
           within(depthMin3DThreshold, info.getDepth(), depthMax3DThreshold) &&
           static_cast<double>(static_cast<long long>(box.width) * box.height) >= minArea2D;
}

bool DetectionFilter::isCorrectType(const Object& object)
{
    if (!useClassification)
        return false;
    const std::string type = object->getType();
    return type == "PERSON" || type == "GROUP_OF_PERSONS" || type == "PERSON_With_Bag" || type == "foo_BAG";
}

bool DetectionFilter::coverArea(const cv::Rect& a, const cv::Rect& b)
{
    const int x0 = std::max(a.x, b.x);
    const int x1 = std::min(Common::getMaxX(a), Common::getMaxX(b));
    // A box one pixel wide or high has zero area in boxArea and cannot get past these two tests,
    // so the division below has a positive divisor.
    if (x0 >= x1)
        return false;
    const int y0 = std::max(a.y, b.y);
    const int y1 = std::min(Common::getMaxY(a), Common::getMaxY(b));
    if (y0 >= y1)
        return false;
    const double overlap = Common::computeArea(cv::Point(x0, y0), cv::Point(x1, y1));
    const double areaA = boxArea(a);
    const double areaB = boxArea(b);
    // For a of 11 x 11 inside b of 21 x 21, overlap and smaller area are both 100, so b covers a;
    // a does not cover b because its area is smaller. Boxes of equal area that overlap this far
    // cover each other.
    return overlap / std::min(areaA, areaB) >= 0.9 && areaB >= areaA;
}

bool DetectionFilter::coverObj(const Object& object, const Object& other)
{
    return coverArea(object->getBoundingBox2D(), other->getBoundingBox2D());
}

bool DetectionFilter::hasOneObj(const Object& object, const std::list<Object>& objects)
{
    for (const Object& other : objects)
        if (other && other != object && coverObj(object, other))
            return false;
    return true;
}

bool DetectionFilter::hasOneArea(const cv::Rect& box, const std::vector<cv::Rect>& boxes)
{
    for (const cv::Rect& other : boxes)
        if (&other != &box && coverArea(box, other))
            return true;
    return false;
}

void DetectionFilter::correctBbd(const Object& object, const Image& image)
{
    cv::Rect box = object->getBoundingBox2D();
    // The width is not reduced by the move: x = -5 with width 20 becomes x = 0 with width 20.
    box.x = std::max(box.x, 0);
    box.y = std::max(box.y, 0);
    if (box.width <= 0)
        box.width = 1;
    if (box.height <= 0)
        box.height = 1;
    // Without an image both sizes are 0, so the clipped box has no positive width or height and
    // removeNoisyObj drops the object.
    const int cols = image ? image->img.cols : 0;
    const int rows = image ? image->img.rows : 0;
    // In an image 100 columns wide, x = 90 with width 20 is cut to 10. At x = 120 the width
    // becomes -20, which the caller's size test after clipping relies on to remove the object.
    box.width = std::min(box.width, cols - box.x);
    box.height = std::min(box.height, rows - box.y);
    object->setBoundingBox2D(box);
}

} // namespace f2f
