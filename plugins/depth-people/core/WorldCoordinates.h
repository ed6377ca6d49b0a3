#pragma once

// Image positions to camera-space millimetres, with the integer parts of the
// intrinsics in integer arithmetic.

#include "CalibrationParameter.h"
#include "DepthObj.h"

// The object's 3-D centroid from its mean position and mean depth; an object
// without pixels gets (0, 0, 0).
void update3dPosCentroid(const CalibrationParameter& cal, DepthObj& obj);
