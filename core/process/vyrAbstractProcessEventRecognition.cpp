/*
 * Holds the inputs and results of event recognition and supplies quiet defaults around the pure
 * performEventRecognition. Actors go in through setActors, and getCurrentFrameEvents hands out the
 * stored events, which no code here adds to.
 */
#include "vyrAbstractProcessEventRecognition.h"

#include "vyrLog.h"

vyrAbstractProcessEventRecognition::vyrAbstractProcessEventRecognition()
    : vyrAbstractProcess(new vyrAbstractProcessEventRecognitionPrivate, nullptr)
{
}

// Copies the whole private part through d_func, so the lists are separate but their pointers lead
// to the same actors and events.
vyrAbstractProcessEventRecognition::vyrAbstractProcessEventRecognition(
    const vyrAbstractProcessEventRecognition& other)
    : vyrAbstractProcess(new vyrAbstractProcessEventRecognitionPrivate(*other.d_func()), other.parent())
{
}

vyrAbstractProcessEventRecognition::~vyrAbstractProcessEventRecognition() = default;

// Swapping with the by-value parameter avoids a second list copy; the previous actors leave with
// the parameter.
void vyrAbstractProcessEventRecognition::setActors(std::list<QSharedPointer<const vyrDataActor> > actors)
{
    d_func()->actors.swap(actors);
}

std::list<QSharedPointer<vyrDataEvent> > vyrAbstractProcessEventRecognition::getCurrentFrameEvents()
{
    return d_func()->events;
}

// Stays empty even when the current-frame list holds events.
std::list<QSharedPointer<vyrDataEvent> > vyrAbstractProcessEventRecognition::getAllFramesEvents()
{
    return std::list<QSharedPointer<vyrDataEvent> >();
}

void vyrAbstractProcessEventRecognition::setParameterFile(const std::string&)
{
    VYR_DEFAULT_NOTICE();
}

// The default is true although getParamXML1FileName returns an empty name, so true does not
// promise a name.
bool vyrAbstractProcessEventRecognition::getParamSaveXML1File()
{
    return true;
}

std::string vyrAbstractProcessEventRecognition::getParamXML1FileName()
{
    return std::string();
}

void vyrAbstractProcessEventRecognition::init()
{
}

void vyrAbstractProcessEventRecognition::setCommonFilePath(const std::string&)
{
    VYR_DEFAULT_NOTICE();
}

std::string vyrAbstractProcessEventRecognition::generateEventListStorageStream()
{
    return std::string();
}

std::string vyrAbstractProcessEventRecognition::generateEventListStreamToNotify()
{
    return std::string();
}

void vyrAbstractProcessEventRecognition::closeEventLog()
{
}
