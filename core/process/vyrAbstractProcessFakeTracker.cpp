/*
 * Supplies placeholder behaviour for the tracker family: setPhysicalObjs discards its objects and
 * getActors returns an empty list, each with a notice. Nothing links the two calls until a
 * subclass overrides both.
 */
#include "vyrAbstractProcessFakeTracker.h"

#include "vyrLog.h"

vyrAbstractProcessFakeTracker::vyrAbstractProcessFakeTracker()
    : vyrAbstractProcess(new vyrAbstractProcessFakeTrackerPrivate, nullptr)
{
}

vyrAbstractProcessFakeTracker::vyrAbstractProcessFakeTracker(const vyrAbstractProcessFakeTracker& other)
    : vyrAbstractProcess(new vyrAbstractProcessFakeTrackerPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessFakeTracker::~vyrAbstractProcessFakeTracker() = default;

void vyrAbstractProcessFakeTracker::setPhysicalObjs(const PhysicalObjs&)
{
    VYR_DEFAULT_NOTICE();
}

const std::list<QSharedPointer<const vyrDataActor> > vyrAbstractProcessFakeTracker::getActors() const
{
    // An empty result therefore also occurs after objects were handed in.
    VYR_DEFAULT_NOTICE();
    return std::list<QSharedPointer<const vyrDataActor> >();
}
