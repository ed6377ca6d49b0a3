#pragma once

#include "vyrAbstractProcess.h"

#include <QList>
#include <QSharedPointer>

class vyrAbstractDataCalibration;
class vyrDataBlob;
class vyrDataPhysicalObject;

// The calibration, the blobs to classify and the typed objects that the
// implementation fills.
class vyrAbstractProcessClassifierPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessClassifierPrivate() = default;
    // A copy shares the calibration and the blobs; its object list starts empty.
    vyrAbstractProcessClassifierPrivate(const vyrAbstractProcessClassifierPrivate& other)
        : vyrAbstractProcessPrivate(other), calibration(other.calibration), blobs(other.blobs)
    {
    }
    ~vyrAbstractProcessClassifierPrivate() override = default;

    QSharedPointer<vyrAbstractDataCalibration> calibration;
    QList<QSharedPointer<vyrDataBlob> > blobs;
    QList<QSharedPointer<vyrDataPhysicalObject> > physicalObjects;
};

// Classification: typed physical objects from blobs.
class vyrAbstractProcessClassifier : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessClassifier();
    vyrAbstractProcessClassifier(const vyrAbstractProcessClassifier& other);
    ~vyrAbstractProcessClassifier() override;

    // True on success.
    virtual bool classify() = 0;

    void setCalibration(QSharedPointer<vyrAbstractDataCalibration>& calibration);
    void setBlobs(QList<QSharedPointer<vyrDataBlob> >& blobs);
    QList<QSharedPointer<vyrDataPhysicalObject> >& getPhysicalObjects();

protected:
    explicit vyrAbstractProcessClassifier(vyrAbstractProcessClassifierPrivate* dd,
                                          QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessClassifierPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessClassifierPrivate*>(d_ptr);
    }
    const vyrAbstractProcessClassifierPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessClassifierPrivate*>(d_ptr);
    }
};
