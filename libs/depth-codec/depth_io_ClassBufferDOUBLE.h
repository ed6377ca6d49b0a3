#ifndef DEPTH_IO_CLASSBUFFERDOUBLE_H
#define DEPTH_IO_CLASSBUFFERDOUBLE_H

#include "depth_io_FlatBuffer.h"

// Owned array of 64-bit floats (zero-filled on creation).
class depth_io_ClassBufferDOUBLE : public depth_io_FlatBuffer<double>
{
public:
    using depth_io_FlatBuffer<double>::depth_io_FlatBuffer;
    bool CopyFrom(depth_io_ClassBufferDOUBLE& src);
    bool CopyFrom(const double* src);
};

#endif
