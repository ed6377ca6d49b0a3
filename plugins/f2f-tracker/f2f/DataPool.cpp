/*
 * Looks up and prints the identifier lists, which are public and filled from outside; nothing here
 * changes them. A frame index is a position in the outer vector.
 */
#include "f2f/DataPool.h"

#include <algorithm>
#include <cstdio>

namespace f2f {

bool DataPool::contains(int frameIndex, int id) const
{
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= m_vtLPOFatherIds.size())
        return false;
    const std::vector<int>& ids = m_vtLPOFatherIds[static_cast<std::size_t>(frameIndex)];
    // A linear search, so the identifiers need no particular order.
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void DataPool::print_m_vtLPOFatherIds(int frameIndex) const
{
    // The index is printed even when it lies outside the list; an empty line then follows.
    std::printf("frame id = %d \n", frameIndex);
    if (frameIndex >= 0 && static_cast<std::size_t>(frameIndex) < m_vtLPOFatherIds.size())
        for (int id : m_vtLPOFatherIds[static_cast<std::size_t>(frameIndex)])
            std::printf("  %d  ", id);
    std::printf("\n");
    std::fflush(stdout);
}

void DataPool::print_whole_m_vtLPOFatherIds() const
{
    std::puts(" print_whole_m_vtLPOFatherIds ");
    for (std::size_t k = 0; k < m_vtLPOFatherIds.size(); ++k)
        print_m_vtLPOFatherIds(static_cast<int>(k));
}

} // namespace f2f
