/*
 * Adds points to a trajectory, trims it to its latest ones and merges two trajectories.
 */
#include "vyrTrajectory.h"

#include "TrajectoryWindow.h"

void insert(const CSynchronizer& stamp, cv::Point3f point, vyrTrajectory& trajectory)
{
    trajectory.emplace(stamp, point);
}

void keepLatest(std::size_t kept, vyrTrajectory& trajectory)
{
    // begin() is the earliest stamp; a kept of 0 empties the map.
    while (trajectory.size() > kept)
        trajectory.erase(trajectory.begin());
}

vyrTrajectory& operator+=(vyrTrajectory& a, const vyrTrajectory& b)
{
    if (&a == &b)
        return a;
    for (const auto& entry : b)
        insert(entry.first, entry.second, a);
    return a;
}
