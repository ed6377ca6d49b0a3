#pragma once

// The features of a head candidate measured on a head template placed on an
// object (turned toward the object's centre, scaled to its depth).

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "HeadFeaturePos.h"
#include "Skeleton.h"
#include "TOMatrix.h"

#include <list>

class HeadFeatureExtractor
{
public:
    virtual ~HeadFeatureExtractor() = default;

    // `features` is emptied first, then gets one value per template position.
    virtual void extractHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t,
                                     const DepthObj& obj, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                                     const skeleton::Position& head, std::list<float>& features) const = 0;
};
