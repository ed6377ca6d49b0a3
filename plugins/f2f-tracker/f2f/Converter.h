#pragma once

#include "f2f/CRect.h"

#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <memory>
#include <vector>

class vyrDataLinkedPhysicalObject;
class vyrDataPhysicalObject;

namespace f2f {

// Converts the image boxes of the platform (cv::Rect) to the tracker's own
// box type, unchanged: no clipping, no normalising.
class Converter
{
public:
    virtual ~Converter() = default;

    CRect convertVyrToWcxBdb2D(cv::Rect box) const;
    // The boxes of the nodes' physical objects, in list order.
    std::vector<CRect> convertToVtWcxBdb2D(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes) const;
    std::vector<CRect> convertToVtWcxBdb2D(const std::list<std::shared_ptr<vyrDataPhysicalObject>>& objects) const;
    // The box centre, with integer halves.
    cv::Point computePosition2D(const cv::Rect& box) const;
};

} // namespace f2f
