/*
 * Aligns the point sequences of two tracklets by dynamic time warping, in windows of fixed size
 * instead of one matrix covering both sequences. For each window, dtwAlgorithm fills the shared
 * matrix m_cost with accumulated distances, and findOptimalWarpingPath then walks forward through
 * it and appends the cells it reaches to the caller's outputs. performDynamicTimeWarping drives
 * the two in that order and carries three costs over, so that the next window continues the same
 * path and the same running total. Because m_cost is kept between calls, one object can serve only
 * one run at a time.
 */
#include "DynamicTimeWarping.h"

#include "Geometry.h"
#include "Tracklet.h"

#include <QDebug>
#include <QString>

#include <algorithm>
#include <iostream>
#include <iterator>

namespace {

const QString longLine(139, QLatin1Char('_'));
constexpr int last = DynamicTimeWarping::windowSize - 1;

// Reads from first as long as its list reaches index, and from second beyond that. With 3 frames
// in first, index 2 comes from first and index 4 from second, so index must lie inside the longer
// list.
int frameOf(const Tracklet& first, const Tracklet& second, int index)
{
    if (index < static_cast<int>(first.frames.size()))
        return first.frames[index];
    return second.frames[index];
}

} // namespace

// Needs row 0 and column 0 of m_cost set beforehand, since it writes only from cell (1, 1) on.
// Cell (i, j) stands for points p + i and q + j.
void DynamicTimeWarping::dtwAlgorithm(Tracklet& first, Tracklet& second, int& p, int& q, int size)
{
    std::cout << std::string(22, ' ') << "SIZE " << size << std::endl;
    // Clipped to the points left: with 10 points, p = 7 and a size of at least 3, rows is 3 and i
    // reaches points 8 and 9. Cells past the clip stay unreachable, which is what stops the walk
    // there.
    const int rows = std::min(size, static_cast<int>(first.points.size()) - p);
    const int columns = std::min(size, static_cast<int>(second.points.size()) - q);
    for (int i = 1; i < rows; ++i) {
        for (int j = 1; j < columns; ++j) {
            const auto& a = first.points[p + i];
            const auto& b = second.points[q + j];
            m_cost[i][j] = Geometry::euclideanDistance(a.first, a.second, b.first, b.second) +
                           std::min({m_cost[i - 1][j - 1], m_cost[i - 1][j], m_cost[i][j - 1]});
        }
    }
}

// A greedy walk: each step looks only at the three cells ahead and takes the cheapest. It ends at
// the window's last row or column, or where no reachable cell follows.
void DynamicTimeWarping::findOptimalWarpingPath(Tracklet& first, Tracklet& second,
                                                std::vector<double>& distances,
                                                std::vector<Cell>& pathInCoords,
                                                std::vector<Cell>& pathInFrames,
                                                std::list<Cell>& windowLog, int& p, int& q, int& r,
                                                int& s)
{
    for (;;) {
        // Logged before the exit test, so the log also holds the window's start cell and the cell
        // where the walk stops.
        windowLog.emplace_back(r, s);
        if (r == last || s == last || m_cost[r][s] >= unreachable)
            return;
        const double right = m_cost[r][s + 1];
        const double down = m_cost[r + 1][s];
        const double diagonal = m_cost[r + 1][s + 1];
        int dr = 0;
        int ds = 0;
        // Ties go to the diagonal: costs of 5 diagonal, 5 down and 7 right advance both tracklets.
        // Three unreachable neighbours also tie, and the check after the step then returns before
        // anything is recorded.
        if (diagonal <= down && diagonal <= right) {
            dr = 1;
            ds = 1;
        } else if (down <= right && down <= diagonal) {
            dr = 1;
        } else if (right <= down && right <= diagonal) {
            ds = 1;
        } else {
            // Ordered numbers always have a smallest among them, so only a NaN cost leads here.
            std::cout << "ERROR findOptimalWarpingPath(): next value not found" << std::endl;
            return;
        }
        r += dr;
        s += ds;
        p += dr;
        q += ds;
        if (m_cost[r][s] >= unreachable)
            return;
        pathInCoords.emplace_back(p, q);
        pathInFrames.emplace_back(frameOf(first, second, p), frameOf(first, second, q));
        // This is the cost accumulated up to the cell, not the distance between its two points.
        distances.push_back(m_cost[r][s]);
    }
}

void DynamicTimeWarping::performDynamicTimeWarping(Tracklet& first, Tracklet& second,
                                                   std::vector<double>& optimalWarpingDistance,
                                                   std::vector<Cell>& optimalWarpingPathInCoords,
                                                   std::vector<Cell>& optimalWarpingPathInFrames,
                                                   bool verbose)
{
    qDebug().noquote() << longLine;
    qDebug().noquote() << "DYNAMIC TIME WARPING";
    if (verbose) {
        const Tracklet* inputs[] = {&first, &second};
        for (int camera = 0; camera < 2; ++camera) {
            std::cout << " Tracklet input (Camera " << camera << ")" << std::endl;
            const Tracklet& t = *inputs[camera];
            for (size_t k = 0; k < t.points.size() && k < t.frames.size(); ++k)
                std::cout << t.frames[k] << " (" << t.points[k].first << "," << t.points[k].second
                          << ")" << std::endl;
        }
    }

    const int n = static_cast<int>(std::max(first.points.size(), second.points.size()));
    const int windows = n / windowSize + 1;
    qDebug().noquote() << QString(14, QLatin1Char(' ')) + "Computing DynamicTimeWarping " << windows
             << " times";

    // Only the path cells of this run count; the caller's outputs may
    // already hold entries of earlier runs.
    const size_t runStart = optimalWarpingPathInCoords.size();
    // Holds window-local indices and is not cleared between windows. Its last entry and the last
    // path cell name the same pair of points, one locally and the other by position in the
    // tracklets.
    std::list<Cell> windowLog;
    int remaining = n;
    int size = 0;
    for (int k = 0; k < windows; ++k) {
        qDebug().noquote() << QString(18, QLatin1Char(' ')) + "Iteration: " << k;
        int p = 0;
        int q = 0;
        if (k == 0) {
            for (auto& row : m_cost)
                std::fill(std::begin(row), std::end(row), unreachable);
            // With the rest of row 0 and column 0 unreachable, the first step has to be the
            // diagonal one to (1, 1). The starting pair therefore adds neither a distance nor a
            // path cell, and a tracklet with fewer than two points yields an empty path.
            m_cost[0][0] = 0.0;
        } else {
            // The next window restarts one cell before the last one reached;
            // without two cells on this run's path there is nothing to go on.
            if (windowLog.size() < 2 || optimalWarpingPathInCoords.size() < runStart + 2)
                break;
            const Cell local = *std::prev(windowLog.end(), 2);
            const Cell global = optimalWarpingPathInCoords[optimalWarpingPathInCoords.size() - 2];
            // The three costs are copied out first because the refill below overwrites their
            // cells. The walk stepped on from this cell, so neither index is at the edge and
            // reading one further stays inside the matrix.
            const double corner = m_cost[local.first][local.second];
            const double below = m_cost[local.first + 1][local.second];
            const double beside = m_cost[local.first][local.second + 1];
            // Row 0 and column 0 are left out: beyond the three cells set next, they still hold
            // unreachable from the first window.
            for (int i = 1; i < windowSize; ++i)
                std::fill(m_cost[i] + 1, m_cost[i] + windowSize, unreachable);
            m_cost[0][0] = corner;
            m_cost[1][0] = below;
            m_cost[0][1] = beside;
            // The last cell is dropped from all three outputs together, keeping them equally long.
            // The new window starts on the cell before it and finds the following step again, so
            // no cell is recorded twice.
            optimalWarpingDistance.pop_back();
            optimalWarpingPathInCoords.pop_back();
            optimalWarpingPathInFrames.pop_back();
            p = global.first;
            q = global.second;
        }
        if (remaining > windowSize) {
            remaining -= windowSize;
            size = windowSize;
        } else {
            size = remaining;
        }
        dtwAlgorithm(first, second, p, q, size);
        int r = 0;
        int s = 0;
        findOptimalWarpingPath(first, second, optimalWarpingDistance, optimalWarpingPathInCoords,
                               optimalWarpingPathInFrames, windowLog, p, q, r, s);
        if (verbose) {
            for (const auto& row : m_cost) {
                for (double value : row)
                    std::cout << value << "\t";
                std::cout << std::endl;
            }
            std::cout << "Next submatrix starting point (" << p << "," << q << ")" << std::endl;
            std::cout << "PATH: ";
            for (double value : optimalWarpingDistance)
                std::cout << value << " ";
            std::cout << std::endl;
        }
    }

    if (verbose) {
        std::cout << "optimalWarpingPathInCoords: ";
        for (const Cell& c : optimalWarpingPathInCoords)
            std::cout << " (" << c.first << "," << c.second << ")";
        std::cout << std::endl;
    }
    qDebug().noquote() << "optimalWarpingPathInFrames DTW results: ";
    // Prints the whole vector, including entries the caller already had from earlier runs.
    for (const Cell& c : optimalWarpingPathInFrames)
        std::cout << " (" << c.first << "," << c.second << ")";
    std::cout << std::endl;
    qDebug().noquote() << "optimalWarpingDistance: ";
    for (double value : optimalWarpingDistance)
        std::cout << value << " ";
    std::cout << std::endl;
    qDebug().noquote() << longLine;
}
