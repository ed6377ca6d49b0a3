#pragma once

#include "vyrAbstractProcess.h"

#include <QList>
#include <QSharedPointer>

#include <string>

class vyrAbstractDataCalibration;
class vyrDataActor;
class vyrDataContext;
class vyrDataImage;

// The last inputs handed in; a copy holds all five fields of its source.
class vyrAbstractProcessGroupTrackerPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessGroupTrackerPrivate() = default;
    vyrAbstractProcessGroupTrackerPrivate(const vyrAbstractProcessGroupTrackerPrivate&) = default;
    ~vyrAbstractProcessGroupTrackerPrivate() override = default;

    QSharedPointer<vyrAbstractDataCalibration> calibration;
    QSharedPointer<vyrDataContext> context;
    QList<QSharedPointer<vyrDataActor> > actors;
    QSharedPointer<vyrDataImage> frame;
    std::string parameterFile;
};

// Tracking of groups of actors. The family stores its inputs; the tracking
// itself is the implementation's.
class vyrAbstractProcessGroupTracker : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessGroupTracker();
    vyrAbstractProcessGroupTracker(const vyrAbstractProcessGroupTracker& other);
    ~vyrAbstractProcessGroupTracker() override;

    virtual void setParameterFile(const std::string& path);
    virtual void setFrame(QSharedPointer<vyrDataImage> frame);
    virtual void setActors(QList<QSharedPointer<vyrDataActor> >& actors);
    // True when the groups of the frame were computed.
    virtual bool track() = 0;
    // Forgets the groups followed so far.
    virtual void reset() = 0;
    // The stored list itself.
    virtual QList<QSharedPointer<vyrDataActor> >& getActors();

    void setCalibration(QSharedPointer<vyrAbstractDataCalibration>& calibration);
    void setContext(QSharedPointer<vyrDataContext>& context);

protected:
    explicit vyrAbstractProcessGroupTracker(vyrAbstractProcessGroupTrackerPrivate* dd,
                                            QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessGroupTrackerPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessGroupTrackerPrivate*>(d_ptr);
    }
    const vyrAbstractProcessGroupTrackerPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessGroupTrackerPrivate*>(d_ptr);
    }
};
