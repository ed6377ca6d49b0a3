#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// An array of T (trivially copyable) that starts zeroed without writing to
// its memory: pages never written take no memory. Large arrays are mapped
// from the system directly; those read densely (`Dense`) are aligned to and
// advised for huge pages, so that a pass over them needs a few address
// translations instead of one every 4 KB.
template <class T>
class ZeroedArray
{
public:
    enum Use { Dense, Sparse };

    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t n, Use use = Dense) : m_n(n), m_use(use)
    {
        if (n == 0)
            return;
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kHuge) {
            m_mapped = bytes + kHuge;
            void* at = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (at == MAP_FAILED)
                throw std::bad_alloc();
            m_block = at;
            const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(at) + kHuge - 1) / kHuge * kHuge;
            m_data = reinterpret_cast<T*>(start);
            if (use == Dense)
                madvise(m_data, bytes, MADV_HUGEPAGE);
            return;
        }
        const std::size_t extra = alignof(T) > alignof(std::max_align_t) ? alignof(T) : 0;
        if (!(m_block = std::calloc(bytes + extra, 1)))
            throw std::bad_alloc();
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m_block);
        m_data = reinterpret_cast<T*>(extra ? (at + extra - 1) / extra * extra : at);
    }
    ZeroedArray(const ZeroedArray& o) : ZeroedArray(o.m_n, o.m_use)
    {
        if (m_n != 0)
            std::memcpy(static_cast<void*>(m_data), o.m_data, m_n * sizeof(T));
    }
    ZeroedArray(ZeroedArray&& o) noexcept
        : m_block(std::exchange(o.m_block, nullptr)), m_mapped(std::exchange(o.m_mapped, 0)),
          m_data(std::exchange(o.m_data, nullptr)), m_n(std::exchange(o.m_n, 0)), m_use(o.m_use)
    {
    }
    ZeroedArray& operator=(ZeroedArray o) noexcept
    {
        std::swap(m_block, o.m_block);
        std::swap(m_mapped, o.m_mapped);
        std::swap(m_data, o.m_data);
        std::swap(m_n, o.m_n);
        std::swap(m_use, o.m_use);
        return *this;
    }
    ~ZeroedArray()
    {
        if (m_mapped)
            munmap(m_block, m_mapped);
        else
            std::free(m_block);
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_n; }

private:
    static constexpr std::size_t kHuge = std::size_t(2) << 20;

    void* m_block = nullptr;
    std::size_t m_mapped = 0; // bytes mapped at m_block, 0 when allocated
    T* m_data = nullptr;
    std::size_t m_n = 0;
    Use m_use = Dense;
};
