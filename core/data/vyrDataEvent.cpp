/*
 * Keeps the values of one event in a private record reached through d(), with plain setters and
 * getters that neither check nor combine them. The copy constructor, and clone() through it,
 * duplicates the record in one step, while assignment goes through copy(), which fills an existing
 * record field by field. A field added to the record must therefore be added to copy() too, or
 * assigned events will differ from cloned ones.
 */
#include "vyrDataEvent.h"

#include "vyrLog.h"

vyrDataEvent::vyrDataEvent() : vyrAbstractData(new vyrDataEventPrivate, nullptr) {}

// The new event gets a record of its own and passes the source's parent on to the base.
vyrDataEvent::vyrDataEvent(const vyrDataEvent& other)
    : vyrAbstractData(new vyrDataEventPrivate(*other.d()), other.parent())
{
}

vyrDataEvent::~vyrDataEvent() = default;

vyrDataEvent& vyrDataEvent::operator=(const vyrDataEvent& other)
{
    copy(other);
    return *this;
}

QString vyrDataEvent::identifier() const
{
    return QStringLiteral("vyrDataEvent");
}

vyrDataEvent* vyrDataEvent::clone() const
{
    return new vyrDataEvent(*this);
}

void vyrDataEvent::copy(const mroAbstractObject& other)
{
    // The base part is copied before the type is checked, so a source of another type still goes
    // through the base copy while the event fields keep their old values.
    vyrAbstractData::copy(other);
    const vyrDataEvent* source = qobject_cast<const vyrDataEvent*>(&other);
    // The cast also accepts classes derived from this one; comparing identifiers turns such a
    // source away when it reports another name.
    if (!source || other.identifier() != identifier()) {
        VYR_SLICING_WARNING();
        return;
    }
    vyrDataEventPrivate* p = d();
    p->alarmLevel = source->getKIVAlarmLevel();
    p->begin = source->getKIVBegin();
    p->confidence = source->getKIVConfidence();
    p->duration = source->getKIVDuration();
    p->end = source->getKIVEnd();
    p->id = source->getKIVId();
    p->latency = source->getKIVLatency();
    p->name = source->getKIVName();
    p->type = source->getKIVType();
    p->involvedActorId = source->getInvolvedActorId();
}

void vyrDataEvent::setKIVAlarmLevel(std::string alarmLevel)
{
    d()->alarmLevel = std::move(alarmLevel);
}

std::string vyrDataEvent::getKIVAlarmLevel() const
{
    return d()->alarmLevel;
}

void vyrDataEvent::setKIVBegin(const CSynchronizer& begin)
{
    d()->begin = begin;
}

// Refers to the stored stamp itself: it is valid only while the event lives, and a later
// setKIVBegin() or copy() shows through it.
const CSynchronizer& vyrDataEvent::getKIVBegin() const
{
    return d()->begin;
}

void vyrDataEvent::setKIVEnd(const CSynchronizer& end)
{
    d()->end = end;
}

const CSynchronizer& vyrDataEvent::getKIVEnd() const
{
    return d()->end;
}

void vyrDataEvent::setKIVConfidence(double confidence)
{
    d()->confidence = confidence;
}

double vyrDataEvent::getKIVConfidence() const
{
    return d()->confidence;
}

void vyrDataEvent::setKIVDuration(double duration)
{
    // Independent of the stamps: a new event given a begin and an end still reports 0.0 until a
    // duration is set here.
    d()->duration = duration;
}

double vyrDataEvent::getKIVDuration() const
{
    return d()->duration;
}

void vyrDataEvent::setKIVId(unsigned int id)
{
    d()->id = id;
}

unsigned int vyrDataEvent::getKIVId() const
{
    return d()->id;
}

void vyrDataEvent::setKIVLatency(double latency)
{
    d()->latency = latency;
}

double vyrDataEvent::getKIVLatency() const
{
    return d()->latency;
}

void vyrDataEvent::setKIVName(std::string name)
{
    d()->name = std::move(name);
}

std::string vyrDataEvent::getKIVName() const
{
    return d()->name;
}

void vyrDataEvent::setKIVType(std::string type)
{
    d()->type = std::move(type);
}

std::string vyrDataEvent::getKIVType() const
{
    return d()->type;
}

void vyrDataEvent::setInvolvedActorId(int actorId)
{
    d()->involvedActorId = actorId;
}

int vyrDataEvent::getInvolvedActorId() const
{
    return d()->involvedActorId;
}
