#pragma once

// Plain mixture-of-Gaussians colour pixel model: weighted components with one
// spread each, learning at a fixed rate and ordered by weight over spread.
// It offers the operations of the colour model CMoGPix so that it can stand
// in its place.

#include "CIntImg.h"
#include "LabelReader.h"

namespace ColourMoG::MoGOriginal {

const int kMaxComponents = 20;

struct MoGParams
{
    float T = 30.0f;              // background share of the total weight
    float sigma = 500.0f;         // spread of a new component
    float sigmaThreshold = 250.0f;
    float alpha = 1.0f;           // learning rate
    int k = 10;                   // components in use at most (1 to 20)

    // "sigma:", "sigmaThreshold:", "alpha:", "T:" and "k:". On a fault
    // (including k outside 1 to 20) the record is unchanged and the reader
    // holds the message.
    bool loadParams(LabelReader& in);
};

struct MoGComponent
{
    float weight = 0;
    float sigma = 0;
    Pix mu;
};

// Importance used by the ordering: weight x 1 000 000 / sigma, truncated.
int importance(const MoGComponent& c);
void sort(MoGComponent* comps, int len, int& index);
void updateWeight(MoGComponent* comps, int len, int matched, float alpha);
bool isBackground(int i, const MoGComponent* comps, int len, const MoGParams& p);
void substract(const Pix& a, const Pix& b, Pix& out);
bool isMember(const Pix& a, const Pix& b, float s);
// 2 when the first matching component is background, else 1; `matched` is
// that component (-1 for none).
int classify(const Pix& pixel, const MoGComponent* comps, int len, const MoGParams& p, int& matched);
int insertComponent(const Pix& pixel, MoGComponent* comps, int& len, const MoGParams& p);
void updateParam(const Pix& pixel, MoGComponent& c, float alpha, float sigmaThreshold);

class CMoGPix
{
public:
    int frame = 0;
    MoGComponent components[kMaxComponents];
    MoGParams params;
    int len = 0;
    int matchIdx = -1;
    Pix curPix;

    void init(const MoGParams& p)
    {
        params = p;
        len = 0;
    }
    int getPixelType(const Pix& pixel);
    void update();
    void integrate();
    void quickUpdate();
    void reset()
    {
        len = 0;
        frame = 0;
    }
    void getPrevDiff(Pix& out) const { out = Pix(); }
    void printOut() const;
    bool load(LabelReader&) { return true; }
    void test() {}
};

} // namespace ColourMoG::MoGOriginal
