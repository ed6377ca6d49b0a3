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
    // What the demo reads back from an event log, parsed once.
    struct Log
    {
        // The events, one per activity identifier, as the log last wrote
        // it (its final end): name, level, begin, end and the identifier of
        // its person.
        std::list<QSharedPointer<vyrDataEvent>> events;
        // The zones of each activity, by activity identifier: the names of
        // its STATIC_ZONE objects, separated by ", " (as last written).
        std::map<unsigned, std::string> zones;
    };

    // The events and zones of an event log; both empty when the log cannot
    // be read.
    static Log readLog(const QString& path);

    // One line per event, in time order (begin, then identifier): begin and
    // end clock times, name, level, actor and zone ("-" when it has none).
    static std::string describe(std::list<QSharedPointer<vyrDataEvent>> events,
                                const std::map<unsigned, std::string>& zones);
};
