#pragma once

#include "f2f/Parameters.h"
#include "f2f/ParametrableF2Ftracking.h"
#include "ltt/CMultiVectorTPObject.h"

#include "vyrAbstractProcessFrameToFrameTracker.h"

class FrameToFrameTrackerProcessFrameToFrameTrackerPrivate : public vyrAbstractProcessFrameToFrameTrackerPrivate
{
public:
    FrameToFrameTrackerProcessFrameToFrameTrackerPrivate() = default;
    explicit FrameToFrameTrackerProcessFrameToFrameTrackerPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessFrameToFrameTrackerPrivate(base)
    {
    }
    ~FrameToFrameTrackerProcessFrameToFrameTrackerPrivate() override = default;
};

// The frame-to-frame tracker. Per frame: setSynchronizer with the frame's
// stamp, apply with the colour image and the frame's detections (returns the
// frame's nodes, linked to the nodes of the preceding frames), then applyLTT
// with exactly those nodes (returns one actor per node; actor identifiers are
// person numbers starting at 1 per tracker).
//
// Node identifiers come from one counter for the whole program; calls into
// several trackers of one program must not overlap.
class FrameToFrameTrackerProcessFrameToFrameTracker : public vyrAbstractProcessFrameToFrameTracker
{
    Q_OBJECT
public:
    FrameToFrameTrackerProcessFrameToFrameTracker();
    // Takes the stamp and specific parameters only: a fresh, unconfigured
    // tracker.
    FrameToFrameTrackerProcessFrameToFrameTracker(const FrameToFrameTrackerProcessFrameToFrameTracker& other);
    ~FrameToFrameTrackerProcessFrameToFrameTracker() override;
    // Copies the toolkit's process part only.
    FrameToFrameTrackerProcessFrameToFrameTracker& operator=(const FrameToFrameTrackerProcessFrameToFrameTracker& other);

    static bool registered();
    QString identifier() const override;

    // Reads the parameter file at `folder` + `fileName` (joined as they are)
    // and hands it to every stage. A file that cannot be read is logged,
    // configurationError() names it, and the tracker keeps its previous
    // parameters.
    void setParameterFile(const std::string& fileName, std::string folder) override;
    // Frame-to-frame linking; before a parameter file was read it returns no
    // node and logs why.
    void apply(const vyrDataImage& colour, const PhysicalObjs& objects,
               std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& nodes) override;
    // Long-term tracking of the nodes the preceding apply returned.
    void applyLTT(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& nodes,
                  std::list<QSharedPointer<vyrDataActor> >& actors) override;

    bool configured() const { return !m_parameters.vtFtWeights.empty(); }
    const vyr::ParametrableF2Ftracking& driver() const { return m_driver; }
    const ltt::CMultiVectorTPObject& longTerm() const { return m_longTerm; }

private:
    vyr::ParametrableF2Ftracking m_driver;
    Parameters m_parameters;
    double m_nbLTTCalls = 0.0;
    ltt::CMultiVectorTPObject m_longTerm;
};

mroAbstractProcess* createFrameToFrameTrackerProcessFrameToFrameTracker();
