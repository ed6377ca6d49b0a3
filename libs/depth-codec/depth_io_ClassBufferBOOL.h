#ifndef DEPTH_IO_CLASSBUFFERBOOL_H
#define DEPTH_IO_CLASSBUFFERBOOL_H

#include "depth_io_FlatBuffer.h"

// Owned array of flags (cleared on creation).
class depth_io_ClassBufferBOOL : public depth_io_FlatBuffer<bool>
{
public:
    using depth_io_FlatBuffer<bool>::depth_io_FlatBuffer;
    bool CopyFrom(depth_io_ClassBufferBOOL& src);
};

#endif
