/*
 * Builds and copies the tracker family's private part; as the tracking operations are pure
 * virtual, these constructors run only as part of a subclass object.
 */
#include "vyrAbstractProcessFrameToFrameTracker.h"

vyrAbstractProcessFrameToFrameTracker::vyrAbstractProcessFrameToFrameTracker()
    : vyrAbstractProcess(new vyrAbstractProcessFrameToFrameTrackerPrivate, nullptr)
{
}

// Only base state is copied; subclasses copy their own.
vyrAbstractProcessFrameToFrameTracker::vyrAbstractProcessFrameToFrameTracker(
    const vyrAbstractProcessFrameToFrameTracker& other)
    : vyrAbstractProcess(new vyrAbstractProcessFrameToFrameTrackerPrivate(
                             *static_cast<const vyrAbstractProcessPrivate*>(other.d_ptr)),
                         other.parent())
{
}

vyrAbstractProcessFrameToFrameTracker::~vyrAbstractProcessFrameToFrameTracker() = default;
