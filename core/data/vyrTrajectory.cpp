#include "vyrTrajectory.h"

void insert(const CSynchronizer& stamp, cv::Point3f point, vyrTrajectory& trajectory)
{
    trajectory.emplace(stamp, point);
}

vyrTrajectory& operator+=(vyrTrajectory& a, const vyrTrajectory& b)
{
    if (&a == &b)
        return a;
    for (const auto& entry : b)
        insert(entry.first, entry.second, a);
    return a;
}
