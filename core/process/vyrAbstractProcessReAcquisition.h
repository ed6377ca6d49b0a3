#pragma once

#include "vyrAbstractProcess.h"

#include <QList>
#include <QSharedPointer>

#include <string>

class vyrDataActor;
class vyrDataImage;

// Inputs of a re-acquisition and the output list the implementation fills.
class vyrAbstractProcessReAcquisitionPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessReAcquisitionPrivate() = default;
    // A copy shares the image and holds the input actors; its path and its
    // output list start empty.
    vyrAbstractProcessReAcquisitionPrivate(const vyrAbstractProcessReAcquisitionPrivate& other)
        : vyrAbstractProcessPrivate(other), image(other.image), actors(other.actors)
    {
    }
    ~vyrAbstractProcessReAcquisitionPrivate() override = default;

    QSharedPointer<vyrDataImage> image;
    QList<QSharedPointer<vyrDataActor> > actors;
    std::string mtsPath;
    QList<QSharedPointer<vyrDataActor> > outputActors;
};

// Re-acquisition of actors from an image; the work is the implementation's.
class vyrAbstractProcessReAcquisition : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessReAcquisition();
    vyrAbstractProcessReAcquisition(const vyrAbstractProcessReAcquisition& other);
    ~vyrAbstractProcessReAcquisition() override;

    // True when the output actors were computed.
    virtual bool reacquire() = 0;

    void setImage(QSharedPointer<vyrDataImage> image);
    void setMTSPath(std::string path);
    void setActors(QList<QSharedPointer<vyrDataActor> > actors);
    // A copy of the output list (not of the input actors).
    QList<QSharedPointer<vyrDataActor> > getActors();

protected:
    explicit vyrAbstractProcessReAcquisition(vyrAbstractProcessReAcquisitionPrivate* dd,
                                             QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessReAcquisitionPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessReAcquisitionPrivate*>(d_ptr);
    }
    const vyrAbstractProcessReAcquisitionPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessReAcquisitionPrivate*>(d_ptr);
    }
};
