/*
 * Splits an event into a record that holds the fields and a class that reads and writes them. The
 * record hangs on the d_ptr of the base, and d() gives it back its real type for the accessors.
 * Values go in and come out one at a time, and nothing ties one field to another, so whoever fills
 * an event has to keep them consistent.
 */
#pragma once

#include "CSynchronizer.h"
#include "vyrAbstractData.h"

#include <string>

class vyrDataEventPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataEventPrivate() = default;
    vyrDataEventPrivate(const vyrDataEventPrivate&) = default;
    ~vyrDataEventPrivate() override = default;

    std::string alarmLevel;
    CSynchronizer begin;
    double confidence = 0.0;
    double duration = 0.0;
    CSynchronizer end;
    unsigned int id = 0;
    double latency = 0.0;
    std::string name;
    std::string type;
    // Stays -1 until an actor is set, so actor 0 can be told from none; the event's own id has no
    // such mark, as it starts at 0.
    int involvedActorId = -1;
};

// One recognised event: a scenario instance holding from a begin stamp to an
// end stamp, with the actor it involves. The class interprets no field.
class vyrDataEvent : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrDataEvent();
    vyrDataEvent(const vyrDataEvent& other);
    ~vyrDataEvent() override;

    vyrDataEvent& operator=(const vyrDataEvent& other);

    QString identifier() const override;
    vyrDataEvent* clone() const override;
    void copy(const mroAbstractObject& other) override;

    void setKIVAlarmLevel(std::string alarmLevel);
    std::string getKIVAlarmLevel() const;
    void setKIVBegin(const CSynchronizer& begin);
    const CSynchronizer& getKIVBegin() const;
    void setKIVEnd(const CSynchronizer& end);
    const CSynchronizer& getKIVEnd() const;
    void setKIVConfidence(double confidence);
    double getKIVConfidence() const;
    void setKIVDuration(double duration);
    double getKIVDuration() const;
    void setKIVId(unsigned int id);
    unsigned int getKIVId() const;
    void setKIVLatency(double latency);
    double getKIVLatency() const;
    void setKIVName(std::string name);
    std::string getKIVName() const;
    void setKIVType(std::string type);
    std::string getKIVType() const;
    void setInvolvedActorId(int actorId);
    int getInvolvedActorId() const;

private:
    // The cast holds because both constructors hand the base a vyrDataEventPrivate; a new
    // constructor has to do the same.
    vyrDataEventPrivate* d() { return static_cast<vyrDataEventPrivate*>(d_ptr); }
    const vyrDataEventPrivate* d() const { return static_cast<const vyrDataEventPrivate*>(d_ptr); }
};
