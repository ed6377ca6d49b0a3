/*
 * Rebuilds each actor's trajectory and speed from its current positions, one frame at a time, so
 * frames must come in time order.
 */
#include "ActorHistory.h"

#include <cmath>

void ActorHistory::follow(vyrDataActor& actor, const CSynchronizer& stamp)
{
    vyrTrajectory& trajectory = m_trajectories[actor.getIdent()];
    const cv::Point3f position = actor.getCurrentPosition();
    double speed = 0.0;
    if (trajectory.size() >= 2) {
        const auto& last = *trajectory.rbegin();
        const cv::Point3f step = position - last.second;
        const qint64 ms = last.first.msecsTo(stamp);
        speed = ms > 0 ? std::sqrt(step.dot(step)) / double(ms) : 0.0;
    }
    // Inserted only after the speed is worked out, which needs the previous point as the last.
    insert(stamp, position, trajectory);
    actor.setTrajectory(trajectory);
    actor.setSpeed(speed);
}
