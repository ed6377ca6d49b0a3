#pragma once

// Wall time of every frame of a run: median, worst and their ratio. A run
// may pass over the same frames several times (`passLength` frames a pass):
// each frame then counts with its fastest pass, which leaves out the pauses
// other programs of a busy machine cause and keeps what the frame itself
// costs.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

class FrameTimes
{
public:
    using Clock = std::chrono::steady_clock;

    explicit FrameTimes(std::size_t passLength = 0) : m_passLength(passLength) {}

    void add(Clock::duration d)
    {
        const double ms = std::chrono::duration<double, std::milli>(d).count();
        if (m_passLength == 0 || m_ms.size() < m_passLength)
            m_ms.push_back(ms);
        else
            m_ms[m_next % m_passLength] = std::min(m_ms[m_next % m_passLength], ms);
        ++m_next;
    }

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
    std::size_t m_passLength;
    std::size_t m_next = 0;
    std::vector<double> m_ms;
};
