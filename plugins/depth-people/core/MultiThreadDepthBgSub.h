#pragma once

#include "TDepthBgSub.h"

namespace DepthBgSub {

// The default model: classification and update of each frame run in two
// halves, the first rows on a thread started for the call, the rest on the
// caller's thread. Both halves are waited for before a call returns, and an
// exception thrown in either reaches the caller.
class MultiThreadDepthBgSub : public TDepthBgSub<CDepthPix>
{
public:
    bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    bool update(const TOMatrix<int>& codes) override;
};

} // namespace DepthBgSub
