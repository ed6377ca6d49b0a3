#pragma once

#include "CIntImg.h"
#include "LabelReader.h"

// How the components of a colour pixel model are made, learned and forgotten.
struct MoGStructureParams
{
    Pix sigma{10, 20, 10};        // spread given to a new component
    int count = 30;               // mu is refreshed from the running average every count-th sample
    int forget = 200;             // forgetting margin of the removal of old components
    float intensityThreshold = 2.5f;
    float colorThreshold = 2.5f;
    int update_frame_rate = 1;

    // "sigma.r:" .. "update_frame_rate:"; a count below 1 is refused.
    bool loadParams(LabelReader& in);
};
