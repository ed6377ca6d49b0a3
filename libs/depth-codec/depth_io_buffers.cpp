/*
 * Copies flat sample buffers and arrays of such buffers, creates int buffers and appends text to a
 * fixed array of char slots. A flat copy leaves the work to the shared base and turns a count
 * mismatch into a console line and a false result, so both sides must have been created with the
 * same count. Array copies go buffer by buffer through the flat copy, so the number of buffers and
 * the size of each one have to match.
 */
#include "depth_io_ClassBuffer.h"
#include "depth_io_ClassBuffer1D.h"
#include "depth_io_ClassBufferBOOL.h"
#include "depth_io_ClassBufferChar.h"
#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferDOUBLE.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_ClassBufferUC.h"
#include "depth_io_ClassBufferUC1D.h"
#include "depth_io_console.h"
#include "vyrConsoleWait.h"

#include <cstdio>
#include <cstring>

void depth_io_WaitForEnter()
{
    vyrConsoleWait::waitForEnter();
}

// ---------------------------------------------------------------- flat copies
// The copying itself is depth_io_FlatBuffer's; each class reports a count
// mismatch in its own words.

bool depth_io_ClassBufferUC::CopyFromUC(depth_io_ClassBufferUC& src)
{
    if (copySameCount(src))
        return true;
    std::printf("ERROR depth_io_ClassBufferUC::CopyFrom N different %d vs %d\n", src.N, N);
    return false;
}

bool depth_io_ClassBufferUC::CopyFromUC(const unsigned char* src)
{
    // The pointer carries no length, so the caller must make sure that src holds enough elements
    // for this buffer.
    return copyFromArray(src);
}

bool depth_io_ClassBufferBOOL::CopyFrom(depth_io_ClassBufferBOOL& src)
{
    if (copySameCount(src))
        return true;
    std::printf(" - ERROR - depth_io_ClassBufferBOOL::CopyFrom - Size Differ\n");
    return false;
}

bool depth_io_ClassBuffer::CopyFrom(depth_io_ClassBuffer& src)
{
    if (copySameCount(src))
        return true;
    std::printf("ERROR depth_io_ClassBuffer::CopyFrom sizes different: src.N %d vs N %d\n", src.N, N);
    return false;
}

bool depth_io_ClassBuffer::CopyFrom(const float* src)
{
    return copyFromArray(src);
}

bool depth_io_ClassBufferDOUBLE::CopyFrom(depth_io_ClassBufferDOUBLE& src)
{
    if (copySameCount(src))
        return true;
    std::printf("ERROR depth_io_ClassBufferDOUBLE::CopyFrom sizes different: src.N %d vs N %d\n", src.N, N);
    return false;
}

bool depth_io_ClassBufferDOUBLE::CopyFrom(const double* src)
{
    return copyFromArray(src);
}

bool depth_io_ClassBufferChar::CopyFrom(depth_io_ClassBufferChar& src)
{
    if (copySameCount(src))
        return true;
    std::printf("ERROR depth_io_ClassBufferChar::CopyFrom N different\n");
    return false;
}

void depth_io_ClassBufferINT::Create(int n)
{
    // A count below 1 calls Kill and leaves without allocating. It waits for Enter twice, so an
    // unattended run stops here.
    if (n < 1) {
        std::printf("depth_io_ClassBufferINT::Create - ERROR SIZE %d\n", n);
        depth_io_WaitForEnter();
        std::printf("ERROR depth_io_ClassBufferINT::Create( %d )\n", n);
        depth_io_WaitForEnter();
        Kill();
        return;
    }
    // A count above one billion is only reported; after Enter the allocation is still tried.
    if (n > 1000000000) {
        std::printf("depth_io_ClassBufferINT::Create - ERROR SIZE %d\n", n);
        depth_io_WaitForEnter();
    }
    depth_io_FlatBuffer<int>::Create(n);
}

// ---------------------------------------------------------- arrays of buffers
// Creating, releasing and filling are depth_io_BufferArray's.

bool depth_io_ClassBufferUC1D::CopyFromUC(depth_io_ClassBufferUC1D& src)
{
    if (src.N1D != N1D) {
        std::printf("ERROR depth_io_ClassBufferUC1D::CopyFrom N1D different\n");
        return false;
    }
    // Stops at the first buffer that fails, so buffers 0 to i - 1 already hold the new data when
    // false comes back.
    for (int i = 0; i < N1D; ++i) {
        if (!arr[i].CopyFromUC(src.arr[i])) {
            std::printf("ERROR depth_io_ClassBufferUC1D::CopyFrom copy arr[%d] failed\n", i);
            return false;
        }
    }
    return true;
}

// Returns the index of the slot that was filled, or -1. The counter moves only on success, so a
// refused text leaves the same slot next in line.
int depth_io_ClassBufferChar1D::Insert(const char* text)
{
    if (counter < 0 || counter >= N1D) {
        std::printf("Cound not insert string, full array\n");
        return -1;
    }
    if (!text)
        return -1;
    depth_io_ClassBufferChar& slot = arr[counter];
    const size_t length = std::strlen(text);
    // The terminator needs room too: a slot of 8 takes 7 characters (7 + 1 = 8) and refuses 8. N
    // is tested for <= 0 first because a negative N cast to size_t would be huge and let any text
    // through.
    if (slot.N <= 0 || length + 1 > static_cast<size_t>(slot.N)) {
        std::printf("Could not insert string '%s', longer than its slot (%d)\n", text, slot.N);
        return -1;
    }
    std::memcpy(slot.arr, text, length + 1);
    return counter++;
}
