/*
 * Reads the activities of an XML event log back into events and zone names, and prints such events
 * as text. Reading goes through the log in document order and lets a later entry replace an
 * earlier one with the same identifier. Events and zones are kept apart and joined again by that
 * identifier when printed. No state is kept between calls.
 */
#include "DemoEventList.h"

#include "vyrNestingDepth.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>

#include <sstream>

namespace {

// An absent or non-numeric attribute reads as 0. When the whole element is absent every field is
// 0, which gives an invalid date and frame number 0.
CSynchronizer stampOf(const QDomElement& time)
{
    const auto field = [&time](const char* name) { return time.attribute(QLatin1String(name)).toInt(); };
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(field("timeYear"), field("timeMonth"), field("timeDay")),
                                QTime(field("timeHour"), field("timeMin"), field("timeSec"), field("timeMs"))));
    stamp.setFrameNumber(static_cast<unsigned>(field("frameID")));
    return stamp;
}

} // namespace

DemoEventList::Log DemoEventList::readLog(const QString& path)
{
    Log read;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QByteArray text = file.readAll();
    QDomDocument log;
    // The depth is measured on the raw text, before setContent builds a tree from it. A log that
    // is not well-formed, such as one cut short, is refused whole and gives an empty Log.
    if (vyrNestingDepth::xml(text) > vyrNestingDepth::maxDepth || !log.setContent(text))
        return read;
    // Activity 7 written in three frames leaves one event here, the last one. The map's order also
    // makes the list come out by identifier.
    std::map<unsigned, QSharedPointer<vyrDataEvent>> byId;
    const QDomNodeList activities = log.elementsByTagName(QStringLiteral("Activity"));
    for (int i = 0; i < activities.size(); ++i) {
        const QDomElement activity = activities.at(i).toElement();
        QSharedPointer<vyrDataEvent> event(new vyrDataEvent);
        event->setKIVId(activity.attribute(QStringLiteral("ID")).toUInt());
        event->setKIVName(activity.attribute(QStringLiteral("name")).toStdString());
        event->setKIVAlarmLevel(activity.attribute(QStringLiteral("AType")).toStdString());
        event->setKIVBegin(stampOf(activity.firstChildElement(QStringLiteral("TimeStart"))));
        event->setKIVEnd(stampOf(activity.firstChildElement(QStringLiteral("TimeEnd"))));
        const QDomNodeList objects = activity.elementsByTagName(QStringLiteral("ActivityPhysicalObject"));
        bool actorFound = false;
        std::string zones;
        for (int k = 0; k < objects.size(); ++k) {
            const QDomElement object = objects.at(k).toElement();
            const QString type = object.attribute(QStringLiteral("type"));
            if (type == QLatin1String("STATIC_ZONE")) {
                zones += (zones.empty() ? "" : ", ") + object.attribute(QStringLiteral("name")).toStdString();
            } else if (type == QLatin1String("OBJECT") && !actorFound) { // the first person named
                event->setInvolvedActorId(object.attribute(QStringLiteral("ID")).toInt());
                actorFound = true;
            }
        }
        // Later frames hold the later end.
        read.zones[event->getKIVId()] = zones;
        byId[event->getKIVId()] = event;
    }
    for (const auto& entry : byId)
        read.events.push_back(entry.second);
    return read;
}

std::string DemoEventList::describe(std::list<QSharedPointer<vyrDataEvent>> events,
                                    const std::map<unsigned, std::string>& zones)
{
    // The list is the function's own copy, so the caller's order stays as it was. The identifier
    // breaks ties, which keeps the text the same from run to run.
    events.sort([](const QSharedPointer<vyrDataEvent>& a, const QSharedPointer<vyrDataEvent>& b) {
        const qint64 aBegin = a->getKIVBegin().toMSecsSinceEpoch();
        const qint64 bBegin = b->getKIVBegin().toMSecsSinceEpoch();
        return aBegin != bBegin ? aBegin < bBegin : a->getKIVId() < b->getKIVId();
    });
    const auto time = [](const CSynchronizer& s) {
        return s.getDateTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString();
    };
    std::ostringstream out;
    for (const QSharedPointer<vyrDataEvent>& event : events) {
        // An event without an entry and one with an empty zone text both print "-".
        const auto zone = zones.find(event->getKIVId());
        out << "  " << time(event->getKIVBegin()) << " to " << time(event->getKIVEnd()) << "  "
            << event->getKIVName() << " (" << event->getKIVAlarmLevel() << ") actor " << event->getInvolvedActorId()
            << " zone " << (zone == zones.end() || zone->second.empty() ? std::string("-") : zone->second) << "\n";
    }
    return out.str();
}
