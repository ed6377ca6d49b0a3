#pragma once

#include "Geometry.h"
#include "HistogramModel.h"
#include "bvCommon.h"

#include <iostream>
#include <list>

// One head candidate of an object.
struct HeadCenter
{
    Pos pos{-1, -1};           // head centre in the image
    Pos leftShoulder{-1, -1};  // image positions of the shoulders
    Pos rightShoulder{-1, -1};
    Geometry::Pos3D pos3D;     // head centre in camera space, millimetres
    int pointCount = 0;        // contour points behind the candidate
    int coverCount = 0;        // of the 32 directions around pos
    float variance = 0;        // RMS distance of circle and silhouette, mm
    float radius = 0;          // millimetres
    float score = 0;
    ColorModel::HistogramModel colorModel;
};

// Per candidate "\n headCenter pos, coverCount, score: " x y coverCount score,
// then one final line break.
void printHeadCenters(const std::list<HeadCenter>& centres, std::ostream& out = std::cout);
