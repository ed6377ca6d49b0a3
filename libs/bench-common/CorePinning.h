#pragma once

// While it lives, the process runs on the first `cores` processors it may
// use; the processors it had come back when it goes.

#include <sched.h>

class CorePinning
{
public:
    explicit CorePinning(int cores)
    {
        CPU_ZERO(&m_before);
        if (sched_getaffinity(0, sizeof m_before, &m_before) != 0)
            return;
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        }
        m_pinned = taken == cores && sched_setaffinity(0, sizeof chosen, &chosen) == 0;
    }
    ~CorePinning()
    {
        if (m_pinned)
            sched_setaffinity(0, sizeof m_before, &m_before);
    }
    CorePinning(const CorePinning&) = delete;
    CorePinning& operator=(const CorePinning&) = delete;

    // False when the process may use fewer processors (nothing changed).
    bool pinned() const { return m_pinned; }

private:
    cpu_set_t m_before;
    bool m_pinned = false;
};
