#pragma once

#include "bvCommon.h"

#include <vector>

namespace ColorModel {

// Colour histogram; head regions use 584 bins (see convert2BinIdx).
class Histogram
{
public:
    std::vector<float> bins;

    explicit Histogram(int n = 0) : bins(static_cast<std::size_t>(n > 0 ? n : 0), 0.0f) {}
    void copy(const Histogram& other) { bins = other.bins; }
    // Throws std::out_of_range for a bin outside the histogram.
    void increaseBin(int i);
    // Divides every bin by the total (summed into an integer, truncated after
    // each addition). A histogram whose total is 0 is left as it is.
    void normalize();
    // Histogram intersection over this histogram's bins; `other` must have at
    // least as many (else std::out_of_range).
    float computeSimilarity(const Histogram& other) const;
};

// Bin of a pixel: p0 / s * 64 + p1 / s * 8 + p2 / s, truncated, s = binSize.
int convert2BinIdx(const Pix& p, int binSize);

} // namespace ColorModel
