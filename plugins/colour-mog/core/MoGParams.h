#pragma once

#include "MoGClassifyingParams.h"
#include "MoGStructureParams.h"
#include "ShadowParams.h"

// Parameters of one colour pixel model.
struct MoGParams
{
    MoGStructureParams structure;
    MoGClassifyingParams classifying;
    int durationAverage = 200;
    ShadowParams shadow;

    // The three parts in order; durationAverage and saturation_margin are not
    // in the file. On a fault the record is left unchanged and the reader
    // holds the message.
    bool loadParams(LabelReader& in);
};
