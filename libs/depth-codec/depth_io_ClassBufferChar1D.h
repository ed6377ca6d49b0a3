#ifndef DEPTH_IO_CLASSBUFFERCHAR1D_H
#define DEPTH_IO_CLASSBUFFERCHAR1D_H

#include "depth_io_ClassBufferChar.h"

// N1D text slots of n characters each, filled in order by Insert.
class depth_io_ClassBufferChar1D
{
public:
    int N1D = 0;
    depth_io_ClassBufferChar* arr = nullptr;
    int counter = 0;

    depth_io_ClassBufferChar1D() = default;
    ~depth_io_ClassBufferChar1D() { Kill(); }
    depth_io_ClassBufferChar1D(const depth_io_ClassBufferChar1D&) = delete;
    depth_io_ClassBufferChar1D& operator=(const depth_io_ClassBufferChar1D&) = delete;

    bool Create(int n1d, int n);
    int Kill();
    void ResetCounter() { counter = 0; }
    int GetCounter() const { return counter; }
    // Copies the text into the next slot and returns its index; -1 when the
    // array is full or the text does not fit its slot.
    int Insert(const char* text);
};

#endif
