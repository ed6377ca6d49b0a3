#include "DepthObj.h"
#include "NodeBlockAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <utility>

namespace {

std::size_t blocksInUse() { return nodeblocks::blocksHeld() - nodeblocks::blocksInStock(); }

// Pixels of a w x h box, row by row.
DepthPixList box(int x0, int y0, int w, int h)
{
    DepthPixList pixels;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            pixels.emplace_back(x, y, 1000 + x + y);
    return pixels;
}

} // namespace

// What a frame of the detection does to its pixel lists, many frames over:
// the blocks a frame takes all come back, so the memory does not grow with
// the number of frames.
TEST(NodeBlockAllocator, FramesOfListWorkGiveTheirBlocksBack)
{
    auto frame = [](int t) {
        DepthPixList all = box(0, 0, 320, 240);
        // Split into objects, drop unreliable pixels, put pieces back together.
        DepthPixList left, right;
        for (const DepthPix& p : all)
            (p.x < 160 + t % 7 ? left : right).push_back(p);
        left.remove_if([](const DepthPix& p) { return (p.x + p.y) % 3 == 0; });
        right.splice(right.begin(), left);
        DepthObj kept;
        kept.pixels = right;
        DepthObj copied;
        copied.copy(kept);
        std::size_t n = 0;
        for (const DepthPix& p : copied.pixels)
            n += p.depth > 0;
        return n;
    };
    const std::size_t expected = frame(0);
    for (int t = 1; t < 3; ++t)
        frame(t);
    const std::size_t held = nodeblocks::blocksHeld();
    const std::size_t inUse = blocksInUse();
    for (int t = 3; t < 40; ++t)
        EXPECT_EQ(frame(0), expected);
    // Where a frame starts in the thread's block moves from frame to frame:
    // its peak may need one block more.
    EXPECT_LE(nodeblocks::blocksHeld(), held + 1);
    EXPECT_EQ(blocksInUse(), inUse);
}

// Nodes made on one thread and released on another (the detection runs a
// frame ahead on a thread of its own): every block comes back once the
// thread has ended and the last node is gone, whichever side finishes last.
TEST(NodeBlockAllocator, BlocksComeBackWhicheverThreadReleasesLast)
{
    const std::size_t before = blocksInUse();
    DepthPixList made;
    DepthPixList stillHeld;
    std::thread maker([&] {
        made = box(0, 0, 100, 100);
        stillHeld.push_back(DepthPix(1, 2, 3));
    });
    maker.join();
    EXPECT_GT(blocksInUse(), before);
    made.clear();
    EXPECT_EQ(stillHeld.front().depth, 3);
    EXPECT_GT(blocksInUse(), before); // the block of the last node is still held
    stillHeld.clear();
    EXPECT_EQ(blocksInUse(), before);

    // Released on the worker while the maker still hands out from its block.
    DepthPixList mine = box(0, 0, 10, 10);
    std::thread releaser([list = std::move(mine)]() mutable { list.clear(); });
    releaser.join();
    DepthPixList more = box(0, 0, 10, 10);
    EXPECT_EQ(more.back().depth, 1018);
}

// A list built in one go lies in its walking order, node after node, apart
// from the passage to the next block.
TEST(NodeBlockAllocator, ListBuiltInOneGoLiesInOrder)
{
    const DepthPixList pixels = box(0, 0, 100, 50);
    int jumps = 0;
    const DepthPix* previous = nullptr;
    std::ptrdiff_t step = 0;
    for (const DepthPix& p : pixels) {
        if (previous) {
            std::ptrdiff_t d = reinterpret_cast<const char*>(&p) - reinterpret_cast<const char*>(previous);
            if (step == 0 && d > 0 && d <= 64)
                step = d;
            else if (d != step)
                ++jumps;
        }
        previous = &p;
    }
    EXPECT_GT(step, 0);
    EXPECT_LE(jumps, 4); // 5000 nodes of 32 bytes: at most three 64 KiB blocks
}

// Requests for several objects at once are not node-sized: they go to the
// general heap and keep their contents.
TEST(NodeBlockAllocator, ArraysUseTheGeneralHeap)
{
    const std::size_t before = nodeblocks::blocksHeld();
    std::vector<DepthPix, NodeBlockAllocator<DepthPix>> row(20000);
    for (int x = 0; x < 20000; ++x)
        row[x] = DepthPix(x, 0, x);
    std::int64_t sum = 0;
    for (const DepthPix& p : row)
        sum += p.depth;
    EXPECT_EQ(sum, std::int64_t(20000) * 19999 / 2);
    EXPECT_EQ(nodeblocks::blocksHeld(), before);
}
