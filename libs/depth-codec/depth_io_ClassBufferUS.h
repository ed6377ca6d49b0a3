#ifndef DEPTH_IO_CLASSBUFFERUS_H
#define DEPTH_IO_CLASSBUFFERUS_H

#include "depth_io_FlatBuffer.h"

// Owned array of unsigned 16-bit values (zero-filled on creation).
class depth_io_ClassBufferUS : public depth_io_FlatBuffer<unsigned short>
{
public:
    using depth_io_FlatBuffer<unsigned short>::depth_io_FlatBuffer;
};

#endif
