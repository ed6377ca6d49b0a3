#pragma once

#include "CMoGPix.h"
#include "TDepthBgSub.h"

#include <vector>

namespace DepthBgSub::MoGOriginal {

// The mixture-of-Gaussians member of the background model family. It keeps
// its own pixel array; the inherited one stays empty.
class CMogDepthBgSub : public DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>
{
public:
    std::vector<CMoGPix> mogPixels;
    int width = 0;
    int height = 0;

    bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    bool update(const TOMatrix<int>& codes) override;
    void updateAll() override;
    void getBgDepth(int x, int y, float& depth) const override;
    bool isBgDepth(int x, int y, float sigma, int depth) const override;
    void reset() override;
    // Sizes the pixel array to the image; learns nothing.
    void initBackground(const TOMatrix<int>& depth) override;
    bool preProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    void postProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;

private:
    bool fits(const TOMatrix<int>& m, const char* what);
    const CMoGPix& pixel(int x, int y) const;
};

} // namespace DepthBgSub::MoGOriginal
