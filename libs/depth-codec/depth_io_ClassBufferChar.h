#ifndef DEPTH_IO_CLASSBUFFERCHAR_H
#define DEPTH_IO_CLASSBUFFERCHAR_H

#include "depth_io_FlatBuffer.h"

// Owned character array (zero-filled on creation), used for texts.
class depth_io_ClassBufferChar : public depth_io_FlatBuffer<char>
{
public:
    using depth_io_FlatBuffer<char>::depth_io_FlatBuffer;
    bool CopyFrom(depth_io_ClassBufferChar& src);
};

#endif
