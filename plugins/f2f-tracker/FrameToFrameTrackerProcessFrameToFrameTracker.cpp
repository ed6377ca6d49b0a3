/*
 * Links the objects detected in one frame to those of earlier frames and turns the links into
 * actors. A parameter file must be read first, since both stages give back empty lists until then.
 * In each frame, apply lets the driver make nodes from the detections, and applyLTT passes these
 * nodes, with the history kept by that same driver, to the long-term stage. The driver and the
 * long-term stage keep their state between calls, so frames have to come in order.
 */
#include "FrameToFrameTrackerProcessFrameToFrameTracker.h"

#include "f2f/RGBImageInterface.h"
#include "ltt/Constant.h"

#include "mroAbstractProcessFactory.h"
#include "vyrDataActor.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"
#include "vyrLog.h"

#include <cstdio>
#include <iostream>
#include <memory>

mroAbstractProcess* createFrameToFrameTrackerProcessFrameToFrameTracker()
{
    return new FrameToFrameTrackerProcessFrameToFrameTracker;
}

FrameToFrameTrackerProcessFrameToFrameTracker::FrameToFrameTrackerProcessFrameToFrameTracker()
    : vyrAbstractProcessFrameToFrameTracker(new FrameToFrameTrackerProcessFrameToFrameTrackerPrivate)
{
    m_driver.init();
}

// Only the toolkit's private part is taken over. The call count starts at 0 again, so the copy's
// first applyLTT follows the first-frame path.
FrameToFrameTrackerProcessFrameToFrameTracker::FrameToFrameTrackerProcessFrameToFrameTracker(
    const FrameToFrameTrackerProcessFrameToFrameTracker& other)
    : vyrAbstractProcessFrameToFrameTracker(new FrameToFrameTrackerProcessFrameToFrameTrackerPrivate(
          *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)))
{
    m_driver.init();
}

FrameToFrameTrackerProcessFrameToFrameTracker::~FrameToFrameTrackerProcessFrameToFrameTracker() = default;

FrameToFrameTrackerProcessFrameToFrameTracker& FrameToFrameTrackerProcessFrameToFrameTracker::operator=(
    const FrameToFrameTrackerProcessFrameToFrameTracker& other)
{
    mroAbstractProcess::copy(other);
    // The identifiers differ only when one side is a subclass that overrides identifier(); the
    // difference is logged and changes nothing else.
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
    return *this;
}

// Carries out the registration at each call, despite its name, and returns the factory's answer.
bool FrameToFrameTrackerProcessFrameToFrameTracker::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker"),
        createFrameToFrameTrackerProcessFrameToFrameTracker, QStringLiteral("vyrAbstractProcessFrameToFrameTracker"));
}

QString FrameToFrameTrackerProcessFrameToFrameTracker::identifier() const
{
    return QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker");
}

void FrameToFrameTrackerProcessFrameToFrameTracker::setParameterFile(const std::string& fileName, std::string folder)
{
    // Read into a local object, so a refused file leaves m_parameters and both stages as they
    // were.
    Parameters read;
    if (!read.setVals(folder + fileName)) {
        VYR_LOG(17) << "Tracker parameter file" << (folder + fileName).c_str()
                    << "could not be read; the previous parameters stay";
        setConfigurationError("the tracker parameter file " + folder + fileName + " was refused");
        return;
    }
    setConfigurationError(std::string());
    // Must come before the copies below, so that m_parameters, the driver and the long-term stage
    // all get the same adjusted weights.
    read.forceSomeSpecificFeatureWeights();
    m_parameters = read;
    m_driver.setParameters(m_parameters);
    m_longTerm.setParameters(m_parameters);
}

void FrameToFrameTrackerProcessFrameToFrameTracker::apply(const vyrDataImage& colour, const PhysicalObjs& objects,
                                                          std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& nodes)
{
    // Cleared before the configured() test, so an early return cannot leave the nodes of a former
    // frame with the caller.
    nodes.clear();
    std::cout << "-------------- Begin F2F --------------" << std::endl;
    std::cout << "Frame ID : " << getSynchronizer().getFrameNumber() << std::endl;
    if (!configured()) {
        VYR_LOG(17) << "Tracker: apply before a parameter file was read; no node made";
        std::cout << "-------------- End F2F --------------" << std::endl;
        return;
    }
    // The driver works on shared pointers while the caller's list holds plain objects, hence one
    // copy per detection.
    auto image = std::make_shared<vyr::RGBImageInterface>(colour.getImage());
    std::list<std::shared_ptr<vyrDataPhysicalObject> > copies;
    for (const vyrDataPhysicalObject& object : objects)
        copies.push_back(std::make_shared<vyrDataPhysicalObject>(object));
    m_driver.apply(image, copies, nodes);
    std::cout << " nb LPOs created  " << nodes.size() << std::endl;
    copies.clear();
    std::cout << "-------------- End F2F --------------" << std::endl;
}

void FrameToFrameTrackerProcessFrameToFrameTracker::applyLTT(
    const std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& nodes,
    std::list<QSharedPointer<vyrDataActor> >& actors)
{
    std::cout << "--------Zem LTT start---------" << std::endl;
    actors.clear();
    if (!configured()) {
        VYR_LOG(17) << "Tracker: applyLTT before a parameter file was read; no actor made";
        std::cout << "---------Zem LTT end---------" << std::endl;
        return;
    }
    // The count rises only at the end of a completed call. Two calls turned away for want of
    // parameters leave it at 0, so the third, once configured, still takes the first-frame path. A
    // later parameter file does not reset it.
    if (m_nbLTTCalls == 0)
        ltt::Constant::init();
    // This is the stamp of the last setSynchronizer, which must therefore belong to the frame of
    // these nodes.
    m_longTerm.setSync(getSynchronizer());
    std::vector<std::shared_ptr<ltt::CTPObject> > created;
    if (m_nbLTTCalls == 0)
        m_longTerm.createObjsFirstFrame(nodes, m_driver.history(), actors, created);
    else
        m_longTerm.setLinkByHungarian(nodes, m_driver.history(), actors, created);
    // Either branch gathers its new objects in `created`; they are handed over after the linking
    // and before old ones are removed.
    m_longTerm.addVtTPO(created);
    m_longTerm.removeOldTPO();
    m_nbLTTCalls += 1;
    std::cout << "---------Zem LTT end---------" << std::endl;
}
