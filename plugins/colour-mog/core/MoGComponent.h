#pragma once

#include "CIntImg.h"
#include "LabelReader.h"

#include <ostream>

// One colour component of a pixel model.
struct MoGComponent
{
    int lastAccessedTime = 0;           // minus the updates since the last match
    int i = 0;                          // learning count, stops at 100
    int nSamples = 0;
    int nConsecutiveAccessingTimes = 0; // runs of consecutive matches that have ended
    int startingFrame = 0;
    Pix mu;
    Pix sigma;
    Pix qi;
    Pix ai;                             // running average of the learned samples

    int importance() const { return lastAccessedTime + nSamples + nConsecutiveAccessingTimes; }

    // Labelled text form, one field a line.
    void save(std::ostream& out) const;
    bool load(LabelReader& in);
};
