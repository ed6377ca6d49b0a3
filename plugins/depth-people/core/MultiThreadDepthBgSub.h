#pragma once

#include "TDepthBgSub.h"

#include <cstddef>
#include <memory>

class PassSharer;

namespace DepthBgSub {

// The default model: classification and update of each frame run on two
// threads, one the model keeps (started by its first call) and the caller's,
// which take the pixels in pieces in turn (PassSharer). A call returns once
// every pixel is done, and an exception thrown on either thread reaches the
// caller. The results do not depend on which thread took which piece.
class MultiThreadDepthBgSub : public TDepthBgSub<CDepthPix>
{
public:
    MultiThreadDepthBgSub();
    ~MultiThreadDepthBgSub() override;

    bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    bool update(const TOMatrix<int>& codes) override;

    // The two halves of a pass over the model's n pixels (the passes
    // themselves share the pixels in pieces): the first h = n / 2
    // from index 0 (the started thread's), the other rest = n - h from index
    // h (the caller's), with where each starts in every array (the pixel
    // models: the index of the first in the model's store).
    struct DetectThreadVar
    {
        std::size_t h = 0, rest = 0;
        const int* depth[2] = {nullptr, nullptr};
        std::size_t pixels[2] = {0, 0};
        int* labels[2] = {nullptr, nullptr};
    };
    struct UpdateThreadVar
    {
        std::size_t h = 0, rest = 0;
        const int* codes[2] = {nullptr, nullptr};
        std::size_t pixels[2] = {0, 0};
    };
    // The maps must have the model's size.
    void computeDetectThreadVar(const TOMatrix<int>& depth, TOMatrix<int>& labels, DetectThreadVar& v);
    void computeUpdateThreadVar(const TOMatrix<int>& codes, UpdateThreadVar& v);

private:
    std::unique_ptr<PassSharer> m_worker;
};

} // namespace DepthBgSub
