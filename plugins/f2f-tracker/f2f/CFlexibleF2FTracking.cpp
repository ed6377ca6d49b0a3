#include "f2f/CFlexibleF2FTracking.h"

#include "f2f/CMobileObject.h"
#include "f2f/CMultiVectorsObjects.h"

#include <cstdio>

std::vector<cv::Rect> CFlexibleF2FTracking::vtGlobalSplitObjs;

void CFlexibleF2FTracking::apply(std::shared_ptr<vyr::RGBImageInterface> image,
                                 std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes,
                                 CMultiVectorsObjects& history)
{
    const std::size_t storedFrames = history.frames().size();
    auto frame = std::make_shared<std::vector<std::shared_ptr<CMobileObject>>>();
    // With a sharer, the colour work of all the frame's objects at once.
    const CMobileObject::Colours colours = m_sharer ? CMobileObject::Colours::Later : CMobileObject::Colours::Now;
    for (const QSharedPointer<vyrDataLinkedPhysicalObject>& node : nodes)
        frame->push_back(std::make_shared<CMobileObject>(node, image, m_parameters, colours));
    if (colours == CMobileObject::Colours::Later) {
        std::vector<CMobileObject*> objects;
        for (const std::shared_ptr<CMobileObject>& object : *frame)
            if (object->usesFeature(6))
                objects.push_back(object.get());
        CMobileObject::setDColors(objects, image, m_sharer);
        for (CMobileObject* object : objects)
            object->setDColExt();
    }
    if (storedFrames >= 1)
        history.computeF2FLinks(image, frame);
    history.appendFrame(frame, image);
    history.removeOldObjects();
    vtGlobalSplitObjs.clear();
}

void CFlexibleF2FTracking::release()
{
    std::printf(" release is called \n ");
    std::fflush(stdout);
}
