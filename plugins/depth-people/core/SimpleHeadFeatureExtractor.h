#pragma once

#include "HeadFeatureExtractor.h"

// Coarse depth classes instead of distances: inner positions with
// HeadFeatures::extractInner, shoulder positions with extractShoulder, outer
// positions with extractOuter. The first extraction in the process writes
// the placed template to "rotatedHeadFeaturePos.txt" in the working
// directory.
class SimpleHeadFeatureExtractor : public HeadFeatureExtractor
{
public:
    void extractHeadFeatures(const CalibrationParameter& calibration, const HeadFeaturePos& t, const DepthObj& obj,
                             const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                             const skeleton::Position& head, std::list<float>& features) const override;
};
