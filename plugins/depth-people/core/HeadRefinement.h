#pragma once

// The head point a person is reported with, placed on the whole head.
//
// The sensor reads hair only here and there: the back of a head seen from
// behind keeps a reading on fewer than half of its pixels, scattered one by
// one, and the region growing never joins them. The object then ends at the
// neck or the shoulders and its head is found there. Once every decision of
// the frame is taken (which objects exist, how they are split and merged,
// which are people, what the background learns, what the next frame's split
// reads), the readings the segmentation left out around the found head are
// gathered; when they carry the head on above the found point, the reported
// point moves onto the head they make. Nothing else reads the moved point.

#include "CalibrationParameter.h"
#include "TOMatrix.h"
#include "DepthObj.h"
#include "Skeleton.h"

namespace headRefinement {

// A head's size: its height, crown to chin, and the reach of the gathering
// from the object's own pixels (millimetres).
const int kHeadSizeMm = 250;
// A head's mean radius (millimetres): half the mean of an adult head's
// length (about 195 mm) and breadth (about 155 mm). The head's centre lies
// this far below its crown, and this far behind the surface seen.
const int kHeadRadiusMm = 88;
// Pixels without a reading the gathering looks past between two readings.
const int kMissingReadingReach = 3;

// The head point to report for `obj`: `found` (the head the analysis
// placed) unless readings no object holds, next to the object's own pixels
// around it, lie above the head's own top at the head's depth. Those
// readings and the object's pixels around the found point make the head;
// the point moves to one head radius below their top, at their mean column
// and their depth. `labelMap` is the frame's final label map (object
// identifiers, foreground not in any object, background). An object lying
// across the view (its box wider than tall) has no "above" and keeps its
// point.
skeleton::Position placeOnWholeHead(const CalibrationParameter& cal, const TOMatrix<int>& depthMap,
                                    const TOMatrix<int>& labelMap, const DepthObj& obj,
                                    const skeleton::Position& found);

} // namespace headRefinement
