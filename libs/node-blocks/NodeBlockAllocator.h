#pragma once

// Storage for the nodes of per-point lists and maps: the detection's pixel
// lists, the objects' pixel and voxel lists and the actors' trajectories.
//
// A frame builds and drops hundreds of thousands of one-point list nodes.
// Taken one by one from the general heap they end up scattered over it as the
// process ages, and walking a list then costs more every hour. Here a thread
// hands out nodes one after the other from a 64 KiB block of its own, so the
// nodes of a list built in one go lie side by side in the order they are
// walked. A node's slot is never reused on its own: a block goes back to a
// shared stock once every node taken from it has been released, whichever
// thread releases it, and is then handed out again from its start. The memory
// held is the blocks that still hold a live node plus a bounded stock: the
// blocks are mapped from the system a few at a time (never taken from the
// general heap), and a block emptied beyond the stock gives its memory back
// while keeping its addresses for a later block.
//
// Nodes kept for hours (a track's trajectory, one point a frame) come from
// blocks of their own, never shared with the per-frame nodes: one such node
// in a block of per-frame nodes would keep the whole block from going back,
// and taken from the general heap they leave it in ever more small free
// pieces between them, so that every allocation of the chain searched longer
// as the tracks aged.
//
// `NodeBlockAllocator<T, Nodes>` is a stateless allocator over these blocks:
// any two of one type compare equal, so containers using it move, swap and
// splice as with std::allocator. Requests for more than one object or for
// larger objects go to operator new.

#include <cstddef>
#include <new>

namespace nodeblocks {

// Largest object handed out from the blocks; larger ones use operator new.
constexpr std::size_t maxObjectSize = 256;

// Which blocks a node comes from: nodes built and dropped within a few
// frames, or nodes kept as long as a track lives.
enum class Stream { Passing, Lasting };
struct PassingNodes
{
    static constexpr Stream stream = Stream::Passing;
};
struct LastingNodes
{
    static constexpr Stream stream = Stream::Lasting;
};

// `size` at most maxObjectSize; the result is aligned to 16 bytes.
void* allocate(std::size_t size, Stream stream = Stream::Passing);
// `p` from allocate(), released once.
void release(void* p) noexcept;

// Blocks whose memory is held (in use or in the shared stock), blocks in
// the shared stock (what a test or benchmark reads to see the memory stay
// flat).
std::size_t blocksHeld();
std::size_t blocksInStock();

} // namespace nodeblocks

template <class T, class Nodes = nodeblocks::PassingNodes>
class NodeBlockAllocator
{
public:
    using value_type = T;

    NodeBlockAllocator() noexcept = default;
    template <class U>
    NodeBlockAllocator(const NodeBlockAllocator<U, Nodes>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (fromBlocks(n))
            return static_cast<T*>(nodeblocks::allocate(sizeof(T), Nodes::stream));
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (fromBlocks(n))
            nodeblocks::release(p);
        else
            ::operator delete(p);
    }

    friend bool operator==(const NodeBlockAllocator&, const NodeBlockAllocator&) noexcept { return true; }
    friend bool operator!=(const NodeBlockAllocator&, const NodeBlockAllocator&) noexcept { return false; }

private:
    static bool fromBlocks(std::size_t n)
    {
        return n == 1 && sizeof(T) <= nodeblocks::maxObjectSize && alignof(T) <= 16;
    }
};
