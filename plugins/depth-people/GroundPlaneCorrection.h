#pragma once

// Corrections of detected people with the room's ground plane {a, b, c, d}
// (a x + b y + c z + d = 0, camera millimetres).

#include "PhysicalObjs.h"

#include <vector>

class vyrAbstractDataCalibrationWithDepth;
class vyrDataPhysicalObject;

// Position (object and 3-D information): the centroid dropped onto the
// plane; height: the distance of the highest point from the plane.
void adjustSingleHeight(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                        vyrDataPhysicalObject& object);
void adjustHeightFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                      PhysicalObjs& objects);
// Position only.
void adjustBoundingBox3dFunc(vyrAbstractDataCalibrationWithDepth* calibration, const std::vector<double>& plane,
                             vyrDataPhysicalObject& object);
