#pragma once

#include <deque>
#include <utility>
#include <vector>

// Maximum-weight perfect assignment (Kuhn-Munkres, O(n^3)) on a square
// matrix of any size: rows are first-camera trajectories, columns
// second-camera trajectories, a cell the score of the pair.
class HungarianAlgorithm
{
public:
    using CostMatrix = std::vector<std::vector<double>>;

    static constexpr double startingLabelStep = 99999.9;

    // Solves the assignment over the whole matrix (n = its row count; cells
    // missing from a short row and values that are not finite count as 0)
    // and appends to `assignment` the pairs (row,
    // column) with a positive cost, in increasing row order. Returns the sum
    // of their costs truncated toward zero. Rows whose best column scores
    // nothing stay unassigned.
    int hungarian(const CostMatrix& cost);

    void init_labels(const CostMatrix& cost);
    void update_labels();
    void add_to_tree(int x, int previous, const CostMatrix& cost);
    void augment(const CostMatrix& cost);

    int matrixSize = 0;
    std::vector<int> matchOfX;
    std::vector<int> matchOfY;
    std::vector<std::pair<int, int>> assignment;
    double matchCount = 0.0;
    std::vector<double> labelX;
    std::vector<double> labelY;
    std::vector<bool> inTreeX;
    std::vector<bool> inTreeY;
    std::vector<double> slack;
    std::vector<int> slackX;
    std::vector<int> previousX;
};
