#pragma once

#include "vyrTrajectory.h"

#include <cstddef>

// How many of its latest points a track's trajectory keeps: the largest
// window any reader of a trajectory reads, so that a track that lives for
// weeks holds as much as one that lives for seconds. The readers and their
// windows, each stated beside the reader:
// - the tracker's speed: the latest point (the tracker's long-term stage);
// - drawing on the colour image and the fusion program's display: the
//   9 latest points (monitoring drawing, fusion master);
// - the RGB-D view's trajectory layer: at most its longest trajectory
//   length, 100 points (its scene's key-set length).
// Event recognition and the walking test read the current position and the
// speed, not the trajectory.
constexpr std::size_t trajectoryKeptPoints = 100;

// Drops the oldest points until at most `kept` remain.
void keepLatest(std::size_t kept, vyrTrajectory& trajectory);
