#pragma once

#include "LabelReader.h"

// The shadow and highlight window and the corrections of the colour test.
struct ShadowParams
{
    int adjacent_difference = 10;
    int max_shadow_diff = 80;     // largest darkening of G accepted as shadow
    int max_highlight_diff = 80;  // largest brightening of G accepted as highlight
    float aR = 0;
    float aB = 0;
    float sigma_scale = 0;        // factor of the G difference added to the R and B tolerances
    int too_dark_level = 40;      // a pixel whose r is below it is never shadow
    int too_bright_level = 255;   // a pixel whose r is above it is never shadow
    float saturation_margin = 3.0f; // not in the parameter file

    // "adjacent_difference:" .. "sigma_scale:".
    bool loadParams(LabelReader& in);
};
