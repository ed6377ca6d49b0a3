#pragma once

#include "TDepthBgSub.h"

#include <cstddef>
#include <memory>

namespace DepthBgSub {

class HalfWorker;

// The default model: classification and update of each frame run in two
// halves, the first rows on a thread the model keeps (started by its first
// call), the rest on the caller's thread. Both halves are waited for before
// a call returns, and an exception thrown in either reaches the caller.
class MultiThreadDepthBgSub : public TDepthBgSub<CDepthPix>
{
public:
    MultiThreadDepthBgSub();
    ~MultiThreadDepthBgSub() override;

    bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels) override;
    bool update(const TOMatrix<int>& codes) override;

    // The two halves of a pass over the model's n pixels: the first h = n / 2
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
    std::unique_ptr<HalfWorker> m_worker;
};

} // namespace DepthBgSub
