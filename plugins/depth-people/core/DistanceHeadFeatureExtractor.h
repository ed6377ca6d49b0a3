#pragma once

#include "HeadFeatureExtractor.h"

// The head classifier's features: 3-D distances to the head of the inner and
// shoulder positions, then the outer test (HeadFeatures::extractDistanceHeadFeatures).
class DistanceHeadFeatureExtractor : public HeadFeatureExtractor
{
public:
    void extractHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                             const skeleton::Position& head, std::list<float>& features) const override;
};
