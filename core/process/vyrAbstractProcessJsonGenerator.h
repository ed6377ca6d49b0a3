#pragma once

#include "vyrAbstractProcess.h"

#include <QSharedPointer>
#include <QtGlobal>

#include <list>
#include <string>

class vyrDataActor;
class vyrDataEvent;

// Fields for an implementation to fill; the family's defaults store nothing.
class vyrAbstractProcessJsonGeneratorPrivate : public vyrAbstractProcessPrivate
{
public:
    vyrAbstractProcessJsonGeneratorPrivate() = default;
    // A copy keeps the base part only.
    explicit vyrAbstractProcessJsonGeneratorPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessPrivate(base)
    {
    }
    ~vyrAbstractProcessJsonGeneratorPrivate() override = default;

    int frameNumber = 0;
    qint64 timestamp = 0;
    std::list<QSharedPointer<const vyrDataActor> > actors;
    std::list<QSharedPointer<vyrDataEvent> > events;
};

// A JSON text from a frame's actors and events.
class vyrAbstractProcessJsonGenerator : public vyrAbstractProcess
{
    Q_OBJECT
public:
    vyrAbstractProcessJsonGenerator();
    vyrAbstractProcessJsonGenerator(const vyrAbstractProcessJsonGenerator& other);
    ~vyrAbstractProcessJsonGenerator() override;

    // "vyrAbstractProcessJsonGenerator".
    QString identifier() const override;
    // A new family instance made by the copy constructor.
    vyrAbstractProcessJsonGenerator* clone() const override;
    // The toolkit's copy; warns when the other object is of another type.
    void copy(const mroAbstractObject& other) override;
    vyrAbstractProcessJsonGenerator& operator=(const vyrAbstractProcessJsonGenerator& other);

    virtual void setActors(std::list<QSharedPointer<const vyrDataActor> > actors);
    virtual void setEvents(std::list<QSharedPointer<vyrDataEvent> > events);
    virtual void setFrameNumber(int frameNumber);
    virtual void setTimestamp(qint64 timestamp);
    virtual std::string generateJsonString();

protected:
    explicit vyrAbstractProcessJsonGenerator(vyrAbstractProcessJsonGeneratorPrivate* dd,
                                             QObject* parent = nullptr)
        : vyrAbstractProcess(dd, parent)
    {
    }
};
