#ifndef DEPTH_IO_CLASSBUFFERUC1D_H
#define DEPTH_IO_CLASSBUFFERUC1D_H

#include "depth_io_BufferArray.h"
#include "depth_io_ClassBufferUC.h"

// N1D owned byte buffers of one length each.
class depth_io_ClassBufferUC1D : public depth_io_BufferArray<depth_io_ClassBufferUC>
{
public:
    using depth_io_BufferArray::Init;
    bool CopyFromUC(depth_io_ClassBufferUC1D& src);
};

#endif
