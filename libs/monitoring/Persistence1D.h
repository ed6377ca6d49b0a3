#pragma once

#include <vector>

// 1-D topological persistence of a float series.
//
// run() pairs every local maximum of the series with a local minimum by the
// elder rule of the sub-level filtration: the values are swept upwards, each
// local minimum starts a basin, and where two basins meet (at a local
// maximum) the younger one (the higher minimum) ends and is paired with that
// maximum. The persistence of a pair is the value at the maximum minus the
// value at the minimum. The global minimum is never paired, nor is a maximum
// at either end of the series (it joins no two basins). Equal values are
// ordered by index, the earlier one lower, so every series gives one pairing.
// O(n log n) in time, O(n) in memory.
namespace p1d
{

struct TPairedExtrema
{
    int MinIndex;
    int MaxIndex;
    float Persistence;
};

class Persistence1D
{
public:
    // Analyses the series; forgets any earlier result. True unless the
    // series holds a value that is not a number (nothing is paired then).
    bool RunPersistence(const std::vector<float>& data);

    // Every pair of the last run, in the order the maxima were reached
    // (ascending value).
    const std::vector<TPairedExtrema>& GetPairedExtrema() const { return m_pairs; }

    // Indices of the minima and of the maxima of the pairs whose persistence
    // is at least threshold, each list ascending.
    void GetExtremaIndices(std::vector<int>& minIndices, std::vector<int>& maxIndices, float threshold) const;

private:
    std::vector<TPairedExtrema> m_pairs;
};

} // namespace p1d
