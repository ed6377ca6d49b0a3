/*
 * Takes a snapshot of the process's own memory from two sources: the kernel's smaps listing,
 * summed by kind of mapping and kept per mapping, and glibc's allocator totals. A snapshot can be
 * printed as one summary line, or compared with an earlier one to show which mappings grew or
 * shrank. The smaps figures are in kB and the allocator's in bytes, so they are scaled differently
 * on the way to MB.
 */
#include "MemoryBreakdown.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <malloc.h>

namespace {

// "Rss:   1234 kB" -> 1234 when the line starts with `key`.
bool kilobytes(const std::string& line, const char* key, std::size_t& value)
{
    const std::size_t n = std::strlen(key);
    if (line.compare(0, n, key) != 0)
        return false;
    value = std::strtoull(line.c_str() + n, nullptr, 10);
    return true;
}

double mb(std::size_t kb)
{
    return double(kb) / 1024.0;
}

} // namespace

MemoryBreakdown MemoryBreakdown::read()
{
    MemoryBreakdown m;
    std::ifstream smaps("/proc/self/smaps");
    std::string line, name, range;
    std::size_t rss = 0, huge = 0;
    bool inMapping = false;
    // Books the mapping just read under one kind. The name is tested before the flags, so [heap]
    // counts as heap even when huge pages are advised; names such as [stack] stay in other.
    const auto close = [&](const std::string& flags) {
        Kind* kind = &m.other;
        if (name == "[heap]")
            kind = &m.heap;
        else if (name.empty() || name.compare(0, 6, "[anon:") == 0)
            kind = flags.find(" hg") != std::string::npos ? &m.advised : &m.anonymous;
        else if (name[0] == '/')
            kind = &m.files;
        kind->rssKb += rss;
        kind->hugeKb += huge;
        ++kind->mappings;
        // Mappings with nothing resident still count in mappings but get no entry here.
        if (rss)
            m.rssByMapping[range + (name.empty() ? std::string() : " " + name) +
                           (flags.find(" hg") != std::string::npos ? " (huge pages advised)" : "")] = rss;
        inMapping = false;
    };
    while (std::getline(smaps, line)) {
        // VmFlags ends a mapping's block, so its sizes are complete by now and the advice flag is
        // known.
        if (line.compare(0, 8, "VmFlags:") == 0) {
            if (inMapping)
                close(line.substr(8) + " ");
            continue;
        }
        // The dash before the first space is needed: "AnonHugePages:" also starts with a hex
        // digit.
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode   path"
            std::size_t field = 0, at = 0;
            // Five hops over the space-separated fields lead to the path; an unnamed mapping runs
            // out of text and leaves npos.
            for (; field < 5 && at != std::string::npos; ++field)
                at = line.find_first_not_of(' ', line.find(' ', at));
            range = line.substr(0, line.find('-')); // by its start: a heap that grows stays one mapping
            name = at == std::string::npos ? std::string() : line.substr(at);
            rss = huge = 0;
            inMapping = true;
            continue;
        }
        if (!kilobytes(line, "Rss:", rss))
            kilobytes(line, "AnonHugePages:", huge);
    }
    const struct mallinfo2 info = mallinfo2();
    m.arenaBytes = info.arena;
    m.arenaFreeBytes = info.fordblks;
    m.arenaUsedBytes = info.uordblks;
    m.mmappedBytes = info.hblkhd;
    m.mmappedBlocks = info.hblks;
    m.freeChunks = info.ordblks;
    return m;
}

void MemoryBreakdown::print(std::FILE* out) const
{
    std::fprintf(out,
                 "        memory MB: heap %.1f (huge %.1f) | huge-page advised %.1f (huge %.1f) | other anonymous %.1f (huge %.1f, "
                 "%zu maps) | files %.1f | other %.1f || glibc arenas %.1f: used %.1f, free %.1f (%zu blocks); "
                 "mapped one by one %.1f (%zu)\n",
                 mb(heap.rssKb), mb(heap.hugeKb), mb(advised.rssKb), mb(advised.hugeKb), mb(anonymous.rssKb), mb(anonymous.hugeKb),
                 anonymous.mappings, mb(files.rssKb), mb(other.rssKb), double(arenaBytes) / 1048576.0,
                 double(arenaUsedBytes) / 1048576.0, double(arenaFreeBytes) / 1048576.0, freeChunks,
                 double(mmappedBytes) / 1048576.0, mmappedBlocks);
}

void MemoryBreakdown::printChanges(std::FILE* out, const MemoryBreakdown& before, std::size_t thresholdKb) const
{
    // Summed over both snapshots, so a mapping that vanished still shows: 3072 kB before and none
    // now gives -3.0 MB, now 0.0 MB. The advice is part of the key, so a mapping newly advised
    // appears as one loss and one gain.
    std::map<std::string, long> change;
    for (const auto& m : rssByMapping)
        change[m.first] += long(m.second);
    for (const auto& m : before.rssByMapping)
        change[m.first] -= long(m.second);
    for (const auto& c : change)
        if (std::size_t(std::labs(c.second)) >= thresholdKb) {
            const auto now = rssByMapping.find(c.first);
            std::fprintf(out, "        mapping %s: %+.1f MB, now %.1f MB\n", c.first.c_str(), double(c.second) / 1024.0,
                         now == rssByMapping.end() ? 0.0 : mb(now->second));
        }
}
