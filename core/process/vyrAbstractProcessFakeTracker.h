/*
 * Declares the interface that takes physical objects in through setPhysicalObjs and gives actors
 * back through getActors, with a private part that subclasses can extend.
 */
#pragma once

#include "PhysicalObjs.h"
#include "vyrAbstractProcess.h"

#include <QSharedPointer>

#include <list>

class vyrDataActor;

// The identity-tracker family keeps no fields of its own.
class vyrAbstractProcessFakeTrackerPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessFakeTrackerPrivate() = default;
    // Takes the base type, so a copy carries over base state only; a subclass that adds fields
    // must copy them itself.
    explicit vyrAbstractProcessFakeTrackerPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessFakeTrackerPrivate() override = default;
};

// Turns a frame's physical objects into actors without tracking.
class vyrAbstractProcessFakeTracker : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessFakeTracker();
    vyrAbstractProcessFakeTracker(const vyrAbstractProcessFakeTracker& other);
    ~vyrAbstractProcessFakeTracker() override;

    virtual void setPhysicalObjs(const PhysicalObjs& objects);
    // The pointers are to const actors, so callers can read but not change them through this list.
    virtual const std::list<QSharedPointer<const vyrDataActor> > getActors() const;

protected:
    explicit vyrAbstractProcessFakeTracker(vyrAbstractProcessFakeTrackerPrivate* dd,
                                           QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
