#include "DepthBgComponents.h"
#include "MultiThreadDepthBgSub.h"
#include "RangeDetection.h"
#include "TDepthBgSub.h"
#include "TwoHalves.h"

#include <cmath>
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

// ------------------------------------------------------------------ CDepthPix

CDepthPix::CDepthPix() = default;

void CDepthPix::reset()
{
    frameNo = 0;
    matchIdx = prevMatchIdx = -1;
    nComps = 0;
}

void CDepthPix::integrate(const DepthModelParams& p)
{
    const int d = lastDepth;
    reset();
    getPixelType(d, p);
    update(p);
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

// ---------------------------------------------------------------- TDepthBgSub

namespace {
// Pixels ahead whose first cache line is fetched while the current one is
// worked on: the pixel models lie far apart in memory.
const std::size_t kPrefetch = 8;

// Most pixels of a real room keep three or four components: their first two
// cache lines.
template <class PixT>
inline void prefetch(const PixT* p)
{
    __builtin_prefetch(p);
    __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
}
} // namespace

template <class PixT>
bool TDepthBgSub<PixT>::acceptSize(const TOMatrix<int>& m, const char* what)
{
    if (m.width == pixels.width && m.height == pixels.height && m.data.size() == pixels.data.size()) {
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
void TDepthBgSub<PixT>::classifyRange(std::size_t count, const int* depth, PixT* px, int* labels,
                                      const DepthModelParams& p)
{
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kPrefetch < count)
            prefetch(px + k + kPrefetch);
        labels[k] = px[k].getPixelType(depth[k], p);
    }
}

template <class PixT>
void TDepthBgSub<PixT>::updateRange(std::size_t count, const int* codes, PixT* px, const DepthModelParams& p)
{
    for (std::size_t k = 0; k < count; ++k) {
        if (k + kPrefetch < count)
            prefetch(px + k + kPrefetch);
        switch (codes[k]) {
        case CodeLearn:
            px[k].update(p);
            break;
        case CodeReset:
            px[k].reset();
            break;
        case CodeIntegrate:
            px[k].integrate(p);
            break;
        default:
            break;
        }
    }
}

template <class PixT>
void TDepthBgSub<PixT>::init(const TOMatrix<int>& depth)
{
    PixT fresh;
    fresh.params = params;
    m_pixelParams = params;
    pixels.init(depth.width, depth.height, fresh);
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
    classifyRange(pixels.data.size(), depth.data.data(), pixels.data.data(), labels.data.data(), m_pixelParams);
    postProcessing(depth, labels);
    return true;
}

template <class PixT>
bool TDepthBgSub<PixT>::detect(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    if (pixels.data.size() != depth.data.size()) {
        m_error = "the model's own pixel array is not in use";
        return false;
    }
    const int w = pixels.width, h = pixels.height;
    for (int by = 0; by < h; by += 5)
        for (int bx = 0; bx < w; bx += 5) {
            const std::size_t corner = static_cast<std::size_t>(bx) + static_cast<std::size_t>(by) * w;
            const bool background =
                pixels.data[corner].getPixelType(depth.data[corner], m_pixelParams) == LabelBackground;
            for (int y = by; y < std::min(by + 5, h); ++y)
                for (int x = bx; x < std::min(bx + 5, w); ++x) {
                    const std::size_t k = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
                    labels.data[k] =
                        background ? LabelBackground : pixels.data[k].getPixelType(depth.data[k], m_pixelParams);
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
    updateRange(pixels.data.size(), codes.data.data(), pixels.data.data(), m_pixelParams);
    return true;
}

template <class PixT>
void TDepthBgSub<PixT>::updateAll()
{
    for (PixT& p : pixels.data)
        p.update(m_pixelParams);
}

template <class PixT>
void TDepthBgSub<PixT>::reset()
{
    for (PixT& p : pixels.data)
        p.reset();
}

namespace {
template <class M>
void checkInside(const M& m, int x, int y)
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
    depth = pixels.at(x, y).getBgDepth();
}

template <class PixT>
bool TDepthBgSub<PixT>::isBgDepth(int x, int y, float sigma, int depth) const
{
    checkInside(pixels, x, y);
    return pixels.at(x, y).isBgDepth(sigma, depth);
}

template <class PixT>
void TDepthBgSub<PixT>::print(int x, int y) const
{
    checkInside(pixels, x, y);
    pixels.at(x, y).print();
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
    v.h = pixels.data.size() / 2;
    v.rest = pixels.data.size() - v.h;
    halves(depth.data.data(), v.h, v.depth);
    halves(pixels.data.data(), v.h, v.pixels);
    halves(labels.data.data(), v.h, v.labels);
}

void MultiThreadDepthBgSub::computeUpdateThreadVar(const TOMatrix<int>& codes, UpdateThreadVar& v)
{
    v.h = pixels.data.size() / 2;
    v.rest = pixels.data.size() - v.h;
    halves(codes.data.data(), v.h, v.codes);
    halves(pixels.data.data(), v.h, v.pixels);
}

bool MultiThreadDepthBgSub::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    DetectThreadVar v;
    computeDetectThreadVar(depth, labels, v);
    const DepthModelParams* q = &m_pixelParams;
    runHalves([=] { classifyRange(v.h, v.depth[0], v.pixels[0], v.labels[0], *q); },
              [=] { classifyRange(v.rest, v.depth[1], v.pixels[1], v.labels[1], *q); });
    postProcessing(depth, labels);
    return true;
}

bool MultiThreadDepthBgSub::update(const TOMatrix<int>& codes)
{
    if (!acceptSize(codes, "update code map"))
        return false;
    UpdateThreadVar v;
    computeUpdateThreadVar(codes, v);
    const DepthModelParams* q = &m_pixelParams;
    runHalves([=] { updateRange(v.h, v.codes[0], v.pixels[0], *q); },
              [=] { updateRange(v.rest, v.codes[1], v.pixels[1], *q); });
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
