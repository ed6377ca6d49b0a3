/*
 * Stores the inputs of group tracking for a subclass's track to use. Each setter replaces the
 * previous value, and getActors exposes the stored list.
 */
#include "vyrAbstractProcessGroupTracker.h"

vyrAbstractProcessGroupTracker::vyrAbstractProcessGroupTracker()
    : vyrAbstractProcess(new vyrAbstractProcessGroupTrackerPrivate, nullptr)
{
}

vyrAbstractProcessGroupTracker::vyrAbstractProcessGroupTracker(const vyrAbstractProcessGroupTracker& other)
    : vyrAbstractProcess(new vyrAbstractProcessGroupTrackerPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessGroupTracker::~vyrAbstractProcessGroupTracker() = default;

// Keeps the path only; no file is opened here.
void vyrAbstractProcessGroupTracker::setParameterFile(const std::string& path)
{
    d_func()->parameterFile = path;
}

void vyrAbstractProcessGroupTracker::setFrame(QSharedPointer<vyrDataImage> frame)
{
    d_func()->frame = frame;
}

// The list is copied although it arrives by reference: later additions to the caller's list do not
// show here, but the actors themselves are shared.
void vyrAbstractProcessGroupTracker::setActors(QList<QSharedPointer<vyrDataActor> >& actors)
{
    d_func()->actors = actors;
}

// Changes made through this reference alter the stored list directly, and a later setActors
// replaces its contents.
QList<QSharedPointer<vyrDataActor> >& vyrAbstractProcessGroupTracker::getActors()
{
    return d_func()->actors;
}

void vyrAbstractProcessGroupTracker::setCalibration(QSharedPointer<vyrAbstractDataCalibration>& calibration)
{
    d_func()->calibration = calibration;
}

void vyrAbstractProcessGroupTracker::setContext(QSharedPointer<vyrDataContext>& context)
{
    d_func()->context = context;
}
