#include "MultiThreadDepthBgSub.h"
#include "RangeDetection.h"
#include "TDepthBgSub.h"
#include "PassSharer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <future>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace DepthBgSub {

bool DepthModelParams::loadParams(LabelReader& in)
{
    DepthModelParams p;
    std::string mode;
    if (!(in.label("T:") && in.value(p.classifying.T) && in.label("staticMode:") && in.word(mode) &&
          in.label("consecutiveFrames:") && in.value(p.classifying.consecutiveFrames) &&
          in.label("durationAverage:") && in.value(p.classifying.durationAverage) && in.label("sigma:") &&
          in.value(p.structure.sigma) && in.label("count:") && in.value(p.structure.count) &&
          in.label("forgetThreshold:") && in.value(p.structure.forgetThreshold)))
        return false;
    p.classifying.staticMode = mode == "true";
    *this = p;
    return true;
}

// ------------------------------------------------------ component functions

bool checkComponent(const DepthBgComp& c, int depth, int tolerance)
{
    return std::fabs(c.mu - static_cast<float>(depth)) < static_cast<float>(tolerance);
}

namespace {
// The tests of a matching component other than the first, on its fields, in
// a form without branches (also taken by the whole-frame loops, which run
// them over many pixels at once).
inline bool staysAsNewObject(int nSamples, int startingFrame, int T, int frameNo)
{
    return (nSamples > T) | ((nSamples >= T) & (10 * nSamples > 8 * (frameNo - startingFrame)));
}

inline bool flickersTo(int nSamples, int nConsecutive, int lastAccessedFrame, int startingFrame,
                       int consecutiveFrames, int frameNo)
{
    return (consecutiveFrames * nConsecutive > nSamples) & (lastAccessedFrame - frameNo >= -199) &
           (nConsecutive >= 4) & (frameNo - startingFrame < 100 * nConsecutive);
}

// The first component has no depth, or lies within 400 mm of `mu`.
inline bool closeToFirst(float mu0, float mu) { return (mu0 < 0.001f) | (std::fabs(mu0 - mu) < 400.0f); }
} // namespace

bool isNewStaticObject(const DepthBgComp& c, int T, int frameNo)
{
    return staysAsNewObject(c.nSamples, c.startingFrame, T, frameNo);
}

bool isTreeLeaves(const DepthBgComp& c, const ClassifyingParams& params, int frameNo)
{
    return flickersTo(c.nSamples, c.nConsecutiveAccessingTimes, c.lastAccessedFrame, c.startingFrame,
                      params.consecutiveFrames, frameNo);
}

namespace {
// Whether a matching component other than the first, `c`, is background,
// the first component's depth being `mu0`.
bool isLaterBackground(float mu0, const DepthBgComp& c, const ClassifyingParams& params, int frameNo, BgType& type)
{
    if (params.staticMode && isNewStaticObject(c, params.T, frameNo)) {
        type = BgStaticObject;
        return true;
    }
    if (closeToFirst(mu0, c.mu) && isTreeLeaves(c, params, frameNo)) {
        type = BgFlickering;
        return true;
    }
    return false;
}
} // namespace

bool isBackground(int i, const DepthBgComp* comps, int /*nComps*/, const ClassifyingParams& params, int frameNo,
                  BgType& type)
{
    if (i == 0) {
        type = BgFirst;
        return true;
    }
    return isLaterBackground(comps[0].mu, comps[i], params, frameNo, type);
}

int classify(int depth, const DepthBgComp* comps, int nComps, const DepthModelParams& params, int frameNo, int& idx)
{
    idx = -1;
    const int tolerance = static_cast<int>(params.structure.sigma);
    for (int i = 0; i < nComps; ++i) {
        if (!checkComponent(comps[i], depth, tolerance))
            continue;
        BgType type;
        if (isBackground(i, comps, nComps, params.classifying, frameNo, type)) {
            idx = i;
            return LabelBackground;
        }
        if (idx == -1)
            idx = i;
    }
    return LabelForeground;
}

int insertComponent(int depth, int maxComps, float /*sigma*/, int frameNo, int& nComps, DepthBgComp* comps)
{
    if (nComps < std::min(maxComps, kMaxComps))
        ++nComps;
    DepthBgComp& c = comps[nComps - 1];
    c.lastAccessedFrame = frameNo;
    c.nSamples = 1;
    c.nConsecutiveAccessingTimes = 0;
    c.startingFrame = frameNo;
    c.mu = static_cast<float>(depth);
    return nComps - 1;
}

void updateParam(DepthBgComp& c) { c.nSamples += 1; }

void updateLastAccessTime(int matchIdx, int /*nComps*/, DepthBgComp* comps, int frameNo)
{
    // Every other component ages by one through the pixel's update count.
    comps[matchIdx].lastAccessedFrame = frameNo;
}

namespace {
// lastAccessedTime + nSamples + nConsecutiveAccessingTimes, less the pixel's
// update count, which is the same for all its components.
int score(const DepthBgComp& c) { return c.lastAccessedFrame + c.nSamples + c.nConsecutiveAccessingTimes; }

// False for a component learnt from depth 0, the camera's "no measurement"
// (the shadow beside a near object, a surface the camera cannot see). Such a
// component never takes a pixel's first (background) place from one with a
// depth: a few frames without measurement (the shadow of a person passing
// close to the camera) would otherwise erase the room the pixel has learnt,
// and the room would stay foreground there until the pixel learns it again,
// which it does not while a person stands over it. A component without depth
// still comes first when the pixel never had a depth, or once its depths
// are forgotten (removeOldComponent).
bool hasDepth(const DepthBgComp& c) { return c.mu >= 0.001f; }
} // namespace

int foundNewPosition(int idx, const DepthBgComp* comps)
{
    const int s = score(comps[idx]);
    const int first = hasDepth(comps[idx]) || !hasDepth(comps[0]) ? 0 : 1;
    int p = idx;
    while (p > first && score(comps[p - 1]) < s)
        --p;
    return p;
}

void insertAtNewPosition(int newPos, int idx, DepthBgComp* comps)
{
    const DepthBgComp moved = comps[idx];
    for (int k = idx; k > newPos; --k)
        comps[k] = comps[k - 1];
    comps[newPos] = moved;
}

int sort(int idx, DepthBgComp* comps, int& other)
{
    if (idx <= 0)
        return idx;
    const int p = foundNewPosition(idx, comps);
    if (p == idx)
        return idx;
    insertAtNewPosition(p, idx, comps);
    followMove(other, idx, p);
    return p;
}

void sortUpdatedComp(int& matchIdx, int& prevMatchIdx, DepthBgComp* comps)
{
    sortMatchedPair(matchIdx, prevMatchIdx, [comps](int idx, int& other) { return sort(idx, comps, other); });
}

void removeOldComponent(int forgetThreshold, int& nComps, DepthBgComp* comps, int& matchIdx, int& prevMatchIdx,
                        int frameNo)
{
    for (int k = nComps - 1; k >= 0; --k) {
        if (comps[k].lastAccessedTime(frameNo) + comps[k].nSamples >= -forgetThreshold)
            continue;
        for (int j = k; j < nComps - 1; ++j)
            comps[j] = comps[j + 1];
        --nComps;
        for (int* tracked : {&matchIdx, &prevMatchIdx}) {
            if (*tracked == k)
                *tracked = -1;
            else if (*tracked > k)
                *tracked -= 1;
        }
    }
}

// -------------------------------------------------------- one pixel's steps

// The bookkeeping of one pixel model, wherever it is kept.
struct PixelState
{
    int frameNo = 0;
    int nComps = 0;
    int lastDepth = 0;
    int matchIdx = -1;
    int prevMatchIdx = -1;
};

namespace {

// Classification: the label; the latest depth and the match indices are
// recorded.
int pixelType(PixelState& s, const DepthBgComp* comps, int depth, const DepthModelParams& p)
{
    int idx = -1;
    const int type = classify(depth, comps, s.nComps, p, s.frameNo, idx);
    s.lastDepth = depth;
    s.prevMatchIdx = idx == s.matchIdx ? -1 : s.matchIdx;
    s.matchIdx = idx;
    return type;
}

// The learning step from the latest classification.
void learn(PixelState& s, DepthBgComp* comps, const DepthModelParams& p)
{
    s.frameNo += 1;
    if (s.prevMatchIdx >= s.nComps)
        s.prevMatchIdx = -1;
    if (s.prevMatchIdx != -1)
        comps[s.prevMatchIdx].nConsecutiveAccessingTimes += 1;
    if (s.matchIdx == -1 || s.matchIdx >= s.nComps)
        s.matchIdx = insertComponent(s.lastDepth, kMaxComps, p.structure.sigma, s.frameNo, s.nComps, comps);
    else
        updateParam(comps[s.matchIdx]);
    updateLastAccessTime(s.matchIdx, s.nComps, comps, s.frameNo);
    sortUpdatedComp(s.matchIdx, s.prevMatchIdx, comps);
    if (s.frameNo % 100 == 0)
        removeOldComponent(p.structure.forgetThreshold, s.nComps, comps, s.matchIdx, s.prevMatchIdx, s.frameNo);
}

// Empties the model; its component storage is kept.
void restart(PixelState& s)
{
    s.frameNo = 0;
    s.matchIdx = s.prevMatchIdx = -1;
    s.nComps = 0;
}

// The model restarts with one component at the latest depth.
void integrate(PixelState& s, DepthBgComp* comps, const DepthModelParams& p)
{
    const int d = s.lastDepth;
    restart(s);
    pixelType(s, comps, d, p);
    learn(s, comps, p);
}

} // namespace

// ------------------------------------------------------------------ CDepthPix

namespace {

PixelState stateOf(const CDepthPix& p) { return PixelState{p.frameNo, p.nComps, p.lastDepth, p.matchIdx, p.prevMatchIdx}; }

void putState(const PixelState& s, CDepthPix& p)
{
    p.frameNo = s.frameNo;
    p.nComps = s.nComps;
    p.lastDepth = s.lastDepth;
    p.matchIdx = s.matchIdx;
    p.prevMatchIdx = s.prevMatchIdx;
}

} // namespace

CDepthPix::CDepthPix() = default;

int CDepthPix::getPixelType(int depth)
{
    PixelState s = stateOf(*this);
    const int type = pixelType(s, comps.data(), depth, params);
    putState(s, *this);
    return type;
}

void CDepthPix::update()
{
    PixelState s = stateOf(*this);
    learn(s, comps.data(), params);
    putState(s, *this);
}

void CDepthPix::reset()
{
    PixelState s = stateOf(*this);
    restart(s);
    putState(s, *this);
}

void CDepthPix::integrate()
{
    PixelState s = stateOf(*this);
    DepthBgSub::integrate(s, comps.data(), params);
    putState(s, *this);
}

bool CDepthPix::isBgDepth(float sigma, int depth) const
{
    DepthModelParams p = params;
    p.structure.sigma = sigma;
    int idx = -1;
    return classify(depth, comps.data(), nComps, p, frameNo, idx) == LabelBackground;
}

void CDepthPix::printStream(std::ostream& out) const
{
    for (int k = 0; k < nComps; ++k) {
        const DepthBgComp& c = comps[static_cast<std::size_t>(k)];
        out << "\n component i: " << k << " mu: " << c.mu << ", nSamples: " << c.nSamples
            << ", lastAccessedTime: " << c.lastAccessedTime(frameNo)
            << ", nConsecutiveAccessingTimes: " << c.nConsecutiveAccessingTimes
            << ", startingFrame: " << c.startingFrame << ", i: " << 1;
    }
}

void CDepthPix::print() const { printStream(std::cout); }

// ------------------------------------------------------------ pixel store

void DepthPixelStore::init(int w, int h)
{
    w = std::max(w, 0);
    h = std::max(h, 0);
    m_n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Each array starts on a page of its own, a few cache lines further into
    // it than the one before (and away from the start of a page, where the
    // callers' large images begin): the elements of one pixel in the
    // different arrays then fall into different cache sets instead of
    // competing for one.
    const std::size_t page = 4096, first = 1024, stagger = 128;
    std::size_t offsets[5 + 5 * kArrayComps], used = 0;
    std::size_t sizes[5 + 5 * kArrayComps] = {4, 4, 1, 1, 1};
    std::fill(sizes + 5, std::end(sizes), sizeof(int));
    static_assert(sizeof(sizes) / sizeof(sizes[0]) == sizeof(offsets) / sizeof(offsets[0]), "one size per array");
    static_assert(first + (sizeof(sizes) / sizeof(sizes[0])) * stagger <= page, "every array starts within its page");
    for (std::size_t i = 0; i < sizeof(offsets) / sizeof(offsets[0]); ++i) {
        offsets[i] = (used + page - 1) / page * page + first + i * stagger;
        used = offsets[i] + sizes[i] * m_n;
    }
    m_arrays = ZeroedArray<unsigned char>(used);
    unsigned char* base = m_arrays.data();
    std::size_t i = 0;
    m_frameNo = reinterpret_cast<int*>(base + offsets[i++]);
    m_lastDepth = reinterpret_cast<int*>(base + offsets[i++]);
    m_nComps = reinterpret_cast<std::int8_t*>(base + offsets[i++]);
    m_matchIdx = reinterpret_cast<std::int8_t*>(base + offsets[i++]);
    m_prevMatchIdx = reinterpret_cast<std::int8_t*>(base + offsets[i++]);
    for (int k = 0; k < kArrayComps; ++k) {
        m_mu[k] = reinterpret_cast<float*>(base + offsets[i++]);
        m_lastAccessed[k] = reinterpret_cast<int*>(base + offsets[i++]);
        m_nSamples[k] = reinterpret_cast<int*>(base + offsets[i++]);
        m_nConsecutive[k] = reinterpret_cast<int*>(base + offsets[i++]);
        m_starting[k] = reinterpret_cast<int*>(base + offsets[i++]);
    }
    std::fill_n(m_matchIdx, m_n, std::int8_t(-1));
    std::fill_n(m_prevMatchIdx, m_n, std::int8_t(-1));
    m_blocks = ZeroedArray<Block>(m_n);
    width = w;
    height = h;
}

PixelState DepthPixelStore::state(std::size_t p) const
{
    return PixelState{m_frameNo[p], m_nComps[p], m_lastDepth[p], m_matchIdx[p],
                      m_prevMatchIdx[p]};
}

void DepthPixelStore::store(const PixelState& s, std::size_t p)
{
    m_frameNo[p] = s.frameNo;
    m_nComps[p] = static_cast<std::int8_t>(s.nComps);
    m_lastDepth[p] = s.lastDepth;
    m_matchIdx[p] = static_cast<std::int8_t>(s.matchIdx);
    m_prevMatchIdx[p] = static_cast<std::int8_t>(s.prevMatchIdx);
}

void DepthPixelStore::gather(std::size_t p, int n, DepthBgComp* out) const
{
    for (int k = 0; k < std::min(n, kArrayComps); ++k)
        out[k] = component(k, p);
    const DepthBgComp* block = m_blocks.data()[p].c;
    for (int k = kArrayComps; k < n; ++k)
        out[k] = block[k - kArrayComps];
}

void DepthPixelStore::scatter(std::size_t p, int n, const DepthBgComp* in)
{
    for (int k = 0; k < std::min(n, kArrayComps); ++k)
        setComponent(k, p, in[k]);
    DepthBgComp* block = m_blocks.data()[p].c;
    for (int k = kArrayComps; k < n; ++k)
        block[k - kArrayComps] = in[k];
}

void DepthPixelStore::prefetchBlock(std::size_t p, int n) const
{
    // As many fetches for every block, those past the components needed
    // on their last line: their number varies from pixel to pixel in no
    // order a branch predictor could follow.
    if (n <= kArrayComps)
        return;
    const char* block = reinterpret_cast<const char*>(m_blocks.data()[p].c);
    const int last = (n - kArrayComps) * int(sizeof(DepthBgComp)) - 1;
    for (int at = 0; at < int(sizeof(Block)); at += 64)
        __builtin_prefetch(block + std::min(at, last), 1);
}

int DepthPixelStore::classifyPixel(std::size_t p, int depth, const DepthModelParams& params)
{
    PixelState s = state(p);
    DepthBgComp comps[kMaxComps];
    gather(p, s.nComps, comps);
    const int label = pixelType(s, comps, depth, params);
    m_lastDepth[p] = depth;
    m_matchIdx[p] = static_cast<std::int8_t>(s.matchIdx);
    m_prevMatchIdx[p] = static_cast<std::int8_t>(s.prevMatchIdx);
    return label;
}

int DepthPixelStore::classifyPastArrays(std::size_t p, int depth, int idx, float tolerance,
                                        const ClassifyingParams& params)
{
    const int n = m_nComps[p], f = m_frameNo[p];
    const float d = static_cast<float>(depth);
    // The first component that matches, unless a later one is background.
    int label = LabelForeground;
    const float mu0 = m_mu[0][p];
    const DepthBgComp* block = m_blocks.data()[p].c;
    for (int k = kArrayComps; k < n; ++k) {
        const DepthBgComp& c = block[k - kArrayComps];
        if (!(std::fabs(c.mu - d) < tolerance))
            continue;
        BgType type;
        if (isLaterBackground(mu0, c, params, f, type)) {
            idx = k;
            label = LabelBackground;
            break;
        }
        if (idx == -1)
            idx = k;
    }
    const int old = m_matchIdx[p];
    m_lastDepth[p] = depth;
    m_prevMatchIdx[p] = static_cast<std::int8_t>(idx == old ? -1 : old);
    m_matchIdx[p] = static_cast<std::int8_t>(idx);
    return label;
}

int DepthPixelStore::componentsToUpdate(std::size_t p, int code) const
{
    // Those up to the two the step moves, the one it adds, all of them on a
    // clean-up; an integration makes a new first one; a reset none.
    if (code == CodeIntegrate)
        return 1;
    if (code != CodeLearn)
        return 0;
    const int nComps = m_nComps[p], m = m_matchIdx[p], q = m_prevMatchIdx[p];
    int n = m == -1 || m >= nComps ? std::min(nComps + 1, kMaxComps) : std::max(m, q < nComps ? q : -1) + 1;
    if ((m_frameNo[p] + 1) % 100 == 0)
        n = std::max(n, nComps);
    return n;
}

void DepthPixelStore::updateWith(std::size_t p, int code, const DepthModelParams& params)
{
    if (code != CodeLearn && code != CodeReset && code != CodeIntegrate)
        return;
    if (code == CodeLearn && (m_frameNo[p] + 1) % 100 != 0) {
        learnWhereKept(p);
        return;
    }
    PixelState s = state(p);
    if (code == CodeReset) {
        restart(s);
        store(s, p);
        return;
    }
    const int n = componentsToUpdate(p, code);
    DepthBgComp comps[kMaxComps];
    gather(p, n, comps);
    if (code == CodeLearn)
        learn(s, comps, params);
    else
        integrate(s, comps, params);
    scatter(p, n, comps);
    store(s, p);
}

// Inlined into the learning step: as a call, saving and restoring registers
// cost nearly as much as its scan.
__attribute__((always_inline)) inline int DepthPixelStore::sortWhereKept(int idx, std::size_t p, int& other)
{
    // As sort(): the component moves toward 0 past every one of strictly
    // lower score, one without depth never to the first place while that
    // has a depth.
    if (idx <= 0)
        return idx;
    DepthBgComp* block = m_blocks.data()[p].c;
    const DepthBgComp moved = componentAt(idx, p);
    const int s = score(moved);
    const int first = hasDepth(moved) || !(m_mu[0][p] >= 0.001f) ? 0 : 1;
    static_assert(kArrayComps > 1, "the first place is in the arrays");
    int at = idx;
    while (at > kArrayComps && score(block[at - 1 - kArrayComps]) < s)
        --at;
    if (at <= kArrayComps)
        while (at > first && m_lastAccessed[at - 1][p] + m_nSamples[at - 1][p] + m_nConsecutive[at - 1][p] < s)
            --at;
    if (at == idx)
        return idx;
    // Components at..idx - 1 move one place down: those in the block in one
    // move, then those in the arrays one by one (the last of them into the
    // block when idx reaches it).
    const int firstInBlock = std::max(at, kArrayComps);
    if (idx > firstInBlock)
        std::memmove(block + (firstInBlock - kArrayComps + 1), block + (firstInBlock - kArrayComps),
                     std::size_t(idx - firstInBlock) * sizeof(DepthBgComp));
    for (int k = std::min(idx, kArrayComps) - 1; k >= at; --k)
        setComponentAt(k + 1, p, component(k, p));
    setComponentAt(at, p, moved);
    followMove(other, idx, at);
    return at;
}

void DepthPixelStore::learnWhereKept(std::size_t p)
{
    // learn() without a clean-up, on the components where they are kept:
    // only those it changes or moves are touched.
    int n = m_nComps[p], m = m_matchIdx[p], q = m_prevMatchIdx[p];
    const int g = m_frameNo[p] + 1;
    if (q >= n)
        q = -1;
    if (q != -1) {
        if (q < kArrayComps)
            m_nConsecutive[q][p] += 1;
        else
            m_blocks.data()[p].c[q - kArrayComps].nConsecutiveAccessingTimes += 1;
    }
    if (m == -1 || m >= n) {
        if (n < kMaxComps)
            ++n;
        m = n - 1;
        setComponentAt(m, p, DepthBgComp{g, 1, 0, g, static_cast<float>(m_lastDepth[p])});
    } else if (m < kArrayComps) {
        m_nSamples[m][p] += 1;
        m_lastAccessed[m][p] = g;
    } else {
        DepthBgComp& c = m_blocks.data()[p].c[m - kArrayComps];
        c.nSamples += 1;
        c.lastAccessedFrame = g;
    }
    sortMatchedPair(m, q, [this, p](int idx, int& other) { return sortWhereKept(idx, p, other); });
    m_frameNo[p] = g;
    m_nComps[p] = static_cast<std::int8_t>(n);
    m_matchIdx[p] = static_cast<std::int8_t>(m);
    m_prevMatchIdx[p] = static_cast<std::int8_t>(q);
}

void DepthPixelStore::swapPair(std::size_t p)
{
    // The end of learn(): the matched component and the previous match move
    // to their places (here within the three components in the arrays), the
    // indices following their components. The first loop of the update has
    // learnt their counters.
    int m = m_matchIdx[p], q = m_prevMatchIdx[p];
    sortMatchedPair(m, q, [this, p](int idx, int& other) { return sortWhereKept(idx, p, other); });
    m_matchIdx[p] = static_cast<std::int8_t>(m);
    m_prevMatchIdx[p] = static_cast<std::int8_t>(q);
}

namespace {

// Pixels a pass takes at a time: it first settles, in one loop without
// branches that the compiler turns into vector instructions, the pixels that
// the components in the arrays decide (the first three: in learning, only
// their counters, the few pixels whose components change places settled
// after); lists the others; then deals with them one by one, their blocks
// (where they need them) fetched meanwhile.
const std::size_t kBatch = 256;

// The first loops are also compiled for processors with wider vectors, and
// the one for the processor at hand is chosen when the program loads. On
// those with AVX-512 (x86-64-v4) a selection is one instruction and twice as
// many vector registers hold the loops' fields.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The cost model is the one -O3 takes: -O2's keeps loops with this many
// arrays scalar.
#define VYR_VECTOR_CLONES                                                                                            \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "default"), optimize("vect-cost-model=cheap")))
#else
#define VYR_VECTOR_CLONES
#endif

// One byte per pixel of a batch: other than 0 when it needs the whole step
// after the first loop (the classification's loop marks such a pixel with 2
// more than the first of its components in the arrays that matches, -1 for
// none; the update's loop marks 2 the pixels that only need components in
// the arrays moved, 1 the others).
using Need = std::uint8_t;

// a where `mask` has all bits set, b where it has none: a selection the
// compiler keeps as one (a branch in a loop stops it running as vector
// instructions).
template <class T>
inline T choose(T mask, T a, T b)
{
    return b ^ ((a ^ b) & mask);
}

// Classification by the components in the arrays, as classify() comes out
// for them: background when the first matches, or a later one matches and
// is a new object that stays or one the pixel flickers to; settled then,
// or when the pixel has no other component. The latest depth is recorded
// for every pixel, the match indices for the pixels settled; the others
// are marked (with their first match among these components).
VYR_VECTOR_CLONES
void classifyByArrays(std::size_t count, const int* __restrict depth, ArrayFields<const int*, const float*> c,
                      const std::int8_t* __restrict nComps, const int* __restrict frameNo,
                      std::int8_t* __restrict matchIdx, std::int8_t* __restrict prevMatchIdx,
                      int* __restrict lastDepth, int* __restrict labels, Need* __restrict needs, float tolerance,
                      ClassifyingParams params)
{
    const int staticMode = params.staticMode;
#pragma GCC ivdep // the arrays never overlap
    for (std::size_t i = 0; i < count; ++i) {
        const int n = nComps[i], d = depth[i], f = frameNo[i], old = matchIdx[i], oldPrevious = prevMatchIdx[i];
        const float depthF = static_cast<float>(d);
        const float mu0 = c.mu[0][i];
        const int first = (n > 0) & (std::fabs(mu0 - depthF) < tolerance);
        int idx = first - 1, background = first;
        for (int k = 1; k < 3; ++k) {
            const float mu = c.mu[k][i];
            const int matches = (background ^ 1) & (n > k) & (std::fabs(mu - depthF) < tolerance);
            const int nSamples = c.nSamples[k][i], starting = c.starting[k][i];
            const int isBackground =
                matches & ((staticMode & staysAsNewObject(nSamples, starting, params.T, f)) |
                           (closeToFirst(mu0, mu) & flickersTo(nSamples, c.nConsecutive[k][i], c.lastAccessed[k][i],
                                                               starting, params.consecutiveFrames, f)));
            idx = choose(-(isBackground | (matches & (idx == -1))), k, idx);
            background |= isBackground;
        }
        const int settled = background | (n <= 3);
        const int previous = -(old == idx) | old; // -1 when the match stays
        // 2 more than the first of them that matches (-1: none) where the
        // pixel is not settled.
        needs[i] = static_cast<Need>(choose(-(settled ^ 1), idx + 2, 0));
        labels[i] = background ? LabelBackground : LabelForeground;
        prevMatchIdx[i] = static_cast<std::int8_t>(settled ? previous : oldPrevious);
        matchIdx[i] = static_cast<std::int8_t>(settled ? idx : old);
        lastDepth[i] = d;
    }
}

// Learning of the pixels whose depth one of the components in the arrays
// matched, the one matched before (if any) among them too, with no
// clean-up due (or one that removes nothing from a pixel whose components
// all lie in the arrays), as learn() comes out for them. The loop updates their
// counters only; their depths and starting frames are neither read nor
// written, so that this pass, which runs over every pixel, streams only the
// counters. A component that was changed may come to score higher than the
// one before it, and then moves (a component without depth never passes
// one with a depth): such pixels are marked 2 (swapPair() settles them),
// the others 1 (those left untouched by their code excepted).
VYR_VECTOR_CLONES
void learnByArrays(std::size_t count, const int* __restrict codes, const int* __restrict nComps,
                   const int* __restrict matchIdx, const int* __restrict prevMatchIdx, int* __restrict frameNo,
                   ArrayFields<int*, float*> c, int* __restrict needs, int forgetThreshold)
{
    int* __restrict nSamples0 = c.nSamples[0];
    int* __restrict nSamples1 = c.nSamples[1];
    int* __restrict nSamples2 = c.nSamples[2];
    int* __restrict lastAccessed0 = c.lastAccessed[0];
    int* __restrict lastAccessed1 = c.lastAccessed[1];
    int* __restrict lastAccessed2 = c.lastAccessed[2];
    int* __restrict nConsecutive0 = c.nConsecutive[0];
    int* __restrict nConsecutive1 = c.nConsecutive[1];
    int* __restrict nConsecutive2 = c.nConsecutive[2];
#pragma GCC ivdep // the arrays never overlap
    for (std::size_t i = 0; i < count; ++i) {
        const int code = codes[i], n = nComps[i], m = matchIdx[i], q = prevMatchIdx[i], f = frameNo[i];
        const int learning = code == CodeLearn;
        const int noCleanUp = static_cast<unsigned>(f + 1) % 100u != 0;
        const int g = f + 1;
        const int accessed0 = lastAccessed0[i], accessed1 = lastAccessed1[i], accessed2 = lastAccessed2[i];
        // On a clean-up, removeOldComponent() would remove a component
        // unseen for longer than its matches and the threshold (the one
        // matched now never is).
        const int candidate = learning & (m >= 0) & (m < 3) & (m < n) & (q < 3) & (q < n) & (noCleanUp | (n <= 3));
        const int forgotten0 = (n > 0) & (m != 0) & (accessed0 - g + nSamples0[i] < -forgetThreshold);
        const int forgotten1 = (n > 1) & (m != 1) & (accessed1 - g + nSamples1[i] < -forgetThreshold);
        const int forgotten2 = (n > 2) & (m != 2) & (accessed2 - g + nSamples2[i] < -forgetThreshold);
        const int learnt = candidate & (noCleanUp | ((forgotten0 | forgotten1 | forgotten2) ^ 1));
        const int rest = (learnt ^ 1) & (learning | (code == CodeReset) | (code == CodeIntegrate));
        const int a0 = nConsecutive0[i] + (learnt & (q == 0)), a1 = nConsecutive1[i] + (learnt & (q == 1)),
                  a2 = nConsecutive2[i] + (learnt & (q == 2));
        const int s0 = nSamples0[i] + (learnt & (m == 0)), s1 = nSamples1[i] + (learnt & (m == 1)),
                  s2 = nSamples2[i] + (learnt & (m == 2));
        const int l0 = choose(-(learnt & (m == 0)), g, accessed0), l1 = choose(-(learnt & (m == 1)), g, accessed1),
                  l2 = choose(-(learnt & (m == 2)), g, accessed2);
        // Only a component that was changed can come to score higher than
        // the one before it.
        const int score0 = l0 + s0 + a0, score1 = l1 + s1 + a1, score2 = l2 + s2 + a2;
        const int overtakes =
            learnt & ((((m == 1) | (q == 1)) & (score0 < score1)) | (((m == 2) | (q == 2)) & (score1 < score2)));
        needs[i] = rest | (overtakes << 1);
        nSamples0[i] = s0;
        nSamples1[i] = s1;
        nSamples2[i] = s2;
        lastAccessed0[i] = l0;
        lastAccessed1[i] = l1;
        lastAccessed2[i] = l2;
        nConsecutive0[i] = a0;
        nConsecutive1[i] = a1;
        nConsecutive2[i] = a2;
        frameNo[i] = f + learnt;
    }
}

// Copies of small fields between their bytes and ints: the whole-frame
// loops take them as ints, as with bytes they would take 32 pixels at a
// time, more than the registers hold.
VYR_VECTOR_CLONES __attribute__((noinline)) void widen(std::size_t count, const std::int8_t* __restrict from,
                                                       int* __restrict to)
{
    for (std::size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

template <class Byte>
VYR_VECTOR_CLONES __attribute__((noinline)) void narrow(std::size_t count, const int* __restrict from,
                                                        Byte* __restrict to)
{
    for (std::size_t i = 0; i < count; ++i)
        to[i] = static_cast<Byte>(from[i]);
}

// The positions of the pixels of a batch marked by the first loop (any
// value but 0). Eight at a time: eight unmarked pixels are passed by one
// test; within eight with a mark, every position is written and the count
// advanced by its mark, without a branch per pixel (marked and unmarked
// pixels follow each other in no order a branch predictor could learn).
void listNeeds(const Need* needs, std::size_t count, std::size_t first, std::uint32_t* rest, std::size_t& nRest)
{
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, needs + i, sizeof eight);
        if (eight == 0)
            continue;
        for (std::size_t j = 0; j < 8; ++j) {
            rest[k] = static_cast<std::uint32_t>(first + i + j);
            k += needs[i + j] != 0;
        }
    }
    nRest = k;
}

} // namespace

// The pixels of one batch the first loop leaves for the whole step.
struct DepthPixelStore::Batch
{
    std::size_t first = 0, count = 0;
    Need needs[kBatch + 8] = {};
    std::uint32_t rest[kBatch];
    std::size_t nRest = 0;

    void list()
    {
        std::fill(needs + count, needs + kBatch, Need(0));
        listNeeds(needs, count, first, rest, nRest);
    }
};

// Each pass prepares a batch (its first loop, its list, the fetching of the
// blocks its pixels need) one batch ahead of settling the pixels on its
// list, so that the blocks have the time of a whole batch to arrive.
// `first(batch)` runs the first loop over batch.first and batch.count,
// filling batch.needs; `fetch(batch)` fetches what the listed pixels need;
// `settle(batch)` deals with them.
template <class First, class Fetch, class Settle>
void DepthPixelStore::inBatches(std::size_t begin, std::size_t end, First first, Fetch fetch, Settle settle)
{
    Batch batches[2];
    const auto prepare = [&](Batch& batch, std::size_t b) {
        batch.first = b;
        batch.count = std::min(end - b, kBatch);
        first(batch);
        batch.list();
        fetch(batch);
    };
    if (begin < end)
        prepare(batches[0], begin);
    for (std::size_t b = begin, k = 0; b < end; b += kBatch, k ^= 1) {
        if (b + kBatch < end)
            prepare(batches[k ^ 1], b + kBatch);
        settle(batches[k]);
    }
}

void DepthPixelStore::classify(std::size_t first, std::size_t count, const int* depth, int* labels,
                               const DepthModelParams& params)
{
    // depth[i] and labels[i] are those of pixel first + i.
    static_assert(kArrayComps >= 2, "the loops settle pixels by their first two components");
    const float tolerance = static_cast<float>(static_cast<int>(params.structure.sigma));
    const auto byArrays = [&](Batch& batch) {
        const std::size_t b = batch.first;
        classifyByArrays(batch.count, depth + (b - first), fields<const int*, const float*>(b), m_nComps + b,
                         m_frameNo + b, m_matchIdx + b, m_prevMatchIdx + b, m_lastDepth + b, labels + (b - first),
                         batch.needs, tolerance, params.classifying);
    };
    const auto fetch = [&](Batch& batch) {
        for (std::size_t i = 0; i < batch.nRest; ++i)
            prefetchBlock(batch.rest[i], m_nComps[batch.rest[i]]);
    };
    const auto settle = [&](Batch& batch) {
        for (std::size_t i = 0; i < batch.nRest; ++i) {
            const std::size_t p = batch.rest[i];
            labels[p - first] = classifyPastArrays(p, depth[p - first], batch.needs[p - batch.first] - 2,
                                                   tolerance, params.classifying);
        }
    };
    inBatches(first, first + count, byArrays, fetch, settle);
}

void DepthPixelStore::update(std::size_t first, std::size_t count, const int* codes, const DepthModelParams& params)
{
    // codes[i] is that of pixel first + i.
    static_assert(kArrayComps == 3, "the first loop learns the three components in the arrays");
    static const int learnAll[kBatch] = {}; // codes when none are given
    const auto codesOf = [&](std::size_t b) { return codes ? codes + (b - first) : learnAll; };
    const auto byArrays = [&](Batch& batch) {
        const std::size_t b = batch.first;
        int n[kBatch], m[kBatch], q[kBatch], needs[kBatch];
        widen(batch.count, m_nComps + b, n);
        widen(batch.count, m_matchIdx + b, m);
        widen(batch.count, m_prevMatchIdx + b, q);
        learnByArrays(batch.count, codesOf(b), n, m, q, m_frameNo + b, fields<int*, float*>(b), needs,
                    params.structure.forgetThreshold);
        narrow(batch.count, needs, batch.needs);
    };
    // The listed pixels whose components in the arrays change places are
    // settled; the blocks of the others are fetched. The list is first split
    // in two without a branch per pixel (the kinds follow each other in no
    // order a branch predictor could learn): each pixel is written on both
    // lists, the count of its own advanced.
    const auto fetch = [&](Batch& batch) {
        const int* batchCodes = codesOf(batch.first);
        std::uint32_t swapped[kBatch];
        std::size_t kept = 0, nSwapped = 0;
        for (std::size_t i = 0; i < batch.nRest; ++i) {
            const std::uint32_t p = batch.rest[i];
            const std::size_t swap = batch.needs[p - batch.first] == 2;
            swapped[nSwapped] = p;
            nSwapped += swap;
            batch.rest[kept] = p;
            kept += swap ^ 1;
        }
        batch.nRest = kept;
        for (std::size_t i = 0; i < nSwapped; ++i)
            swapPair(swapped[i]);
        for (std::size_t i = 0; i < kept; ++i) {
            const std::size_t p = batch.rest[i];
            prefetchBlock(p, componentsToUpdate(p, batchCodes[p - batch.first]));
        }
    };
    const auto settle = [&](Batch& batch) {
        const int* batchCodes = codesOf(batch.first);
        for (std::size_t i = 0; i < batch.nRest; ++i)
            updateWith(batch.rest[i], batchCodes[batch.rest[i] - batch.first], params);
    };
    inBatches(first, first + count, byArrays, fetch, settle);
}

void DepthPixelStore::resetAll()
{
    std::fill_n(m_frameNo, m_n, 0);
    std::fill_n(m_nComps, m_n, std::int8_t(0));
    std::fill_n(m_matchIdx, m_n, std::int8_t(-1));
    std::fill_n(m_prevMatchIdx, m_n, std::int8_t(-1));
}

CDepthPix DepthPixelStore::pixelModel(std::size_t p, const DepthModelParams& params) const
{
    CDepthPix m;
    putState(state(p), m);
    gather(p, kMaxComps, m.comps.data());
    m.params = params;
    return m;
}

// ---------------------------------------------------------------- TDepthBgSub

template <class PixT>
bool TDepthBgSub<PixT>::acceptSize(const TOMatrix<int>& m, const char* what)
{
    if (m.width == pixels.width && m.height == pixels.height && m.data.size() == pixels.size()) {
        m_error.clear();
        return true;
    }
    m_error = std::string(what) + " of " + std::to_string(m.width) + " x " + std::to_string(m.height) +
              (m.data.size() != static_cast<std::size_t>(std::max(m.width, 0)) * std::max(m.height, 0)
                   ? " (with " + std::to_string(m.data.size()) + " values)"
                   : std::string()) +
              " does not match the background model's " + std::to_string(pixels.width) + " x " +
              std::to_string(pixels.height);
    return false;
}

template <class PixT>
void TDepthBgSub<PixT>::classifyRange(std::size_t first, std::size_t count, const int* depth, int* labels)
{
    pixels.classify(first, count, depth, labels, m_pixelParams);
}

template <class PixT>
void TDepthBgSub<PixT>::updateRange(std::size_t first, std::size_t count, const int* codes)
{
    pixels.update(first, count, codes, m_pixelParams);
}

template <class PixT>
void TDepthBgSub<PixT>::init(const TOMatrix<int>& depth)
{
    m_pixelParams = params;
    pixels.init(depth.width, depth.height);
}

template <class PixT>
bool TDepthBgSub<PixT>::preProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if ((pixels.width == 0 || pixels.height == 0) &&
        depth.data.size() == static_cast<std::size_t>(std::max(depth.width, 0)) * std::max(depth.height, 0))
        init(depth);
    if (!acceptSize(depth, "depth frame"))
        return false;
    labels.init(pixels.width, pixels.height, LabelBackground);
    frameCount += 1;
    return true;
}

template <class PixT>
void TDepthBgSub<PixT>::postProcessing(const TOMatrix<int>&, TOMatrix<int>&)
{
}

template <class PixT>
bool TDepthBgSub<PixT>::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    classifyRange(0, pixels.size(), depth.data.data(), labels.data.data());
    postProcessing(depth, labels);
    return true;
}

template <class PixT>
bool TDepthBgSub<PixT>::detect(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    if (pixels.size() != depth.data.size()) {
        m_error = "the model's own pixel array is not in use";
        return false;
    }
    const int w = pixels.width, h = pixels.height;
    for (int by = 0; by < h; by += 5)
        for (int bx = 0; bx < w; bx += 5) {
            const std::size_t corner = pixels.index(bx, by);
            const bool background =
                pixels.classifyPixel(corner, depth.data[corner], m_pixelParams) == LabelBackground;
            for (int y = by; y < std::min(by + 5, h); ++y)
                for (int x = bx; x < std::min(bx + 5, w); ++x) {
                    const std::size_t k = pixels.index(x, y);
                    labels.data[k] =
                        background ? LabelBackground : pixels.classifyPixel(k, depth.data[k], m_pixelParams);
                }
        }
    postProcessing(depth, labels);
    return true;
}

template <class PixT>
bool TDepthBgSub<PixT>::update(const TOMatrix<int>& codes)
{
    if (!acceptSize(codes, "update code map"))
        return false;
    updateRange(0, pixels.size(), codes.data.data());
    return true;
}

template <class PixT>
void TDepthBgSub<PixT>::updateAll()
{
    updateRange(0, pixels.size(), nullptr);
}

template <class PixT>
void TDepthBgSub<PixT>::reset()
{
    pixels.resetAll();
}

namespace {
void checkInside(const DepthPixelStore& m, int x, int y)
{
    if (!m.contains(x, y))
        throw std::out_of_range("background model: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside the model");
}
} // namespace

template <class PixT>
void TDepthBgSub<PixT>::getBgDepth(int x, int y, float& depth) const
{
    checkInside(pixels, x, y);
    depth = pixels.bgDepth(pixels.index(x, y));
}

template <class PixT>
bool TDepthBgSub<PixT>::isBgDepth(int x, int y, float sigma, int depth) const
{
    return pixelModel(x, y).isBgDepth(sigma, depth);
}

template <class PixT>
void TDepthBgSub<PixT>::print(int x, int y) const
{
    pixelModel(x, y).print();
}

template <class PixT>
CDepthPix TDepthBgSub<PixT>::pixelModel(int x, int y) const
{
    checkInside(pixels, x, y);
    return pixels.pixelModel(pixels.index(x, y), m_pixelParams);
}

template <class PixT>
void TDepthBgSub<PixT>::initBackground(const TOMatrix<int>& depth)
{
    std::cout << "\n initBackground";
    TOMatrix<int> scratch;
    for (int i = 0; i < 40; ++i) {
        if (!detectAll(depth, scratch))
            return;
        updateAll();
    }
}

template class TDepthBgSub<CDepthPix>;

// ------------------------------------------------------------ two halves


namespace {

// Where the halves of an array start: at 0 and at h.
template <class T>
void halves(T* first, std::size_t h, T* starts[2])
{
    starts[0] = first;
    starts[1] = first + h;
}

} // namespace

void MultiThreadDepthBgSub::computeDetectThreadVar(const TOMatrix<int>& depth, TOMatrix<int>& labels,
                                                   DetectThreadVar& v)
{
    v.h = pixels.size() / 2;
    v.rest = pixels.size() - v.h;
    halves(depth.data.data(), v.h, v.depth);
    v.pixels[0] = 0;
    v.pixels[1] = v.h;
    halves(labels.data.data(), v.h, v.labels);
}

void MultiThreadDepthBgSub::computeUpdateThreadVar(const TOMatrix<int>& codes, UpdateThreadVar& v)
{
    v.h = pixels.size() / 2;
    v.rest = pixels.size() - v.h;
    halves(codes.data.data(), v.h, v.codes);
    v.pixels[0] = 0;
    v.pixels[1] = v.h;
}

namespace {

// The pieces the two threads share a pass in: a sixteenth of the pixels,
// in whole cache lines of every per-pixel array.
std::size_t sharedPiece(std::size_t n) { return PassSharer::sixteenth(n, 64); }

} // namespace

MultiThreadDepthBgSub::MultiThreadDepthBgSub() : m_worker(new PassSharer) {}

MultiThreadDepthBgSub::~MultiThreadDepthBgSub() = default;

bool MultiThreadDepthBgSub::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    const int* d = depth.data.data();
    int* l = labels.data.data();
    m_worker->share(pixels.size(), sharedPiece(pixels.size()),
                    [=](std::size_t first, std::size_t count) { classifyRange(first, count, d + first, l + first); });
    postProcessing(depth, labels);
    return true;
}

bool MultiThreadDepthBgSub::update(const TOMatrix<int>& codes)
{
    if (!acceptSize(codes, "update code map"))
        return false;
    const int* c = codes.data.data();
    m_worker->share(pixels.size(), sharedPiece(pixels.size()),
                    [=](std::size_t first, std::size_t count) { updateRange(first, count, c + first); });
    return true;
}

// ------------------------------------------------------------ range model

bool RangeDetection::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (depth.data.size() != static_cast<std::size_t>(std::max(depth.width, 0)) * std::max(depth.height, 0)) {
        m_error = "depth frame of " + std::to_string(depth.width) + " x " + std::to_string(depth.height) +
                  " holds " + std::to_string(depth.data.size()) + " values";
        return false;
    }
    labels.init(depth.width, depth.height, LabelBackground);
    if (depth.contains(378, 442) && depth.contains(282, 412))
        std::cout << "\n depth at (378, 442), (282,412): " << depth.get(378, 442) << ' ' << depth.get(282, 412);
    for (std::size_t k = 0; k < depth.data.size(); ++k)
        if (depth.data[k] >= 401 && depth.data[k] <= 1499)
            labels.data[k] = LabelForeground;
    m_error.clear();
    return true;
}

bool RangeDetection::update(const TOMatrix<int>&) { return true; }

void RangeDetection::getBgDepth(int, int, float& depth) const { depth = 1.0f; }

bool RangeDetection::isBgDepth(int, int, float, int) const { return false; }

void RangeDetection::print(int, int) const {}

void RangeDetection::initBackground(const TOMatrix<int>&) {}

} // namespace DepthBgSub
