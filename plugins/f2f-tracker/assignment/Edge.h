#pragma once

#include <cstdint>

// One cell of an assignment matrix: agent (row), task (column), the weight to
// maximise and the cell's state in the solver.
struct Edge
{
    std::uint64_t agent = 0;
    std::uint64_t task = 0;
    double weight = 0.0;
    bool matched = false;
    bool inEqualityGraph = false;
};
