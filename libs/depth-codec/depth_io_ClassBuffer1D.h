/*
 * Gives float buffers a shared owning array and makes its partial creation and filling public.
 */
#ifndef DEPTH_IO_CLASSBUFFER1D_H
#define DEPTH_IO_CLASSBUFFER1D_H

#include "depth_io_BufferArray.h"
#include "depth_io_ClassBuffer.h"

// N1D owned float buffers.
class depth_io_ClassBuffer1D : public depth_io_BufferArray<depth_io_ClassBuffer>
{
public:
    depth_io_ClassBuffer1D() = default;
    // Create's result is dropped; failure shows as GetN1D() being 0.
    depth_io_ClassBuffer1D(int n1d, int n) { Create(n1d, n); }

    using depth_io_BufferArray::CreatePartially;
    using depth_io_BufferArray::Init;
    int GetN1D() const { return N1D; }
};

#endif
