#pragma once

#include "Histogram.h"

namespace ColorModel {

// One stored appearance and how often it was seen again.
class HistogramUnit
{
public:
    Histogram histogram;
    float weight = 0;

    explicit HistogramUnit(const Histogram& h) : histogram(h) {}
    void increaseWeight() { weight += 1.0f; }
    float computeSimilarity(const Histogram& h) const { return histogram.computeSimilarity(h); }
};

} // namespace ColorModel
