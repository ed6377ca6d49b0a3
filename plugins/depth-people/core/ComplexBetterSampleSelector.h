#pragma once

#include "BetterSampleSelector.h"

namespace patternSearch {

// Tries every move and takes the best; of equal costs the earlier move.
class ComplexBetterSampleSelector : public BetterSampleSelector
{
public:
    using BetterSampleSelector::BetterSampleSelector;
    bool getBetterSample(const GenericEvaluator& evaluator, const optimizationCommon::Sample& current, float step,
                         optimizationCommon::Sample& out) const override;
};

} // namespace patternSearch
