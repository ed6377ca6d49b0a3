#ifndef DEPTH_IO_CLASSBUFFER1D_H
#define DEPTH_IO_CLASSBUFFER1D_H

#include "depth_io_ClassBuffer.h"

// N1D owned float buffers.
class depth_io_ClassBuffer1D
{
public:
    int N1D = 0;
    depth_io_ClassBuffer* arr = nullptr;

    depth_io_ClassBuffer1D() = default;
    depth_io_ClassBuffer1D(int n1d, int n) { Create(n1d, n); }
    ~depth_io_ClassBuffer1D() { Kill(); }
    depth_io_ClassBuffer1D(const depth_io_ClassBuffer1D&) = delete;
    depth_io_ClassBuffer1D& operator=(const depth_io_ClassBuffer1D&) = delete;

    // False when n1d is not positive.
    bool Create(int n1d, int n);
    // n1d empty buffers.
    bool CreatePartially(int n1d);
    int Kill();
    void Init(float value);
    int GetN1D() const { return N1D; }
};

#endif
