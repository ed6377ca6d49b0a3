/*
 * Stores the inputs of a re-acquisition and hands out its result. The setters fill the fields that
 * reacquire() can work from, and getActors() reads a separate list.
 */
#include "vyrAbstractProcessReAcquisition.h"

vyrAbstractProcessReAcquisition::vyrAbstractProcessReAcquisition()
    : vyrAbstractProcess(new vyrAbstractProcessReAcquisitionPrivate, nullptr)
{
}

vyrAbstractProcessReAcquisition::vyrAbstractProcessReAcquisition(const vyrAbstractProcessReAcquisition& other)
    : vyrAbstractProcess(new vyrAbstractProcessReAcquisitionPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessReAcquisition::~vyrAbstractProcessReAcquisition() = default;

void vyrAbstractProcessReAcquisition::setImage(QSharedPointer<vyrDataImage> image)
{
    d_func()->image = image;
}

void vyrAbstractProcessReAcquisition::setMTSPath(std::string path)
{
    d_func()->mtsPath = path;
}

void vyrAbstractProcessReAcquisition::setActors(QList<QSharedPointer<vyrDataActor> > actors)
{
    d_func()->actors = actors;
}

QList<QSharedPointer<vyrDataActor> > vyrAbstractProcessReAcquisition::getActors()
{
    // Calling setActors() does not change this list; it stays empty until an implementation fills
    // it.
    return d_func()->outputActors;
}
