#pragma once

// One point of a search space with its cost (lower is better; -1 while not
// evaluated). intParams travel with the sample and are never read by the
// optimisers.

#include <vector>

namespace optimizationCommon {

class Sample
{
public:
    float value = -1;
    std::vector<float> params;
    std::vector<int> intParams;

    Sample() = default;
    void copy(const Sample& other);
    // Every coordinate times f.
    void multiply(float f);
    // Coordinates added entry by entry. A shorter sample takes other's
    // coordinates; a longer one adds the common entries, then throws
    // std::out_of_range.
    void add(const Sample& other);
    // "\n value:" and the value, "\n params: " and each coordinate after a blank.
    void print() const;
};

} // namespace optimizationCommon
