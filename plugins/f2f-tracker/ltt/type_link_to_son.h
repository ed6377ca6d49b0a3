#pragma once

#include "type_feature_compare.h"

#include <vector>

namespace ltt {

// The son a father's person is continued with.
struct type_link_to_son
{
    unsigned int lpoId = 0;
    float score = 0.0f;
    std::vector<type_feature_compare> vtFtCompare;
};

} // namespace ltt
