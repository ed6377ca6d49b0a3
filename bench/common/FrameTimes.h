#pragma once

// Wall time of every frame of a run: median, worst and their ratio.

#include <algorithm>
#include <chrono>
#include <vector>

class FrameTimes
{
public:
    using Clock = std::chrono::steady_clock;

    void add(Clock::duration d) { m_ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }

    double median() const
    {
        if (m_ms.empty())
            return 0;
        std::vector<double> sorted = m_ms;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double worst() const { return m_ms.empty() ? 0 : *std::max_element(m_ms.begin(), m_ms.end()); }
    double worstOverMedian() const { return median() > 0 ? worst() / median() : 0; }
    // 1-based position of the worst frame in the run, 0 for none.
    int worstFrame() const
    {
        return m_ms.empty() ? 0 : int(std::max_element(m_ms.begin(), m_ms.end()) - m_ms.begin()) + 1;
    }

private:
    std::vector<double> m_ms;
};
