#pragma once

#include "GenericEvaluator.h"
#include "TOMatrix.h"

namespace headSearch {

// Head cost of an image position: how well two rings of 32 probes fit a head
// seen from the camera (outer ring off the person, inner ring on it at about
// the same depth). 0 is the ideal head, 0.95 a position off the object. The
// maps are borrowed and must outlive the evaluator.
class Evaluator : public patternSearch::GenericEvaluator
{
public:
    // Cost at (int(params[0]), int(params[1])); std::out_of_range for fewer
    // than two coordinates.
    float evaluate(const optimizationCommon::Sample& s) const override;

    const TOMatrix<int>* depthMap = nullptr;
    const TOMatrix<int>* labelMap = nullptr;
    int label = 0;
    int radius = 0;      // outer ring, pixels
    int innerRadius = 0; // inner ring, pixels
};

} // namespace headSearch
