#pragma once

#include <memory>
#include <vector>

namespace ltt {

// Appearance memory of a track: the mean colour histogram and the dominant
// colour vectors seen, oldest first (shared on copy).
struct type_TPO_feature_data
{
    std::vector<double> colHist;
    std::vector<std::shared_ptr<double[]>> vtDCol;
};

} // namespace ltt
