#pragma once

#include <atomic>

// The choice of the vector width of code that has a path for 512-bit vectors
// (AVX-512), one for 256-bit vectors (AVX2) and one element at a time: the
// widest the processor has, unless a narrower one was chosen (the tests
// compare the paths). Widths are counted in the code's own units, `wide` and
// `narrow` elements.
class VectorWidth
{
public:
    VectorWidth(int wide, int narrow) : m_wide(wide), m_narrow(narrow)
    {
        __builtin_cpu_init();
        m_widest = __builtin_cpu_supports("avx512f") ? wide : __builtin_cpu_supports("avx2") ? narrow : 1;
    }
    VectorWidth(const VectorWidth&) = delete;
    VectorWidth& operator=(const VectorWidth&) = delete;

    // A positive `width` chooses the widest of wide, narrow and 1 not above
    // it that the processor has, for every later call. Returns the width in
    // use.
    int operator()(int width = 0)
    {
        if (width > 0)
            m_chosen.store(width >= m_wide && m_widest >= m_wide       ? m_wide
                           : width >= m_narrow && m_widest >= m_narrow ? m_narrow
                                                                       : 1);
        const int chosen = m_chosen.load();
        return chosen > 0 ? chosen : m_widest;
    }

private:
    const int m_wide, m_narrow;
    int m_widest;
    std::atomic<int> m_chosen{0}; // 0: the widest
};
