#pragma once

#include "monitoring/WalkingMeasures.h"
#include "monitoring/WalkingRecords.h"
#include "monitoring/EventStreaming.h"

#include <CSynchronizer.h>
#include <vyrDataEvent.h>

#include <QDateTime>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Every walking-test global back to its start-of-run state.
inline void resetWalkingTest()
{
    mapWalkInfoC.clear();
    mapWalkInfoFD.clear();
    mapWalkInfoE.clear();
    g_listOfEventsToMeasured.clear();
    g_fullWalkingToNotify.clear();
    vecFullWalking.clear();
    globalDistanceST = globalDistanceDT = 0;
    globalSpeedST = globalSpeedDT = 0;
    globalNumberOfStepsST = globalNumberOfStepsDT = 0;
    globalAvgStrideST = globalAvgStrideDT = 0;
}

// Milliseconds since the epoch of a local time on 12 March 2014.
inline long long walkingMs(int hour, int minute, int second, int millisecond = 0)
{
    return QDateTime(QDate(2014, 3, 12), QTime(hour, minute, second, millisecond)).toMSecsSinceEpoch();
}

inline CSynchronizer walkingStamp(long long ms)
{
    CSynchronizer s;
    s.setDateTime(QDateTime::fromMSecsSinceEpoch(ms));
    return s;
}

inline QSharedPointer<vyrDataEvent> walkingEvent(unsigned id, const std::string& name, int actor, long long beginMs,
                                                 long long endMs)
{
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setKIVId(id);
    e->setKIVName(name);
    e->setInvolvedActorId(actor);
    e->setKIVBegin(walkingStamp(beginMs));
    e->setKIVEnd(walkingStamp(endMs));
    e->setKIVAlarmLevel("NOTURGENT");
    return e;
}

// A test walk of one attempt: the feet of a person walking along x at the
// given speed (mm/s), the distance between the feet rising to the step length
// once per step and falling back to 0 between steps, the feet taking the
// lead in turn, one record every frameMs. The centroid is
// midway between the feet. phaseMs starts the attempt that far into a step
// (half a step: at its widest), as a walk cut at a zone's border is.
struct TestWalk
{
    int actor = 1;
    long long beginMs = 0;
    double steps = 4; // a fraction ends the walk mid-step
    double stepMm = 600;
    double stepMs = 600;
    double frameMs = 1000.0 / 30.0;
    double startX = 0;
    double speed = 1000; // mm/s
    double phaseMs = 0;

    long long endMs() const { return beginMs + static_cast<long long>(std::llround(steps * stepMs)); }

    // Stores the records; returns how many frames were stored.
    int record() const
    {
        const long long end = endMs();
        int frames = 0;
        for (int k = 0;; ++k)
        {
            long long t = beginMs + static_cast<long long>(std::llround(k * frameMs));
            if (t > end)
                t = end;
            const double s = 0.001 * static_cast<double>(t - beginMs);
            const double centre = startX + speed * s;
            const double phase = (static_cast<double>(t - beginMs) + phaseMs) / stepMs;
            // The second foot leads in even steps, the first in odd ones.
            const double lead = static_cast<long long>(std::floor(phase)) % 2 == 0 ? 1 : -1;
            const double gap = lead * stepMm * std::fabs(std::sin(M_PI * phase));
            WalkingInfoFeetDetection f;
            f.identifier = actor;
            f.time = t;
            f.x1 = centre - gap / 2;
            f.x2 = centre + gap / 2;
            f.z1 = f.z2 = 3000;
            mapWalkInfoFD[actor][t] = f;
            WalkingInfoCentroid c;
            c.identifier = actor;
            c.time = t;
            c.x = centre;
            c.z = 3000;
            c.speed = speed;
            mapWalkInfoC[actor][t] = c;
            ++frames;
            if (t == end)
                return frames;
        }
    }

    WalkingInfoEvent event(const std::string& name) const
    {
        WalkingInfoEvent e;
        e.name = name;
        e.begin = beginMs;
        e.end = endMs();
        return e;
    }
};
