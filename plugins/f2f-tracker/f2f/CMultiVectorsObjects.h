#pragma once

#include "f2f/DataPool.h"
#include "f2f/Parameters.h"

#include <QSharedPointer>

#include <memory>
#include <string>
#include <vector>

class CMobileObject;
class vyrDataLinkedPhysicalObject;

namespace vyr {
class RGBImageInterface;
}

// The tracker's memory of its last frames: per stored frame the mobile
// objects of its nodes and its colour image, oldest first, and the
// identifiers the long-term stage continued in each frame.
//
// Each new frame is linked to the previous frame (every stored object against
// every new one) and, for objects whose track was not continued, to older
// frames back to the truncated timeWd frames before the current one. The
// window keeps at most truncated timeWd + 4 frames; a dropped frame's nodes
// are cut out of the tracking graph.
class CMultiVectorsObjects
{
public:
    using Image = std::shared_ptr<vyr::RGBImageInterface>;
    using Frame = std::shared_ptr<std::vector<std::shared_ptr<CMobileObject>>>;

    CMultiVectorsObjects() = default;
    ~CMultiVectorsObjects();
    CMultiVectorsObjects(const CMultiVectorsObjects&) = delete;
    CMultiVectorsObjects& operator=(const CMultiVectorsObjects&) = delete;

    void setParameters(const Parameters& parameters) { m_parameters = parameters; }
    const Parameters& parameters() const { return m_parameters; }
    // A new, empty image history in place of any earlier one.
    void resetImageHistory();

    // Links the new frame's objects to the stored frames (call before the
    // frame is stored, and only when one frame at least is stored).
    void computeF2FLinks(const Image& image, const Frame& sons);
    // The look-back part of the linking; returns the number of sons.
    std::size_t setLinkBackTPO(const Frame& sons, const Image& image);
    // Stores a frame and its image as the newest.
    void appendFrame(const Frame& frame, const Image& image);
    // Drops the oldest frame once the window is full.
    void removeOldObjects();

    // The mobile object of the newest frame whose node has the id of `node`;
    // null (and a log entry) when the newest frame holds none.
    std::shared_ptr<CMobileObject> getMyObjAtT(const QSharedPointer<vyrDataLinkedPhysicalObject>& node) const;

    // Empties the image and frame histories and the continued identifiers,
    // cutting the stored nodes out of the graph.
    void release();
    void printData() const;

    // Mean link score and mean score x reliability of each feature over the
    // best-scored links of the second-newest frame's objects (those that have
    // links): appended to the feature-reliability list and written as one
    // line of `fileName`. An empty vector when fewer than two frames are
    // stored or no object has a link. Returns whether the line was written.
    bool analyseFeatures(const std::string& fileName = "data/var.csv");
    std::vector<std::vector<float>> getMVtFeatureReli() const { return m_vtFeatureReli; }

    const std::vector<Frame>& frames() const { return m_frames; }
    std::size_t imageCount() const { return m_images ? m_images->size() : 0; }
    const std::vector<Image>* images() const { return m_images.get(); }
    // Continued identifiers, one entry per stored frame: the long-term stage
    // adds to them, the linking driver appends the entry of each new frame.
    f2f::DataPool& continuedIds() { return m_continued; }
    const f2f::DataPool& continuedIds() const { return m_continued; }

    // Window length: a frame is dropped when this many are stored.
    int windowLimit() const;

private:
    void releaseFrames();

    std::vector<std::vector<float>> m_vtFeatureReli;
    Parameters m_parameters;
    std::shared_ptr<std::vector<Image>> m_images;
    std::vector<Frame> m_frames;
    f2f::DataPool m_continued;
};
