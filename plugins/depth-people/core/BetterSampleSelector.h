#pragma once

#include "GenericEvaluator.h"

namespace patternSearch {

// How a pattern search picks its next move among the 2 x dimension compass
// moves (+step on each coordinate in turn, then -step on each).
class BetterSampleSelector
{
public:
    explicit BetterSampleSelector(int dimension);
    virtual ~BetterSampleSelector() = default;

    // True when a move better than `current` was found; `out` holds it.
    virtual bool getBetterSample(const GenericEvaluator& evaluator, const optimizationCommon::Sample& current,
                                 float step, optimizationCommon::Sample& out) const = 0;
    // Move i: +step on coordinate i below the dimension, -step on i - dimension after.
    void updateSample(int i, float step, optimizationCommon::Sample& s) const;

    int dimension;
    int nMoves;
};

} // namespace patternSearch
