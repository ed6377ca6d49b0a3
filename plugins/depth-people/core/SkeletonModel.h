#pragma once

#include "LabelReader.h"
#include "bvCommon.h"

#include <list>
#include <string>

namespace skeleton {

// Parameters of the head-shoulder analysis, read from the skeleton model file.
struct SkeletonModel
{
    std::list<Pos> bodySamplingPosTemplate;
    int shoulderShoulderDist = 0;
    int headShoulderDist = 0;
    int projectedHeadNeckDist = 0;
    int halfShoulderShoulderDist = 0;     // shoulderShoulderDist / 2
    int squaredProjectedHeadNeckDist = 0; // projectedHeadNeckDist squared
    int searchingRectLen3d = 0;
    int distThreshold = 0;

    bool load(LabelReader& in);
};

// A position list: its own label word (not checked), "size:" n, then n times
// "col:" int "line:" int. `out` is cleared first.
bool loadListPos(LabelReader& in, const char* label, std::list<Pos>& out);

// Reads the skeleton model file; on failure `error` names the file and the
// fault, and `model` is unchanged.
bool loadSkeletonModel(const std::string& path, SkeletonModel& model, std::string& error);

} // namespace skeleton
