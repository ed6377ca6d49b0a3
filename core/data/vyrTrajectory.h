#pragma once

#include "CSynchronizer.h"
#include "NodeBlockAllocator.h"

#include <opencv2/core/types.hpp>

#include <map>

// Past 3-D positions of an actor by stamp, in time order. Stamps of the same
// millisecond are one key. A track adds a point every frame for as long as it
// lives, so the points come from blocks kept for lasting nodes
// (NodeBlockAllocator.h), away from the chain's per-frame allocations.
using vyrTrajectory = std::map<CSynchronizer, cv::Point3f, std::less<CSynchronizer>,
                               NodeBlockAllocator<std::pair<const CSynchronizer, cv::Point3f>, nodeblocks::LastingNodes>>;

// Adds (stamp, point) unless the trajectory already holds the stamp's
// millisecond; the first point recorded for a millisecond is kept.
void insert(const CSynchronizer& stamp, cv::Point3f point, vyrTrajectory& trajectory);

// Inserts every entry of b into a with the rule of insert(): entries already
// in a win. Returns a.
vyrTrajectory& operator+=(vyrTrajectory& a, const vyrTrajectory& b);
