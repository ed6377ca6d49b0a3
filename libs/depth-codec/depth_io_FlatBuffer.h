#ifndef DEPTH_IO_FLATBUFFER_H
#define DEPTH_IO_FLATBUFFER_H

#include <algorithm>
#include <new>

// Owned flat heap array of one element type: count first, then the array.
// The named buffer classes of the codec derive from it and add their copy
// operations.  Not copyable: a buffer owns its array.
template <typename T>
class depth_io_FlatBuffer
{
public:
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
};

#endif
