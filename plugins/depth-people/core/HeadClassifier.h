#pragma once

// Probability that an image position of a depth object is the centre of a
// person's head: the head template placed there gives 28 depth features,
// evaluated by a trained probabilistic support-vector model with a radial
// kernel. Copies share one model.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "HeadFeaturePos.h"
#include "Skeleton.h"
#include "TOMatrix.h"

#include <memory>
#include <string>

struct HeadClassifierPrivate;

class HeadClassifier
{
public:
    enum HeadType { SideView = 0, LargeView = 1 };

    HeadClassifier();

    // Reads the classifier list file ("largeViewName:" model file,
    // "largeViewTemplateName:" template file), the names relative to
    // `directory`. A missing or malformed file, a model not made for 28
    // features or a template without 28 positions fails with `error` naming
    // the file; the classifier is then unchanged.
    bool load(const char* fileName, const char* directory, std::string& error);

    void computeHeadProbability(const CalibrationParameter& calibration, const DepthObj& obj,
                                const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                const skeleton::Position& head, float& probability, HeadType& type) const;

    // A template whose lists do not hold 28 positions together is refused:
    // false, and the classifier keeps its template.
    bool setSideViewTemplate(const HeadFeaturePos& t);
    bool setLargeViewTemplate(const HeadFeaturePos& t);

private:
    std::shared_ptr<HeadClassifierPrivate> d;
};
