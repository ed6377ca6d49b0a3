#pragma once

#include "type_feature_compare.h"

#include <cstdint>
#include <vector>

// A father's record of one link it accepted towards a son.
struct type_link_son
{
    std::uint32_t fatherId = 0;
    std::uint32_t sonId = 0;
    float probability = 0.0f;
    // One comparison per feature, in feature order.
    std::vector<type_feature_compare> vtFtCompare;
};
