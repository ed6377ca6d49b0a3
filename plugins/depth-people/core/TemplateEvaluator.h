#pragma once

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "GenericEvaluator.h"
#include "HeadClassifier.h"
#include "TOMatrix.h"

#include <memory>

namespace headSearch {

// Head cost of an image position for the template search: one minus the head
// classifier's probability of a head there. The maps, calibration and object
// are borrowed and must outlive the evaluator; the classifier is shared.
class TemplateEvaluator : public patternSearch::GenericEvaluator
{
public:
    void initEvaluator(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const DepthObj& obj, std::shared_ptr<HeadClassifier> classifier);

    // Cost at (int(params[0]), int(params[1])): 1 outside the depth map or
    // without a classifier; std::out_of_range for fewer than two coordinates.
    float evaluate(const optimizationCommon::Sample& s) const override;

    const TOMatrix<int>* depthMap = nullptr;
    const TOMatrix<int>* labelMap = nullptr;
    const CalibrationParameter* calibration = nullptr;
    const DepthObj* obj = nullptr;
    std::shared_ptr<HeadClassifier> classifier;
};

} // namespace headSearch
