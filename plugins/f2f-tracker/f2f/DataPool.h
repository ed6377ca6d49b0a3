#pragma once

#include <vector>

namespace f2f {

// The continued identifiers of one tracker: for every frame of its history
// window (oldest first), the identifiers of that frame's nodes whose track the
// long-term stage has continued. The history window keeps one entry per
// stored frame; each tracker has its own.
class DataPool
{
public:
    std::vector<std::vector<int>> m_vtLPOFatherIds;

    // Whether `id` is listed for the frame; false for a frame index outside
    // the list.
    bool contains(int frameIndex, int id) const;

    // "frame id = <index> \n", then "  <id>  " per identifier, then a line
    // break, on standard output.
    void print_m_vtLPOFatherIds(int frameIndex) const;
    // A title line, then every frame's list as above.
    void print_whole_m_vtLPOFatherIds() const;
};

} // namespace f2f
