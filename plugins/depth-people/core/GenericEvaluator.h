#pragma once

#include "Sample.h"

namespace patternSearch {

// Cost of a sample; lower is better.
class GenericEvaluator
{
public:
    virtual ~GenericEvaluator() = default;
    virtual float evaluate(const optimizationCommon::Sample& s) const = 0;
};

} // namespace patternSearch
