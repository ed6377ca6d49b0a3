#ifndef DEPTH_IO_FLATBUFFER_H
#define DEPTH_IO_FLATBUFFER_H

#include <algorithm>
#include <cstring>
#include <new>

// Owned flat heap array of one element type: count first, then the array.
// The named buffer classes of the codec derive from it and add their copy
// operations.  Not copyable: a buffer owns its array.
template <typename T>
class depth_io_FlatBuffer
{
public:
    using value_type = T;

    int N = 0;
    T* arr = nullptr;

    depth_io_FlatBuffer() = default;
    explicit depth_io_FlatBuffer(int n) { Create(n); }
    ~depth_io_FlatBuffer() { Kill(); }
    depth_io_FlatBuffer(const depth_io_FlatBuffer&) = delete;
    depth_io_FlatBuffer& operator=(const depth_io_FlatBuffer&) = delete;

    // A count that is not positive leaves the buffer empty.  An array already
    // held is released first, so re-creating never leaks.
    void Create(int n)
    {
        Kill();
        if (n <= 0)
            return;
        arr = new (std::nothrow) T[static_cast<size_t>(n)]();
        if (arr)
            N = n;
    }

    int Kill()
    {
        const int n = N;
        if (N > 0 && arr)
            delete[] arr;
        N = 0;
        arr = nullptr;
        return n;
    }

    void Init(T value)
    {
        if (arr && N > 0)
            std::fill(arr, arr + N, value);
    }

protected:
    // The copy operations of the named classes: from a buffer of the same
    // count (false, nothing copied, when the counts differ: the named class
    // reports it in its own words), or N elements from a raw array whose
    // length the caller vouches for (false for a null array).
    bool copySameCount(const depth_io_FlatBuffer& src)
    {
        if (src.N != N)
            return false;
        return copyFromArray(src.arr);
    }

    bool copyFromArray(const T* src)
    {
        if (!src)
            return false;
        if (N > 0)
            std::memcpy(arr, src, static_cast<size_t>(N) * sizeof(T));
        return true;
    }
};

#endif
