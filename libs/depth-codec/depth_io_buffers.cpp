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

#include <cstdio>
#include <cstring>
#include <unistd.h>

void depth_io_WaitForEnter()
{
    std::fflush(stdout);
    if (isatty(0))
        std::getchar();
}

// ---------------------------------------------------------------- flat copies

bool depth_io_ClassBufferUC::CopyFromUC(depth_io_ClassBufferUC& src)
{
    if (src.N != N) {
        std::printf("ERROR depth_io_ClassBufferUC::CopyFrom N different %d vs %d\n", src.N, N);
        return false;
    }
    if (N > 0)
        std::memcpy(arr, src.arr, static_cast<size_t>(N));
    return true;
}

bool depth_io_ClassBufferUC::CopyFromUC(const unsigned char* src)
{
    if (!src)
        return false;
    if (N > 0)
        std::memcpy(arr, src, static_cast<size_t>(N));
    return true;
}

bool depth_io_ClassBufferBOOL::CopyFrom(depth_io_ClassBufferBOOL& src)
{
    if (src.N != N) {
        std::printf(" - ERROR - depth_io_ClassBufferBOOL::CopyFrom - Size Differ\n");
        return false;
    }
    if (N > 0)
        std::memcpy(arr, src.arr, static_cast<size_t>(N) * sizeof(bool));
    return true;
}

bool depth_io_ClassBuffer::CopyFrom(depth_io_ClassBuffer& src)
{
    if (src.N != N) {
        std::printf("ERROR depth_io_ClassBuffer::CopyFrom sizes different: src.N %d vs N %d\n", src.N, N);
        return false;
    }
    if (N > 0)
        std::memcpy(arr, src.arr, static_cast<size_t>(N) * sizeof(float));
    return true;
}

bool depth_io_ClassBuffer::CopyFrom(const float* src)
{
    if (!src)
        return false;
    if (N > 0)
        std::memcpy(arr, src, static_cast<size_t>(N) * sizeof(float));
    return true;
}

bool depth_io_ClassBufferDOUBLE::CopyFrom(depth_io_ClassBufferDOUBLE& src)
{
    if (src.N != N) {
        std::printf("ERROR depth_io_ClassBufferDOUBLE::CopyFrom sizes different: src.N %d vs N %d\n", src.N, N);
        return false;
    }
    if (N > 0)
        std::memcpy(arr, src.arr, static_cast<size_t>(N) * sizeof(double));
    return true;
}

bool depth_io_ClassBufferDOUBLE::CopyFrom(const double* src)
{
    if (!src)
        return false;
    if (N > 0)
        std::memcpy(arr, src, static_cast<size_t>(N) * sizeof(double));
    return true;
}

bool depth_io_ClassBufferChar::CopyFrom(depth_io_ClassBufferChar& src)
{
    if (src.N != N) {
        std::printf("ERROR depth_io_ClassBufferChar::CopyFrom N different\n");
        return false;
    }
    if (N > 0)
        std::memcpy(arr, src.arr, static_cast<size_t>(N));
    return true;
}

void depth_io_ClassBufferINT::Create(int n)
{
    if (n < 1) {
        std::printf("depth_io_ClassBufferINT::Create - ERROR SIZE %d\n", n);
        depth_io_WaitForEnter();
        std::printf("ERROR depth_io_ClassBufferINT::Create( %d )\n", n);
        depth_io_WaitForEnter();
        Kill();
        return;
    }
    if (n > 1000000000) {
        std::printf("depth_io_ClassBufferINT::Create - ERROR SIZE %d\n", n);
        depth_io_WaitForEnter();
    }
    depth_io_FlatBuffer<int>::Create(n);
}

// ---------------------------------------------------------- arrays of buffers

bool depth_io_ClassBufferUC1D::Create(int n1d, int n)
{
    Kill();
    if (n1d <= 0)
        return false;
    arr = new (std::nothrow) depth_io_ClassBufferUC[static_cast<size_t>(n1d)];
    if (!arr)
        return false;
    N1D = n1d;
    for (int i = 0; i < N1D; ++i)
        arr[i].Create(n);
    return true;
}

int depth_io_ClassBufferUC1D::Kill()
{
    const int n = N1D;
    delete[] arr;
    arr = nullptr;
    N1D = 0;
    return n;
}

void depth_io_ClassBufferUC1D::Init(unsigned char value)
{
    for (int i = 0; i < N1D; ++i)
        arr[i].Init(value);
}

bool depth_io_ClassBufferUC1D::CopyFromUC(depth_io_ClassBufferUC1D& src)
{
    if (src.N1D != N1D) {
        std::printf("ERROR depth_io_ClassBufferUC1D::CopyFrom N1D different\n");
        return false;
    }
    for (int i = 0; i < N1D; ++i) {
        if (!arr[i].CopyFromUC(src.arr[i])) {
            std::printf("ERROR depth_io_ClassBufferUC1D::CopyFrom copy arr[%d] failed\n", i);
            return false;
        }
    }
    return true;
}

bool depth_io_ClassBuffer1D::Create(int n1d, int n)
{
    if (!CreatePartially(n1d))
        return false;
    for (int i = 0; i < N1D; ++i)
        arr[i].Create(n);
    return true;
}

bool depth_io_ClassBuffer1D::CreatePartially(int n1d)
{
    Kill();
    if (n1d <= 0)
        return false;
    arr = new (std::nothrow) depth_io_ClassBuffer[static_cast<size_t>(n1d)];
    if (!arr)
        return false;
    N1D = n1d;
    return true;
}

int depth_io_ClassBuffer1D::Kill()
{
    const int n = N1D;
    delete[] arr;
    arr = nullptr;
    N1D = 0;
    return n;
}

void depth_io_ClassBuffer1D::Init(float value)
{
    for (int i = 0; i < N1D; ++i)
        arr[i].Init(value);
}

bool depth_io_ClassBufferChar1D::Create(int n1d, int n)
{
    Kill();
    counter = 0;
    if (n1d <= 0)
        return false;
    arr = new (std::nothrow) depth_io_ClassBufferChar[static_cast<size_t>(n1d)];
    if (!arr)
        return false;
    N1D = n1d;
    for (int i = 0; i < N1D; ++i)
        arr[i].Create(n);
    return true;
}

int depth_io_ClassBufferChar1D::Kill()
{
    const int n = N1D;
    delete[] arr;
    arr = nullptr;
    N1D = 0;
    counter = 0;
    return n;
}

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
    if (slot.N <= 0 || length + 1 > static_cast<size_t>(slot.N)) {
        std::printf("Could not insert string '%s', longer than its slot (%d)\n", text, slot.N);
        return -1;
    }
    std::memcpy(slot.arr, text, length + 1);
    return counter++;
}
