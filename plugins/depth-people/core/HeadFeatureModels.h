#pragma once

#include "GaussianParams.h"
#include "LabelReader.h"

#include <string>

// Gaussian models of four head features.
struct HeadFeatureModels
{
    GaussianParams nOuterCoverage;
    GaussianParams nInnerCoverage;
    GaussianParams distance;
    GaussianParams colorDistance;

    // "nOuterCoverage" GaussianParams, "nInnerCoverage" ..., "distance" ...,
    // "colorDistance" ...
    bool load(LabelReader& in);
    // Sum of the four models' log-likelihoods of the features.
    float computeLogLikelihood(int nOuter, int nInner, float dist, float colorDist) const;
};

// One model as the head-model file holds it (HeadFeatureModels::load);
// false, with `model` unchanged, on a missing or wrong label.
bool loadSingleHeadModel(LabelReader& in, HeadFeatureModels& model);

// Reads a head-model file: "GoodModel" and one block, "NoiseModel" and
// another. On failure `error` names the file and the fault, and neither
// model is changed.
bool loadHeadFeatureModels(const std::string& path, HeadFeatureModels& good, HeadFeatureModels& noise,
                           std::string& error);
