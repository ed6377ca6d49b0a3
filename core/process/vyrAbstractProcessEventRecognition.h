#pragma once

#include "vyrAbstractProcess.h"

#include <QSharedPointer>

#include <list>
#include <string>

class vyrDataActor;
class vyrDataEvent;

// The actors handed in for the frame and the list the default
// getCurrentFrameEvents returns a copy of.
class vyrAbstractProcessEventRecognitionPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessEventRecognitionPrivate() = default;
    vyrAbstractProcessEventRecognitionPrivate(const vyrAbstractProcessEventRecognitionPrivate&) = default;
    ~vyrAbstractProcessEventRecognitionPrivate() override = default;

    std::list<QSharedPointer<const vyrDataActor> > actors;
    std::list<QSharedPointer<vyrDataEvent> > events;
};

// Event recognition: events recognised in the actors of each frame.
class vyrAbstractProcessEventRecognition : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessEventRecognition();
    // The copy holds the same actors and events, in new lists.
    vyrAbstractProcessEventRecognition(const vyrAbstractProcessEventRecognition& other);
    ~vyrAbstractProcessEventRecognition() override;

    virtual void setActors(std::list<QSharedPointer<const vyrDataActor> > actors);
    virtual std::list<QSharedPointer<vyrDataEvent> > getCurrentFrameEvents();
    virtual std::list<QSharedPointer<vyrDataEvent> > getAllFramesEvents();
    virtual bool performEventRecognition() = 0;
    virtual void setParameterFile(const std::string& path);
    virtual bool getParamSaveXML1File();
    virtual std::string getParamXML1FileName();
    virtual void init();
    virtual void setCommonFilePath(const std::string& directory);
    virtual std::string generateEventListStorageStream();
    virtual std::string generateEventListStreamToNotify();
    // Ends the event log, when the implementation writes one (nothing by
    // default); outputError() says why when it could not.
    virtual void closeEventLog();

protected:
    explicit vyrAbstractProcessEventRecognition(vyrAbstractProcessEventRecognitionPrivate* dd,
                                                QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }

private:
    vyrAbstractProcessEventRecognitionPrivate* d_func()
    {
        return static_cast<vyrAbstractProcessEventRecognitionPrivate*>(d_ptr);
    }
    const vyrAbstractProcessEventRecognitionPrivate* d_func() const
    {
        return static_cast<const vyrAbstractProcessEventRecognitionPrivate*>(d_ptr);
    }
};
