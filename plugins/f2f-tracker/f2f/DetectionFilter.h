#pragma once

#include "f2f/Parameters.h"

#include <opencv2/core/types.hpp>

#include <list>
#include <memory>
#include <vector>

class vyrDataPhysicalObject;

namespace vyr {
class RGBImageInterface;
}

namespace f2f {

// Limits of the detection filter, one set for the library, rewritten from the
// parameter set at the start of every filtering call.
extern double widthMin3DThreshold;
extern double widthMax3DThreshold;
extern double heightMin3DThreshold;
extern double heightMax3DThreshold;
extern double depthMin3DThreshold;
extern double depthMax3DThreshold;
extern double minArea2D;
extern bool useClassification;

// Removes the detections of a frame that cannot be a tracked object and clips
// the boxes of the others to the image.
//
// An object passes when its image box is at least one pixel wide and high and
// its 3-D width, height and depth and its box area lie within the limits of
// the parameter set (bounds inclusive; a value that is not a number fails).
// A box that lies wholly right of or below the image has nothing left once
// clipped and is removed as well.
class DetectionFilter
{
public:
    using Object = std::shared_ptr<vyrDataPhysicalObject>;
    using Image = std::shared_ptr<vyr::RGBImageInterface>;

    // The kept objects, in input order, the same objects as the input's with
    // their boxes clipped. With removeCovered, an object that another object
    // covers is removed too.
    static std::list<Object> removeNoisyObj(std::list<Object>& objects, const Image& image, bool removeCovered,
                                            Parameters parameters);

    static bool isMobileObj(const Object& object, const std::list<Object>& objects, bool removeCovered);
    static bool isInXZone(const Object&) { return true; }
    static bool isCorrectSize(const Object& object);
    static bool isCorrectType(const Object& object);
    // Whether box `a` is covered by box `b`: their overlap is at least 0.9 of
    // the smaller box and `b` is at least as large as `a`.
    static bool coverArea(const cv::Rect& a, const cv::Rect& b);
    static bool coverObj(const Object& object, const Object& other);
    // True when no other object of the list covers the object.
    static bool hasOneObj(const Object& object, const std::list<Object>& objects);
    // True when another element of the vector (told apart by address) covers
    // the box.
    static bool hasOneArea(const cv::Rect& box, const std::vector<cv::Rect>& boxes);
    // Moves a box reaching left of or above the image to its edge, then cuts
    // it at the right and bottom edges.
    static void correctBbd(const Object& object, const Image& image);
};

} // namespace f2f
