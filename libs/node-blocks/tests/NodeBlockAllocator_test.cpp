#include "NodeBlockAllocator.h"
#include "ResidentMemory.h"

#include <gtest/gtest.h>

#include <list>

#include <malloc.h>

namespace {

using Points = std::list<long, NodeBlockAllocator<long>>;

constexpr double blockMb = 64.0 / 1024.0;

// Bytes glibc's general heap holds from the system, and free inside it.
struct GeneralHeap
{
    double takenMb, freeMb;
    static GeneralHeap now()
    {
        const struct mallinfo2 m = mallinfo2();
        return {double(m.arena + m.hblkhd) / 1048576.0, double(m.fordblks) / 1048576.0};
    }
};

// About `blocks` blocks of nodes, written.
Points fill(std::size_t blocks)
{
    Points points;
    const std::size_t perBlock = 65536 / 32; // a node of a list of long: two links and the value, in 32 bytes
    for (std::size_t i = 0; i < blocks * perBlock; ++i)
        points.push_back(long(i));
    return points;
}

} // namespace

// The blocks come from the system directly: taking them leaves the general
// heap as it was (no hole beside each block that other allocations would
// fill, and make resident, much later), and what the process holds grows by
// the blocks themselves.
TEST(NodeBlocks, BlocksTakeNothingFromTheGeneralHeap)
{
    const GeneralHeap heapBefore = GeneralHeap::now();
    const double residentBefore = residentMegabytes();
    const std::size_t heldBefore = nodeblocks::blocksHeld();
    const Points points = fill(300);
    const std::size_t taken = nodeblocks::blocksHeld() - heldBefore;
    EXPECT_GE(taken, 290u);
    const GeneralHeap heapAfter = GeneralHeap::now();
    EXPECT_LT(heapAfter.takenMb - heapBefore.takenMb, 1.0);
    EXPECT_LT(heapAfter.freeMb - heapBefore.freeMb, 1.0);
    EXPECT_NEAR(residentMegabytes() - residentBefore, double(taken) * blockMb, 2.0);
}

// Blocks emptied beyond the stock give their memory back to the system, and
// are taken again before any new block is mapped.
TEST(NodeBlocks, MemoryBeyondTheStockGoesBackAndIsTakenAgain)
{
    std::size_t stockBound = 0;
    double residentFull = 0.0;
    {
        const Points many = fill(1200);
        residentFull = residentMegabytes();
        {
            const Points more = fill(100);
        }
        stockBound = nodeblocks::blocksInStock();
        EXPECT_GE(stockBound, 90u);
    }
    // Only the bounded stock (and the thread's current block) is still held.
    EXPECT_LE(nodeblocks::blocksHeld(), 512u + 2u);
    EXPECT_LE(nodeblocks::blocksInStock(), 512u);
    const double residentEmptied = residentMegabytes();
    EXPECT_GT(residentFull - residentEmptied, (1200.0 - 512.0 - 20.0) * blockMb);

    // Again: the same memory as the first time, not more.
    const Points again = fill(1200);
    EXPECT_LT(residentMegabytes() - residentFull, 4.0);
}

// A track adds a lasting node (a trajectory point) every frame while the
// frame's pixel lists come and go. The lasting nodes fill blocks of their
// own: a frame's blocks all go back once its lists are dropped, instead of
// each being kept by the one lasting node taken in the middle of them.
TEST(NodeBlocks, LastingNodesKeepNoBlockOfTheFrames)
{
    using Lasting = std::list<long, NodeBlockAllocator<long, nodeblocks::LastingNodes>>;
    const auto inUse = [] { return nodeblocks::blocksHeld() - nodeblocks::blocksInStock(); };
    const std::size_t before = inUse();
    Lasting trajectory;
    for (int frame = 0; frame < 300; ++frame) {
        Points pixels = fill(1);
        trajectory.push_back(frame);
        Points more = fill(1);
    }
    // 300 lasting nodes fit in one block; with the thread's current block of
    // each stream, at most a few blocks beyond what was in use before.
    EXPECT_LE(inUse(), before + 3u);
    EXPECT_EQ(trajectory.size(), 300u);
}
