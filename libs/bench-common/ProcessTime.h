#pragma once

// Processor time of the whole process (all its threads), so that work on a
// stage is measured whatever else the machine is doing.

#include <ctime>

inline double processMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Milliseconds since `t`, which becomes now.
inline double since(double& t)
{
    const double now = processMilliseconds();
    const double ms = now - t;
    t = now;
    return ms;
}
