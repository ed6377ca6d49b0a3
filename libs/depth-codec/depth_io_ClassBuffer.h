#ifndef DEPTH_IO_CLASSBUFFER_H
#define DEPTH_IO_CLASSBUFFER_H

#include "depth_io_FlatBuffer.h"

// Owned array of 32-bit floats (zero-filled on creation).
class depth_io_ClassBuffer : public depth_io_FlatBuffer<float>
{
public:
    using depth_io_FlatBuffer<float>::depth_io_FlatBuffer;
    bool CopyFrom(depth_io_ClassBuffer& src);
    bool CopyFrom(const float* src);
};

#endif
