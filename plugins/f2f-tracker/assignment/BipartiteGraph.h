#pragma once

#include "assignment/Edge.h"
#include "assignment/Vertex.h"

#include <cstdint>
#include <vector>

// Agents (rows) and tasks (columns) of a weight matrix with their labels.
class BipartiteGraph
{
public:
    using Matrix = std::vector<std::vector<Edge>>;

    std::uint64_t matchedCount = 0;
    std::uint64_t numAgents = 0;
    std::uint64_t numTasks = 0;
    double minDelta = 0.0;
    std::vector<Vertex> agents;
    std::vector<Vertex> tasks;
    Matrix matrix;

    // Takes the matrix (at least one row and one column) and gives every
    // agent its row maximum as label, every task 0. A NaN weight counts as 0.
    void ConstructBG(const Matrix& weights);
    // The cell of the agent's row with the largest weight (first on ties).
    Edge GetMaxWeightEdge(const Vertex& agent) const;
    // False when a cell's weight exceeds its two labels by more than 1e-7 or
    // when the sizes disagree (`sizeError` then set); prints the faulty cells.
    static bool CheckFeasibility(const Matrix& weights, const std::vector<Vertex>& agents,
                                 const std::vector<Vertex>& tasks, bool* sizeError = nullptr);
    bool CheckFeasibility(bool* sizeError = nullptr) const;
    static void DisplayLabels(const std::vector<Vertex>& vertices);
    void DisplayLabels() const;
};
