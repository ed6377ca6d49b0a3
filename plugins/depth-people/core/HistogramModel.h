#pragma once

#include "HistogramUnit.h"

#include <vector>

namespace ColorModel {

// Weighted appearances of one head, in insertion order.
class HistogramModel
{
public:
    std::vector<HistogramUnit> units;

    // The most similar unit (first one on ties, none when all similarities
    // are 0): index -1 and distance 1 when there is none, else 1 - similarity.
    void findClosestHistogram(const Histogram& h, float& distance, int& index) const;
    float computeDistance(const Histogram& h) const;
    void insertHistogramUnit(const HistogramUnit& u) { units.push_back(u); }
    // Raises the closest unit's weight, or appends h as a new unit.
    void updateModel(const Histogram& h);
};

} // namespace ColorModel
