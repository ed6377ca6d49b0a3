#pragma once

#include "CDepthPix.h"

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>

// What differs between two pixel models of the depth background (update
// count, components, last depth, match indices, every component's fields);
// empty when nothing does.
inline std::string pixelModelDifference(const DepthBgSub::CDepthPix& got, const DepthBgSub::CDepthPix& want)
{
    std::ostringstream out;
    auto compare = [&out](const char* what, auto a, auto b) {
        if (!(a == b))
            out << what << ' ' << a << " for " << b << "; ";
    };
    compare("updates", got.frameNo, want.frameNo);
    compare("components", got.nComps, want.nComps);
    compare("last depth", got.lastDepth, want.lastDepth);
    compare("match", got.matchIdx, want.matchIdx);
    compare("previous match", got.prevMatchIdx, want.prevMatchIdx);
    for (int c = 0; c < std::min(got.nComps, want.nComps); ++c) {
        const DepthBgSub::DepthBgComp &a = got.comps[std::size_t(c)], &b = want.comps[std::size_t(c)];
        if (!(a.mu == b.mu && a.nSamples == b.nSamples && a.lastAccessedFrame == b.lastAccessedFrame &&
              a.nConsecutiveAccessingTimes == b.nConsecutiveAccessingTimes && a.startingFrame == b.startingFrame))
            out << "component " << c << " differs; ";
    }
    return out.str();
}
