#pragma once

#include "vyrDataActor.h"

#include <map>

// The trajectories and speeds of the people of a run's mobile-object file,
// which holds each frame's positions only: rebuilt frame after frame as the
// tracker builds them, so that the pictures of a replayed run show them as
// the run's displays did.
class ActorHistory
{
public:
    // Gives the actor its trajectory up to this frame (its current position
    // added at stamp) and its speed: the distance from the trajectory's last
    // point over the time since, millimetres per millisecond (metres per
    // second); 0 for the first two points and for a step of no time.
    void follow(vyrDataActor& actor, const CSynchronizer& stamp);

private:
    std::map<unsigned int, vyrTrajectory> m_trajectories; // by identifier
};
