#include "DemoEventList.h"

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
