/*
 * Turns single boxes and the boxes of node or object lists into CRect, and gives the centre of a
 * box. The list overloads go through convertVyrToWcxBdb2D, so a change there reaches them too.
 */
#include "f2f/Converter.h"

#include "f2f/CConverterF2F.h"
#include "f2f/Common.h"

#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

namespace f2f {

CRect Converter::convertVyrToWcxBdb2D(cv::Rect box) const
{
    return CConverterF2F::convertVYRtoWcxBdb(box);
}

std::vector<CRect>
Converter::convertToVtWcxBdb2D(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes) const
{
    // Entry i of the result belongs to the i-th node. The node and its physicalObject are
    // dereferenced unchecked, so neither may be null.
    std::vector<CRect> boxes;
    boxes.reserve(nodes.size());
    for (const auto& node : nodes)
        boxes.push_back(convertVyrToWcxBdb2D(node->physicalObject->getBoundingBox2D()));
    return boxes;
}

std::vector<CRect> Converter::convertToVtWcxBdb2D(const std::list<std::shared_ptr<vyrDataPhysicalObject>>& objects) const
{
    std::vector<CRect> boxes;
    boxes.reserve(objects.size());
    for (const auto& object : objects)
        boxes.push_back(convertVyrToWcxBdb2D(object->getBoundingBox2D()));
    return boxes;
}

cv::Point Converter::computePosition2D(const cv::Rect& box) const
{
    return Common::getCenterPoint(box);
}

} // namespace f2f
