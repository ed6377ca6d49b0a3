#ifndef DEPTH_IO_CLASSBUFFERUC_H
#define DEPTH_IO_CLASSBUFFERUC_H

#include "depth_io_FlatBuffer.h"

// Owned array of unsigned bytes (zero-filled on creation).
class depth_io_ClassBufferUC : public depth_io_FlatBuffer<unsigned char>
{
public:
    using depth_io_FlatBuffer<unsigned char>::depth_io_FlatBuffer;
    bool CopyFromUC(depth_io_ClassBufferUC& src);
    bool CopyFromUC(const unsigned char* src);
};

#endif
