#pragma once

#include "CSynchronizer.h"
#include "vyrDataActor.h"

#include <QSharedPointer>

#include <list>
#include <map>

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
