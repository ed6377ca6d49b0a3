#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One agent or task of a bipartite graph with its label (dual value) and the
// solver's marks.
struct Vertex
{
    using Pair = std::pair<std::uint64_t, std::uint64_t>;

    std::uint64_t VID = 0;
    std::string type; // "AGENT" or "TASK"
    double label = 0.0;
    bool matched = false;
    bool inTree = false;
    // Alternating path from the tree root to this vertex; empty when the
    // breadth-first search has not reached it.
    std::vector<Pair> path;
};
