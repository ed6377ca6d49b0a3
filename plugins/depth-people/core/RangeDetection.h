#pragma once

#include "TDepthBgSub.h"

namespace DepthBgSub {

// Calls every pixel between 401 and 1499 mm foreground; never learns.
class RangeDetection : public TDepthBgSub<CDepthPix>
{
public:
    // Also prints the depths at (378, 442) and (282, 412) when the frame
    // holds them.
    bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    bool update(const TOMatrix<int>& codes) override;
    void updateAll() override {}
    void getBgDepth(int x, int y, float& depth) const override;
    bool isBgDepth(int x, int y, float sigma, int depth) const override;
    void print(int x, int y) const override;
    void reset() override {}
    void initBackground(const TOMatrix<int>& depth) override;
};

} // namespace DepthBgSub
