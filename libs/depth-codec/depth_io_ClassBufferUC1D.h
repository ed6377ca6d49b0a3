#ifndef DEPTH_IO_CLASSBUFFERUC1D_H
#define DEPTH_IO_CLASSBUFFERUC1D_H

#include "depth_io_ClassBufferUC.h"

// N1D owned byte buffers of one length each.
class depth_io_ClassBufferUC1D
{
public:
    int N1D = 0;
    depth_io_ClassBufferUC* arr = nullptr;

    depth_io_ClassBufferUC1D() = default;
    ~depth_io_ClassBufferUC1D() { Kill(); }
    depth_io_ClassBufferUC1D(const depth_io_ClassBufferUC1D&) = delete;
    depth_io_ClassBufferUC1D& operator=(const depth_io_ClassBufferUC1D&) = delete;

    bool Create(int n1d, int n);
    int Kill();
    void Init(unsigned char value);
    bool CopyFromUC(depth_io_ClassBufferUC1D& src);
};

#endif
