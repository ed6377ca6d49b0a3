#include "NodeBlockAllocator.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace nodeblocks {
namespace {

constexpr std::size_t blockSize = std::size_t(1) << 16;
constexpr std::size_t headerSize = 64;
constexpr std::size_t alignment = 16;
// Blocks kept for reuse; beyond that an emptied block goes back to the system.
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

struct Stock
{
    std::mutex mutex;
    std::vector<Block*> blocks;
    std::size_t held = 0;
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

Block* takeBlock()
{
    Stock& s = stock();
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.blocks.empty()) {
            block = s.blocks.back();
            s.blocks.pop_back();
        } else {
            ++s.held;
        }
    }
    if (!block) {
        void* memory = std::aligned_alloc(blockSize, blockSize);
        if (!memory) {
            std::lock_guard<std::mutex> lock(s.mutex);
            --s.held;
            throw std::bad_alloc();
        }
        block = new (memory) Block;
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
        --s.held;
    }
    block->~Block();
    std::free(block);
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

thread_local Cursor cursor;

} // namespace

void* allocate(std::size_t size)
{
    size = (size + alignment - 1) & ~(alignment - 1);
    Cursor& c = cursor;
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
