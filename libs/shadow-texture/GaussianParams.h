#pragma once

#include "LabelReader.h"

// Gaussian model of one scalar feature.
class GaussianParams
{
public:
    float mu = 0;
    float std = 1;
    float cutoffThreshold = 0;

    GaussianParams() = default;
    GaussianParams(float m, float s, float cutoff) : mu(m), std(s), cutoffThreshold(cutoff) {}

    // Reads "mu:" float, "std:" float, "cutoffThreshold:" float.
    bool load(LabelReader& in);
    // -0.5 d^2 with d the normalised distance of x from the mean, capped at
    // cutoffThreshold. With a deviation of 0, x equal to the mean gives 0
    // and any other x the capped distance.
    float computeLogLikelihood(float x) const;
};
