#pragma once

#include "f2f/Parameters.h"

#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <memory>
#include <vector>

class CMultiVectorsObjects;
class PassSharer;
class vyrDataLinkedPhysicalObject;

namespace vyr {
class RGBImageInterface;
}

// The linking of one frame: builds a mobile object per node of the frame,
// links them to the frames of the history window and stores the frame there.
// The driver makes one per frame from its parameter set, and may lend it a
// PassSharer for the mobile objects' colour work, which is done for all the
// frame's objects at once.
class CFlexibleF2FTracking
{
public:
    explicit CFlexibleF2FTracking(const Parameters& parameters, PassSharer* sharer = nullptr)
        : m_parameters(parameters), m_sharer(sharer)
    {
    }

    void apply(std::shared_ptr<vyr::RGBImageInterface> image,
               std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes, CMultiVectorsObjects& history);

    void release();

    // Boxes of split objects, consulted by the mobile objects' feature state;
    // nothing fills it, and it is emptied after every frame's linking.
    static std::vector<cv::Rect> vtGlobalSplitObjs;

private:
    Parameters m_parameters;
    PassSharer* m_sharer;
};
