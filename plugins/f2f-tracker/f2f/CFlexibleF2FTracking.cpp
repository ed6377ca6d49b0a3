/*
 * Turns one frame's nodes into mobile objects, completes their colours in a batch, links them to
 * the stored frames and then stores them in the history.
 */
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
    // The dominant colours of all the frame's objects at once, shared with
    // the sharer's thread when there is one.
    std::vector<CMobileObject*> coloured;
    for (const QSharedPointer<vyrDataLinkedPhysicalObject>& node : nodes) {
        // The frame's shared pointers own the objects, so the raw pointers in coloured stay valid
        // while the vector grows.
        frame->push_back(std::make_shared<CMobileObject>(node, image, m_parameters, CMobileObject::Colours::Later));
        if (frame->back()->usesFeature(6))
            coloured.push_back(frame->back().get());
    }
    CMobileObject::setDColors(coloured, image, m_sharer);
    for (CMobileObject* object : coloured)
        object->setDColExt();
    // Linking runs before appendFrame, so the new frame is not yet in the history it is compared
    // with; the very first frame gets no links.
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
