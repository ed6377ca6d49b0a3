#ifndef DEPTH_IO_BUFFERARRAY_H
#define DEPTH_IO_BUFFERARRAY_H

#include <cstddef>
#include <new>

// Owned array of N1D buffers of one class (count first, then the array).
// The named array classes of the codec derive from it; they make
// CreatePartially and Init public where they offer them.  Not copyable.
template <typename Buffer>
class depth_io_BufferArray
{
public:
    int N1D = 0;
    Buffer* arr = nullptr;

    depth_io_BufferArray() = default;
    ~depth_io_BufferArray() { Kill(); }
    depth_io_BufferArray(const depth_io_BufferArray&) = delete;
    depth_io_BufferArray& operator=(const depth_io_BufferArray&) = delete;

    // n1d buffers of n elements each; false when n1d is not positive.  An
    // array already held is released first.
    bool Create(int n1d, int n)
    {
        if (!CreatePartially(n1d))
            return false;
        for (int i = 0; i < N1D; ++i)
            arr[i].Create(n);
        return true;
    }

    // Releases every buffer and the array; returns the count held before.
    int Kill()
    {
        const int n = N1D;
        delete[] arr;
        arr = nullptr;
        N1D = 0;
        return n;
    }

protected:
    // n1d empty buffers.
    bool CreatePartially(int n1d)
    {
        Kill();
        if (n1d <= 0)
            return false;
        arr = new (std::nothrow) Buffer[static_cast<std::size_t>(n1d)];
        if (!arr)
            return false;
        N1D = n1d;
        return true;
    }

    void Init(typename Buffer::value_type value)
    {
        for (int i = 0; i < N1D; ++i)
            arr[i].Init(value);
    }
};

#endif
