#pragma once

#include "LabelReader.h"

// Which components besides the first count as background.
struct MoGClassifyingParams
{
    int T = 50;                 // samples of the static-object test; percentage of the mixture test
    bool treeMode = true;
    bool waveMode = false;
    bool gmmMode = false;
    bool staticMode = true;
    float proportion = 0.5f;    // factor of the wave test
    int consecutiveFrames = 3;  // divisor of the tree-leaves test

    // "T:" .. "consecutiveFrames:"; the modes are true when read as 1.
    // consecutiveFrames below 1 is refused.
    bool loadParams(LabelReader& in);
};
