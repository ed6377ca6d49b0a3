#pragma once

#include "SkeletonModel.h"

// Skeleton model of an adult of about 1.75 m for the tests: torso samples
// every 50 mm over 100 mm either side and 250 ... 450 mm below the head.
inline skeleton::SkeletonModel adultSkeletonModel()
{
    skeleton::SkeletonModel m;
    m.shoulderShoulderDist = 360;
    m.halfShoulderShoulderDist = 180;
    m.headShoulderDist = 280;
    m.projectedHeadNeckDist = 200;
    m.squaredProjectedHeadNeckDist = 40000;
    m.searchingRectLen3d = 150;
    m.distThreshold = 40;
    for (int y = 250; y <= 450; y += 50)
        for (int x = -100; x <= 100; x += 50)
            m.bodySamplingPosTemplate.emplace_back(x, y);
    return m;
}
