#pragma once

#include "CSynchronizer.h"
#include "vyrDataActor.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>

#include <list>
#include <map>
#include <string>

// The actors of one camera in one frame.
using SpTPOList = std::list<QSharedPointer<vyrDataActor>>;

// Frame number to stamp.
using multiSync = std::map<int, CSynchronizer>;

// The stamp filed under a frame number, or a default stamp when the frame
// was never filed. Unlike subscripting, the map is left as it is.
inline CSynchronizer stampAt(const multiSync& stamps, int frame)
{
    auto found = stamps.find(frame);
    return found == stamps.end() ? CSynchronizer() : found->second;
}

// Local date and time as the fusion program names its outputs, for example
// 2014_03_05_3:07:09_PM.
inline std::string fusionStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_h:mm:ss_AP")).toStdString();
}
