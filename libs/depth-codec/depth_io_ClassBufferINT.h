#ifndef DEPTH_IO_CLASSBUFFERINT_H
#define DEPTH_IO_CLASSBUFFERINT_H

#include "depth_io_FlatBuffer.h"

// Owned array of signed 32-bit integers (zero-filled on creation).
class depth_io_ClassBufferINT : public depth_io_FlatBuffer<int>
{
public:
    depth_io_ClassBufferINT() = default;
    explicit depth_io_ClassBufferINT(int n) { Create(n); }
    // Reports counts below 1 and above 1,000,000,000 (the latter is still made).
    void Create(int n);
};

#endif
