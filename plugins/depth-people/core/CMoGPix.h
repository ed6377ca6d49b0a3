#pragma once

// A mixture of Gaussians over the depth of one pixel, with running means,
// deviations and weights, strongest component first.

#include "LabelReader.h"

#include <array>
#include <ostream>

namespace DepthBgSub::MoGOriginal {

const int kMaxMoGComps = 20;

struct MoGComponent
{
    float weight = 0;
    float sigma = 0; // standard deviation, millimetres
    float mu = 0;    // mean depth, millimetres
};

struct MoGParams
{
    float T = 0.9f;              // share of the total weight the background covers
    float sigma = 40.0f;         // deviation of a new component
    float sigmaThreshold = 250.0f; // not used by the computation
    float alpha = 0.01f;         // learning rate
    int k = 10;                  // components in use at most

    // "sigma:", "sigmaThreshold:", "alpha:", "T:" floats and "k:" int.
    bool loadParams(LabelReader& in);
};

// Index of the first matching component (2.5 deviations) and 2 when it is
// background, 1 otherwise.
int classify(int depth, int& idx, const MoGComponent* comps, int curLen, const MoGParams& params, int frameCount);
// Component 0 always; otherwise whether i lies within the components whose
// running weight first exceeds T of the total.
bool isBackground(int i, const MoGComponent* comps, int curLen, const MoGParams& params);

class CMoGPix
{
public:
    int m_frameCount = 0;
    std::array<MoGComponent, kMaxMoGComps> comps{};
    MoGParams params;
    int m_curLen = 0;
    int matchIdx = -1;
    int lastDepth = 0;

    void init(const MoGParams& p)
    {
        params = p;
        m_curLen = 0;
    }
    int getPixelType(int depth);
    void update();
    void reset();
    void integrate();
    // Component 0's mean, -1 without components.
    int getBgDepth() const;
    bool isBgDepth(float sigma, int depth) const;
    void print() const;
    void printStream(std::ostream& out) const;
};

} // namespace DepthBgSub::MoGOriginal
