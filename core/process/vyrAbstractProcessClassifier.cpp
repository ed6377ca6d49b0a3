/*
 * Keeps the input and output of a blob classification: the setters store the calibration and the
 * blobs for classify(), which a subclass supplies, and getPhysicalObjects() hands out the result
 * list.
 */
#include "vyrAbstractProcessClassifier.h"

vyrAbstractProcessClassifier::vyrAbstractProcessClassifier()
    : vyrAbstractProcess(new vyrAbstractProcessClassifierPrivate, nullptr)
{
}

vyrAbstractProcessClassifier::vyrAbstractProcessClassifier(const vyrAbstractProcessClassifier& other)
    : vyrAbstractProcess(new vyrAbstractProcessClassifierPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessClassifier::~vyrAbstractProcessClassifier() = default;

void vyrAbstractProcessClassifier::setCalibration(QSharedPointer<vyrAbstractDataCalibration>& calibration)
{
    d_func()->calibration = calibration;
}

void vyrAbstractProcessClassifier::setBlobs(QList<QSharedPointer<vyrDataBlob> >& blobs)
{
    d_func()->blobs = blobs;
}

QList<QSharedPointer<vyrDataPhysicalObject> >& vyrAbstractProcessClassifier::getPhysicalObjects()
{
    // The reference is to the stored list itself, so a caller's changes show in this object.
    return d_func()->physicalObjects;
}
