#pragma once

#include "LabelReader.h"

namespace DepthBgSub {

struct ClassifyingParams
{
    int T = 50;                // matches after which a static new object is background
    bool staticMode = true;    // static new objects may become background
    int consecutiveFrames = 3; // factor of the flicker test
    int durationAverage = 10;  // not used by the model
};

struct StructureParams
{
    float sigma = 50.0f;     // match tolerance, millimetres
    int count = 30;          // not used by the model
    int forgetThreshold = 10; // age margin of the clean-up
};

struct DepthModelParams
{
    ClassifyingParams classifying;
    StructureParams structure;

    // "T:" int, "staticMode:" word (true only for "true"), "consecutiveFrames:"
    // int, "durationAverage:" int, "sigma:" float, "count:" int,
    // "forgetThreshold:" int. On failure the parameters are unchanged.
    bool loadParams(LabelReader& in);
};

} // namespace DepthBgSub
