#pragma once

#include "f2f/CMultiVectorsObjects.h"
#include "f2f/Parameters.h"

#include <QSharedPointer>

#include <list>
#include <memory>

class PassSharer;
class vyrDataLinkedPhysicalObject;
class vyrDataPhysicalObject;

namespace f2f {
class CLearning;
}

namespace vyr {

class RGBImageInterface;

// The frame-to-frame stage of one tracker: per frame it filters the
// detections, makes a numbered node of every one kept, links the nodes to the
// nodes of the preceding frames and stores the frame in its history window.
//
// Node identifiers come from one counter for the whole process (1 for the
// first node ever made), so they are unique across trackers. The history, the
// continued identifiers and the frame counter belong to the tracker.
//
// Where the process may run on three processors or more, the colour work of
// a frame's objects is shared with a thread the tracker keeps (started by the
// first frame with objects, asleep between frames); the links do not depend
// on it.
class ParametrableF2Ftracking
{
public:
    using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
    using Object = std::shared_ptr<vyrDataPhysicalObject>;

    ParametrableF2Ftracking();
    ~ParametrableF2Ftracking();
    ParametrableF2Ftracking(const ParametrableF2Ftracking&) = delete;
    ParametrableF2Ftracking& operator=(const ParametrableF2Ftracking&) = delete;

    // Resets the frame counter and gives the window an empty image history.
    void init();
    // Copies the parameter set into the driver and its history window.
    void setParameters(const Parameters& parameters);
    const Parameters& parameters() const { return m_parameters; }

    // One new node per object, in order, each with the next identifier.
    static std::list<Node> createLPOList(const std::list<Object>& objects);

    // Links one frame; `nodes` receives the frame's new nodes (in the order
    // of the objects kept), its previous content discarded. Needs the weight
    // vector of a parameter file.
    void apply(std::shared_ptr<RGBImageInterface> image, const std::list<Object>& objects, std::list<Node>& nodes);

    // Empties the history window and its continued identifiers.
    void release();
    void updateConfiguration() {}

    CMultiVectorsObjects& history() { return m_history; }
    const CMultiVectorsObjects& history() const { return m_history; }
    // Frames linked since init().
    int frameID() const { return m_frameID; }

    // --- offline learning of feature weights (nothing in the tracking uses it)

    // What one call of doAdaboostLearning() did.
    enum class LearningStep
    {
        Refused,  // the learning period is 0 frames
        Counted,  // the frame was counted
        Learned,  // a learning period ended: learned, then reset for the next
        Finished, // the last frame of the last context: learned, training over
    };

    // Frame counter of the learning; release() sets it to 0.
    static double frameIdAdaBoost;
    // The library's learning object.
    static f2f::CLearning learningAdaboost;
    // Frames of one learning period; 0 (the value at load) refuses to learn.
    static unsigned int learningPeriod;

    // Counts one frame; at the end of each learning period runs the learning
    // and then either reports the end of the training (the last frame of
    // the last context) or resets the learning object.
    static LearningStep doAdaboostLearning();
    void activateLearningFeatures() {}

private:
    CMultiVectorsObjects m_history;
    Parameters m_parameters;
    int m_frameID = 0;
    // Made with the tracker where three processors or more may be used; its
    // thread starts with the first frame that has objects.
    std::unique_ptr<PassSharer> m_colourSharer;
};

} // namespace vyr
