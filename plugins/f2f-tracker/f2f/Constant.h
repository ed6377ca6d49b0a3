#pragma once

#include <string>

namespace f2f {

// Constants of the frame-to-frame stage, set by init() when a linking driver
// is initialised.
class Constant
{
public:
    // Number of features, the length of every weight and comparison vector.
    static constexpr int nbFeatures = 12;
    // Number of feature points of the point-track feature.
    static int nbPoints;
    // Frame label of the learning facility's context file.
    static std::string stFrameBegin;

    static void init();
};

} // namespace f2f
