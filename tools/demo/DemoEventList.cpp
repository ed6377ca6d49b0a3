#include "DemoEventList.h"

#include <QDateTime>
#include <QDomDocument>
#include <QFile>

#include <sstream>

std::map<unsigned, std::string> DemoEventList::zonesOfTheLog(const QString& path)
{
    std::map<unsigned, std::string> zones;
    QFile file(path);
    QDomDocument log;
    if (!file.open(QIODevice::ReadOnly) || !log.setContent(&file))
        return zones;
    const QDomNodeList activities = log.elementsByTagName(QStringLiteral("Activity"));
    for (int i = 0; i < activities.size(); ++i) {
        const QDomElement activity = activities.at(i).toElement();
        const unsigned id = activity.attribute(QStringLiteral("ID")).toUInt();
        const QDomNodeList objects = activity.elementsByTagName(QStringLiteral("ActivityPhysicalObject"));
        std::string names;
        for (int k = 0; k < objects.size(); ++k) {
            const QDomElement object = objects.at(k).toElement();
            if (object.attribute(QStringLiteral("type")) != QLatin1String("STATIC_ZONE"))
                continue;
            names += (names.empty() ? "" : ", ") + object.attribute(QStringLiteral("name")).toStdString();
        }
        zones[id] = names;
    }
    return zones;
}

namespace {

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

std::list<QSharedPointer<vyrDataEvent>> DemoEventList::eventsOfTheLog(const QString& path)
{
    std::map<unsigned, QSharedPointer<vyrDataEvent>> byId;
    QFile file(path);
    QDomDocument log;
    if (!file.open(QIODevice::ReadOnly) || !log.setContent(&file))
        return {};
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
        for (int k = 0; k < objects.size(); ++k) {
            const QDomElement object = objects.at(k).toElement();
            if (object.attribute(QStringLiteral("type")) == QLatin1String("OBJECT")) {
                event->setInvolvedActorId(object.attribute(QStringLiteral("ID")).toInt());
                break;
            }
        }
        byId[event->getKIVId()] = event; // later frames hold the later end
    }
    std::list<QSharedPointer<vyrDataEvent>> events;
    for (const auto& entry : byId)
        events.push_back(entry.second);
    return events;
}

std::string DemoEventList::describe(std::list<QSharedPointer<vyrDataEvent>> events,
                                    const std::map<unsigned, std::string>& zones)
{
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
        const auto zone = zones.find(event->getKIVId());
        out << "  " << time(event->getKIVBegin()) << " to " << time(event->getKIVEnd()) << "  "
            << event->getKIVName() << " (" << event->getKIVAlarmLevel() << ") actor " << event->getInvolvedActorId()
            << " zone " << (zone == zones.end() || zone->second.empty() ? std::string("-") : zone->second) << "\n";
    }
    return out.str();
}
