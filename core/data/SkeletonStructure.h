#pragma once

#include "Position2d3d.h"

// Upper-body description of a person: head, shoulders and the body plane
// a*x + b*y + c*z + d = 0.
struct SkeletonStructure
{
    Position2d3d head;
    Position2d3d leftShoulder;
    Position2d3d rightShoulder;
    double bodyPlane[4] = {0.0, 0.0, 0.0, 0.0};
};
