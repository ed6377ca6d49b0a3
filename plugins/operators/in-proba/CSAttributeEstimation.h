#ifndef CSATTRIBUTEESTIMATION_H
#define CSATTRIBUTEESTIMATION_H

// Extrapolation of a point's x from its value history, kept beside "inProba"
// for estimating where an actor will be. Nothing calls them yet. Weights
// and means start at 0; history entries that are not "3DDPOINT" values are
// passed over.

#include "CS3DDPoint.h"

// With w = exp(-n): returns (w * weight + point.x) / (w * weight + 1) and
// sets weight to w * weight + 1.
double computeEstimate(CS3DDPoint const& point, int n, double& weight);

// computeEstimate() with a weight of its own (starting at 0).
double ComputeEstimatedAttributeValue(CS3DDPoint const& point, int n);

// Walks the history from the newest entry to the oldest in groups of n + 1
// entries (the first of a group gives x1, the second x2) and keeps a running
// mean of |x1 - x2|, written step by step to the standard output stream.
// number is not used. Returns the last mean.
double ComputeVelocityX(CS3DDPoint const& point, double number, int n, double& mean, double& weight);

// For each history entry, oldest first: the entry's x plus n times the
// running velocity. Returns the last such value, 0 without history.
double ComputeExpectedAttributeValue(CS3DDPoint const& point, int n);

#endif
