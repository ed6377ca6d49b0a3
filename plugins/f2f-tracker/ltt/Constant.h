#pragma once

#include <vector>

namespace ltt {

// Per-feature minimum scores of the long-term stage, one table for the
// whole process.
class Constant
{
public:
    static std::vector<double> vtFtThrld;
    // Twelve zeros: only negative scores are rejected.
    static void init();
};

} // namespace ltt
