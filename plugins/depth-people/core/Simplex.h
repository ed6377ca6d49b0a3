#pragma once

// Building blocks of a Nelder-Mead simplex search: the simplex state and the
// point arithmetic (reflection, expansion, contraction, shrink).

#include "Sample.h"

#include <vector>

namespace NelderMead {

class Simplex
{
public:
    static constexpr float Alpha = 1.0f;  // reflection
    static constexpr float Gamma = 2.0f;  // expansion
    static constexpr float Rho = -0.5f;   // contraction
    static constexpr float Sigma = -0.5f; // shrink

    Simplex(float paramTolerance, float valueTolerance, int maxIterations);

    // Vertices in ascending cost.
    void preprocess();
    // After more than maxIterations, when the cost spread is below the value
    // tolerance, or when the best and worst vertices are within the parameter
    // tolerance on every coordinate. Needs a sorted, non-empty simplex.
    bool isTerminate() const;

    std::vector<optimizationCommon::Sample> vertices;
    float valueTolerance;
    float paramTolerance;
    int maxIterations;
    int iteration = 0;
    optimizationCommon::Sample centroid;
    optimizationCommon::Sample candidate;
};

bool compareSamples(const optimizationCommon::Sample& a, const optimizationCommon::Sample& b);
// Mean of the coordinates, cost of the first sample; throws std::out_of_range
// for no sample.
void computeCentroid(const std::vector<optimizationCommon::Sample>& samples, optimizationCommon::Sample& out);
// out = c + coefficient x (c - p), cost and intParams of c.
void getNewPoint(const optimizationCommon::Sample& p, const optimizationCommon::Sample& c, float coefficient,
                 optimizationCommon::Sample& out);

} // namespace NelderMead
