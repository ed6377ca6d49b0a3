#pragma once

#include "PhysicalObjs.h"
#include "vyrAbstractProcess.h"

#include <QSharedPointer>

#include <list>
#include <string>

class vyrDataActor;
class vyrDataImage;
class vyrDataLinkedPhysicalObject;

// The tracker family keeps no fields of its own.
class vyrAbstractProcessFrameToFrameTrackerPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessFrameToFrameTrackerPrivate() = default;
    explicit vyrAbstractProcessFrameToFrameTrackerPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessFrameToFrameTrackerPrivate() override = default;
};

// Frame-to-frame linking of physical objects and long-term tracking of
// actors; every operation is the implementation's.
class vyrAbstractProcessFrameToFrameTracker : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessFrameToFrameTracker();
    vyrAbstractProcessFrameToFrameTracker(const vyrAbstractProcessFrameToFrameTracker& other);
    ~vyrAbstractProcessFrameToFrameTracker() override;

    // The path is the folder followed by the file name, joined as they are.
    virtual void setParameterFile(const std::string& fileName, std::string folder) = 0;
    virtual void apply(const vyrDataImage& colour, const PhysicalObjs& objects,
                       std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& linked) = 0;
    virtual void applyLTT(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject> >& linked,
                          std::list<QSharedPointer<vyrDataActor> >& actors) = 0;

protected:
    explicit vyrAbstractProcessFrameToFrameTracker(vyrAbstractProcessFrameToFrameTrackerPrivate* dd,
                                                   QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
