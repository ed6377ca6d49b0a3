#pragma once

#include "BetterSampleSelector.h"

namespace patternSearch {

// Takes the first move that improves on the current sample.
class FastBetterSampleSelector : public BetterSampleSelector
{
public:
    using BetterSampleSelector::BetterSampleSelector;
    bool getBetterSample(const GenericEvaluator& evaluator, const optimizationCommon::Sample& current, float step,
                         optimizationCommon::Sample& out) const override;
};

} // namespace patternSearch
