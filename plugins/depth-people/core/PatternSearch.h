#pragma once

#include "BetterSampleSelector.h"

namespace patternSearch {

// Compass search for one run: moves while a move improves, halves the step
// when none does; stops when the step has fallen to minStep or after more
// than maxIterations rounds (a round with or without a move counts).
class PatternSearch
{
public:
    // `start` must already carry its cost; the selector is borrowed and must
    // outlive execute().
    PatternSearch(const optimizationCommon::Sample& start, int maxIterations, float initialStep, float minStep,
                  const BetterSampleSelector* selector);

    bool isTerminate() const;
    void execute(const GenericEvaluator& evaluator, optimizationCommon::Sample& result);

    optimizationCommon::Sample sample;
    int maxIterations;
    int iteration = 0;
    int dimension;
    int nMoves;
    float step;
    float minStep;
    const BetterSampleSelector* selector;
};

} // namespace patternSearch
