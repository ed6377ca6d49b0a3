#pragma once

// What a stage reads about one object: the camera, the frame's depth and
// label maps and the object itself, all borrowed (they must outlive the
// context).

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "TOMatrix.h"

struct ObjContext
{
    const CalibrationParameter* calibration = nullptr;
    const TOMatrix<int>* depthMap = nullptr;
    const TOMatrix<int>* labelMap = nullptr;
    const DepthObj* obj = nullptr;

    void setContext(const CalibrationParameter* cal, const TOMatrix<int>* depth, const TOMatrix<int>* labels,
                    const DepthObj* object)
    {
        calibration = cal;
        depthMap = depth;
        labelMap = labels;
        obj = object;
    }
};
