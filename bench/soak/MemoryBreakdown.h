#pragma once

// Where a process's resident memory lies, read from /proc/self/smaps and
// glibc's allocator: to tell growth of our own data from memory the allocator
// keeps or the kernel fills in (transparent huge pages).

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct MemoryBreakdown
{
    // Resident kilobytes by kind of mapping.
    struct Kind
    {
        std::size_t rssKb = 0;
        std::size_t hugeKb = 0; // of which transparent huge pages (AnonHugePages)
        std::size_t mappings = 0;
    };
    Kind heap; // the main arena's [heap]
    Kind advised; // anonymous mappings advised for huge pages
    Kind anonymous; // other anonymous mappings: thread arenas, large blocks
    Kind files; // mapped files: code, libraries, models
    Kind other; // stacks and the rest

    // glibc's allocator over all its arenas (mallinfo2), in bytes.
    std::size_t arenaBytes = 0; // taken from the system by sbrk and arena heaps
    std::size_t arenaFreeBytes = 0; // free inside them
    std::size_t arenaUsedBytes = 0; // handed out
    std::size_t mmappedBytes = 0; // blocks mapped one by one
    std::size_t mmappedBlocks = 0;
    std::size_t freeChunks = 0;

    // Resident kilobytes of each mapping, by its start address, name and flags.
    std::map<std::string, std::size_t> rssByMapping;

    static MemoryBreakdown read();

    std::size_t rssKb() const { return heap.rssKb + advised.rssKb + anonymous.rssKb + files.rssKb + other.rssKb; }

    // One line of figures in megabytes.
    void print(std::FILE* out) const;

    // The mappings whose resident memory moved by at least `thresholdKb`
    // since `before`, one a line.
    void printChanges(std::FILE* out, const MemoryBreakdown& before, std::size_t thresholdKb) const;
};
