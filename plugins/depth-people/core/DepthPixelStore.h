#pragma once

// The pixel models of a whole depth image (each one behaving as a
// CDepthPix), laid out for the per-frame passes. Most pixels of a room match
// their first component frame after frame; a third or so flicker between a
// few depths (far surfaces, edges), mostly between their first two
// components; a few see people go by and hold many. So:
//   - the bookkeeping of every pixel (update count, latest depth, number of
//     components, the two match indices) and the fields of its first three
//     components sit in arrays of their own over all pixels: a pass streams
//     through those it needs, and its loops over them run as vector
//     instructions; a pixel flickering among three depths never leaves them;
//   - the other components of a pixel lie one after the other in a block of
//     its own, which only pixels that need them touch. The passes settle the
//     pixels their arrays decide first and the others after, by which time
//     their blocks have been fetched.

#include "CDepthPix.h"
#include "ZeroedArray.h"

#include <cstddef>
#include <cstdint>

namespace DepthBgSub {

struct PixelState;

// The fields of a pixel's components in the arrays, one array each, from
// a given pixel on.
template <class Int, class Float>
struct ArrayFields
{
    Float mu[3];
    Int nSamples[3], lastAccessed[3], nConsecutive[3], starting[3];
};

class DepthPixelStore
{
public:
    int width = 0;
    int height = 0;

    DepthPixelStore() = default;
    // The arrays point into one allocation: a store moves, it is not copied.
    DepthPixelStore(const DepthPixelStore&) = delete;
    DepthPixelStore& operator=(const DepthPixelStore&) = delete;
    DepthPixelStore(DepthPixelStore&&) = default;
    DepthPixelStore& operator=(DepthPixelStore&&) = default;

    // width x height fresh pixel models: no component, no match.
    void init(int w, int h);

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::size_t size() const { return m_n; }
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }

    // The per-frame passes over `count` pixels from pixel `first` (the maps
    // given start at that pixel): classification of their depths into labels
    // (2 background, 1 foreground); update by their codes (UpdateCode,
    // CDepthPix.h; every pixel learns when `codes` is null).
    void classify(std::size_t first, std::size_t count, const int* depth, int* labels, const DepthModelParams& p);
    void update(std::size_t first, std::size_t count, const int* codes, const DepthModelParams& p);
    // One pixel, as CDepthPix::getPixelType.
    int classifyPixel(std::size_t p, int depth, const DepthModelParams& params);
    // Every pixel restarts empty; the component storage is kept.
    void resetAll();

    float bgDepth(std::size_t p) const { return m_mu[0][p]; }
    // A copy of pixel p's model.
    CDepthPix pixelModel(std::size_t p, const DepthModelParams& params) const;

private:
    struct Batch; // the lists of pixels a pass deals with at a time

    // Components kept in the per-pixel arrays; the rest are in the blocks.
    static constexpr int kArrayComps = 3;
    static_assert(kArrayComps == int(sizeof(ArrayFields<int*, float*>::mu) / sizeof(float*)),
                  "the whole-frame loops take the components in the arrays");
    struct alignas(64) Block
    {
        DepthBgComp c[kMaxComps - kArrayComps];
    };

    PixelState state(std::size_t p) const;
    void store(const PixelState& s, std::size_t p);
    // Component k (< kArrayComps) of pixel p in the arrays.
    DepthBgComp component(int k, std::size_t p) const
    {
        return DepthBgComp{m_lastAccessed[k][p], m_nSamples[k][p], m_nConsecutive[k][p], m_starting[k][p], m_mu[k][p]};
    }
    void setComponent(int k, std::size_t p, const DepthBgComp& c)
    {
        m_lastAccessed[k][p] = c.lastAccessedFrame;
        m_nSamples[k][p] = c.nSamples;
        m_nConsecutive[k][p] = c.nConsecutiveAccessingTimes;
        m_starting[k][p] = c.startingFrame;
        m_mu[k][p] = c.mu;
    }
    // Components [0, n) of pixel p from and to where they are kept.
    void gather(std::size_t p, int n, DepthBgComp* out) const;
    void scatter(std::size_t p, int n, const DepthBgComp* in);
    // Fetches the block of pixel p ahead when components [0, n) reach into it.
    void prefetchBlock(std::size_t p, int n) const;
    template <class First, class Fetch, class Settle>
    void inBatches(std::size_t begin, std::size_t end, First first, Fetch fetch, Settle settle);
    // The arrays of the components' fields from pixel b on.
    template <class Int, class Float>
    ArrayFields<Int, Float> fields(std::size_t b) const
    {
        ArrayFields<Int, Float> f;
        for (int k = 0; k < kArrayComps; ++k) {
            f.mu[k] = m_mu[k] + b;
            f.nSamples[k] = m_nSamples[k] + b;
            f.lastAccessed[k] = m_lastAccessed[k] + b;
            f.nConsecutive[k] = m_nConsecutive[k] + b;
            f.starting[k] = m_starting[k] + b;
        }
        return f;
    }
    // The classification of pixel p, as classifyPixel, when none of its
    // components in the arrays makes `depth` background (`idx`: the first of
    // them that matches it, -1 none): only the others are tested, where they
    // lie.
    int classifyPastArrays(std::size_t p, int depth, int idx, float tolerance, const ClassifyingParams& params);
    // The components [0, n) the update of pixel p by `code` reads or writes.
    int componentsToUpdate(std::size_t p, int code) const;
    // The update of pixel p by `code`: learning without a clean-up where the
    // components are kept (learnWhereKept), the rest through the whole step
    // on a copy of the components.
    void updateWith(std::size_t p, int code, const DepthModelParams& params);
    // Component k of pixel p wherever it is kept (arrays or block).
    DepthBgComp componentAt(int k, std::size_t p) const
    {
        return k < kArrayComps ? component(k, p) : m_blocks.data()[p].c[k - kArrayComps];
    }
    void setComponentAt(int k, std::size_t p, const DepthBgComp& c)
    {
        if (k < kArrayComps)
            setComponent(k, p, c);
        else
            m_blocks.data()[p].c[k - kArrayComps] = c;
    }
    // sort() of pixel p's component idx where the components are kept.
    int sortWhereKept(int idx, std::size_t p, int& other);
    // The learning step of pixel p when no clean-up is due.
    void learnWhereKept(std::size_t p);
    // The end of the learning step of pixel p, whose counters the update's
    // first loop has learnt, when a component in the arrays that changed
    // now scores higher than the one before it: the matched component and
    // the previous match move to their places among the three.
    void swapPair(std::size_t p);

    std::size_t m_n = 0;
    // The per-pixel arrays, all in one allocation (see init()).
    ZeroedArray<unsigned char> m_arrays;
    int* m_frameNo = nullptr;
    int* m_lastDepth = nullptr;
    std::int8_t* m_nComps = nullptr;
    std::int8_t* m_matchIdx = nullptr;
    std::int8_t* m_prevMatchIdx = nullptr;
    float* m_mu[kArrayComps] = {};
    int* m_lastAccessed[kArrayComps] = {};
    int* m_nSamples[kArrayComps] = {};
    int* m_nConsecutive[kArrayComps] = {};
    int* m_starting[kArrayComps] = {};
    ZeroedArray<Block> m_blocks;
};

} // namespace DepthBgSub
