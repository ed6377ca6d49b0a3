#pragma once

#include "CSynchronizer.h"

#include <QString>

#include <list>
#include <utility>

// One row of the event timeline: an event name for one actor, with the
// (begin, end) stamps of the times it was reported, oldest first, and the
// alarm level of the event that opened the row.
struct DataEvent
{
    QString name;
    int actorId = -1;
    std::list<std::pair<CSynchronizer, CSynchronizer>> intervals;
    QString alarmLevel;
};
