#include "NodeBlockAllocator.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace nodeblocks {
namespace {

constexpr std::size_t blockSize = std::size_t(1) << 16;
constexpr std::size_t headerSize = 64;
constexpr std::size_t alignment = 16;
// Blocks are mapped from the system this many at a time.
constexpr std::size_t blocksPerSlab = 32;
// Blocks kept for reuse; beyond that an emptied block's memory goes back to
// the system (its addresses are kept for a later block).
constexpr std::size_t maxStock = 512;
// Counted into a block's pending releases while a thread hands out its nodes,
// so the block cannot go back before the thread is done with it.
constexpr std::uint64_t handingOut = std::uint64_t(1) << 48;

struct Block
{
    // Nodes not yet released, plus handingOut while a thread hands them out.
    std::atomic<std::uint64_t> pending{0};
};
static_assert(sizeof(Block) <= headerSize, "block header too large");

// The blocks are mapped from the system directly, never taken from the
// general heap: a block aligned to its size taken from there would leave a
// hole of about its size beside it, untouched at first and filled (made
// resident) by other allocations much later, so that the process's memory
// would step up long after the blocks stopped growing.
struct Stock
{
    std::mutex mutex;
    std::vector<Block*> blocks; // emptied, their memory kept
    std::vector<Block*> bare; // mapped, their memory given back (or never touched)
    std::size_t mapped = 0; // blocks mapped
    std::size_t held = 0; // blocks in use or in `blocks`
};

// Never destroyed: lists in static storage may release nodes during exit.
Stock& stock()
{
    static Stock* s = [] {
        auto* made = new Stock;
        made->blocks.reserve(maxStock);
        return made;
    }();
    return *s;
}

// blocksPerSlab blocks, aligned to their size, side by side.
char* mapSlab()
{
    constexpr std::size_t bytes = blocksPerSlab * blockSize;
    void* at = mmap(nullptr, bytes + blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (start + blockSize - 1) & ~std::uintptr_t(blockSize - 1);
    if (aligned != start)
        munmap(at, aligned - start);
    if (const std::size_t tail = start + blockSize - aligned)
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<char*>(aligned);
}

Block* takeBlock()
{
    Stock& s = stock();
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.blocks.empty()) {
            block = s.blocks.back();
            s.blocks.pop_back();
        } else if (!s.bare.empty()) {
            block = new (s.bare.back()) Block;
            s.bare.pop_back();
            ++s.held;
        }
    }
    if (!block) {
        char* slab = mapSlab();
        std::lock_guard<std::mutex> lock(s.mutex);
        try {
            // Room for every mapped block, so that giving one back never allocates.
            const std::size_t needed = s.mapped + blocksPerSlab;
            if (s.bare.capacity() < needed)
                s.bare.reserve(std::max(needed, 2 * s.bare.capacity()));
        } catch (...) {
            munmap(slab, blocksPerSlab * blockSize);
            throw;
        }
        s.mapped += blocksPerSlab;
        for (std::size_t i = blocksPerSlab - 1; i > 0; --i)
            s.bare.push_back(reinterpret_cast<Block*>(slab + i * blockSize));
        block = new (slab) Block;
        ++s.held;
    }
    block->pending.store(handingOut, std::memory_order_relaxed);
    return block;
}

void giveBack(Block* block) noexcept
{
    Stock& s = stock();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.blocks.size() < maxStock) {
            s.blocks.push_back(block);
            return;
        }
    }
    block->~Block();
    madvise(block, blockSize, MADV_DONTNEED);
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.held;
    s.bare.push_back(block);
}

void dropPending(Block* block, std::uint64_t count) noexcept
{
    if (block->pending.fetch_sub(count, std::memory_order_acq_rel) == count)
        giveBack(block);
}

// The block a thread hands nodes out from.
struct Cursor
{
    Block* block = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    std::uint64_t handedOut = 0;

    void retire() noexcept
    {
        if (block)
            dropPending(block, handingOut - handedOut);
        block = nullptr;
        next = end = nullptr;
        handedOut = 0;
    }

    ~Cursor() { retire(); }
};

// One cursor per stream, so that the streams never share a block.
thread_local Cursor cursors[2];

} // namespace

void* allocate(std::size_t size, Stream stream)
{
    size = (size + alignment - 1) & ~(alignment - 1);
    Cursor& c = cursors[stream == Stream::Lasting ? 1 : 0];
    if (static_cast<std::size_t>(c.end - c.next) < size) {
        c.retire();
        c.block = takeBlock();
        c.next = reinterpret_cast<char*>(c.block) + headerSize;
        c.end = reinterpret_cast<char*>(c.block) + blockSize;
    }
    void* p = c.next;
    c.next += size;
    ++c.handedOut;
    return p;
}

void release(void* p) noexcept
{
    auto address = reinterpret_cast<std::uintptr_t>(p);
    dropPending(reinterpret_cast<Block*>(address & ~(blockSize - 1)), 1);
}

std::size_t blocksHeld()
{
    Stock& s = stock();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.held;
}

std::size_t blocksInStock()
{
    Stock& s = stock();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.blocks.size();
}

} // namespace nodeblocks
