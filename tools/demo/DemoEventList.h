#pragma once

#include "vyrDataEvent.h"

#include <QSharedPointer>
#include <QString>

#include <list>
#include <map>
#include <string>

// The demo's summary of the recognised events.
class DemoEventList
{
public:
    // The zones of each activity of an event log, by activity identifier:
    // the names of its STATIC_ZONE objects, separated by ", ". Empty when the
    // log cannot be read.
    static std::map<unsigned, std::string> zonesOfTheLog(const QString& path);

    // The events of an event log, one per activity identifier, as the log
    // last wrote it (its final end): name, level, begin, end and the
    // identifier of its person. Empty when the log cannot be read.
    static std::list<QSharedPointer<vyrDataEvent>> eventsOfTheLog(const QString& path);

    // One line per event, in time order (begin, then identifier): begin and
    // end clock times, name, level, actor and zone ("-" when it has none).
    static std::string describe(std::list<QSharedPointer<vyrDataEvent>> events,
                                const std::map<unsigned, std::string>& zones);
};
