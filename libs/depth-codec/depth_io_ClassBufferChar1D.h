#ifndef DEPTH_IO_CLASSBUFFERCHAR1D_H
#define DEPTH_IO_CLASSBUFFERCHAR1D_H

#include "depth_io_BufferArray.h"
#include "depth_io_ClassBufferChar.h"

// N1D text slots of n characters each, filled in order by Insert.
class depth_io_ClassBufferChar1D : public depth_io_BufferArray<depth_io_ClassBufferChar>
{
public:
    int counter = 0;

    // As for every array of buffers; the insertion counter restarts at 0.
    bool Create(int n1d, int n)
    {
        counter = 0;
        return depth_io_BufferArray::Create(n1d, n);
    }
    int Kill()
    {
        counter = 0;
        return depth_io_BufferArray::Kill();
    }
    void ResetCounter() { counter = 0; }
    int GetCounter() const { return counter; }
    // Copies the text into the next slot and returns its index; -1 when the
    // array is full or the text does not fit its slot.
    int Insert(const char* text);
};

#endif
