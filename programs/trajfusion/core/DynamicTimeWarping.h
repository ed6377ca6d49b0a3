#pragma once

#include <list>
#include <utility>
#include <vector>

class Tracklet;

// Alignment of two point sequences by time warping in windows of at most
// 15 x 15 cells that follow the path along the diagonal, so memory stays
// fixed whatever the length. Window cell (i, j) stands for point p + i of
// the first tracklet and q + j of the second; row 0 and column 0 are the
// window's boundary. The path outputs are appended to, never cleared.
class DynamicTimeWarping
{
public:
    static constexpr int windowSize = 15;
    static constexpr double unreachable = 99999.9;

    using Cell = std::pair<int, int>;

    void performDynamicTimeWarping(Tracklet& first, Tracklet& second,
                                   std::vector<double>& optimalWarpingDistance,
                                   std::vector<Cell>& optimalWarpingPathInCoords,
                                   std::vector<Cell>& optimalWarpingPathInFrames, bool verbose);

    // Fills the window anchored at (p, q); rows and columns that would read
    // past the last point of either tracklet stay unreachable.
    void dtwAlgorithm(Tracklet& first, Tracklet& second, int& p, int& q, int size);

    // Walks the window from local cell (r, s); p and q move with every step.
    void findOptimalWarpingPath(Tracklet& first, Tracklet& second, std::vector<double>& distances,
                                std::vector<Cell>& pathInCoords, std::vector<Cell>& pathInFrames,
                                std::list<Cell>& windowLog, int& p, int& q, int& r, int& s);

    double cell(int row, int column) const { return m_cost[row][column]; }

private:
    double m_cost[windowSize][windowSize] = {};
};
