#pragma once

// Counts the heap allocations of a benchmark program and the bytes they
// hold. By default the C allocator's entry points are taken over (malloc,
// calloc, realloc, free, memalign, aligned_alloc, posix_memalign), so that
// every allocation counts, operator new's (which go through malloc)
// included.
//
// The header defines those functions: include it in one source file of the
// program only. A sanitizer build keeps its own allocator and counts nothing
// (every figure stays 0).

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

class AllocationCounter
{
public:
    // Counts from now on.
    AllocationCounter() : m_start(total()) {}
    // Allocations since this counter was made.
    long long count() const { return total() - m_start; }

    // Allocations since the program started.
    static long long total() { return s_calls.load(); }
    // Bytes held by the live allocations (usable sizes), and their peak.
    static long long liveBytes() { return s_live.load(); }
    static long long peakBytes() { return s_peak.load(); }
    // The peak starts again from `bytes`.
    static void restartPeak(long long bytes) { s_peak.store(bytes); }

    // The allocator's side: a successful allocation, a block given back.
    static void* counted(void* p)
    {
        if (p) {
            s_calls.fetch_add(1, std::memory_order_relaxed);
            const long long size = static_cast<long long>(malloc_usable_size(p));
            const long long now = s_live.fetch_add(size, std::memory_order_relaxed) + size;
            long long top = s_peak.load(std::memory_order_relaxed);
            while (now > top && !s_peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
            }
        }
        return p;
    }
    static void released(void* p)
    {
        if (p)
            s_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    }

private:
    inline static std::atomic<long long> s_calls{0};
    inline static std::atomic<long long> s_live{0};
    inline static std::atomic<long long> s_peak{0};
    long long m_start;
};

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator stays.
#else
// Declared as the C library declares them (noexcept), whichever of its
// headers come before or after.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept { return AllocationCounter::counted(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) noexcept { return AllocationCounter::counted(__libc_calloc(n, size)); }
void* realloc(void* p, size_t n) noexcept
{
    AllocationCounter::released(p);
    return AllocationCounter::counted(__libc_realloc(p, n));
}
void free(void* p) noexcept
{
    AllocationCounter::released(p);
    __libc_free(p);
}
void* memalign(size_t alignment, size_t n) noexcept { return AllocationCounter::counted(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) noexcept { return AllocationCounter::counted(__libc_memalign(alignment, n)); }
int posix_memalign(void** out, size_t alignment, size_t n) noexcept
{
    void* p = AllocationCounter::counted(__libc_memalign(alignment, n));
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}
#endif
