#include "MultiThreadDepthBgSub.h"
#include "RangeDetection.h"
#include "TDepthBgSub.h"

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

// ---------------------------------------------------------------- components

bool checkComponent(const DepthBgComp& c, int depth, int tolerance)
{
    return std::fabs(c.mu - static_cast<float>(depth)) < static_cast<float>(tolerance);
}

bool isNewStaticObject(const DepthBgComp& c, int T, int frameNo)
{
    return c.nSamples > T || (c.nSamples >= T && 10 * c.nSamples > 8 * (frameNo - c.startingFrame));
}

bool isTreeLeaves(const DepthBgComp& c, const ClassifyingParams& params, int frameNo)
{
    return params.consecutiveFrames * c.nConsecutiveAccessingTimes > c.nSamples && c.lastAccessedTime >= -199 &&
           c.nConsecutiveAccessingTimes >= 4 && frameNo - c.startingFrame < 100 * c.nConsecutiveAccessingTimes;
}

bool isBackground(int i, const DepthBgComp* comps, int /*nComps*/, const ClassifyingParams& params, int frameNo,
                  BgType& type)
{
    if (i == 0) {
        type = BgFirst;
        return true;
    }
    if (params.staticMode && isNewStaticObject(comps[i], params.T, frameNo)) {
        type = BgStaticObject;
        return true;
    }
    if ((comps[0].mu < 0.001f || std::fabs(comps[0].mu - comps[i].mu) < 400.0f) &&
        isTreeLeaves(comps[i], params, frameNo)) {
        type = BgFlickering;
        return true;
    }
    return false;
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

int insertComponent(int depth, int maxComps, float sigma, int frameNo, int& nComps, DepthBgComp* comps)
{
    if (maxComps > kMaxComps)
        maxComps = kMaxComps;
    if (nComps < maxComps)
        ++nComps;
    DepthBgComp& c = comps[nComps - 1];
    c.lastAccessedTime = 0;
    c.i = 1;
    c.nSamples = 1;
    c.nConsecutiveAccessingTimes = 0;
    c.startingFrame = frameNo;
    c.mu = static_cast<float>(depth);
    c.sigma = sigma;
    c.initialDepth = static_cast<float>(depth);
    return nComps - 1;
}

void updateParam(DepthBgComp& c) { c.nSamples += 1; }

void updateLastAccessTime(int matchIdx, int nComps, DepthBgComp* comps)
{
    for (int k = 0; k < nComps; ++k)
        comps[k].lastAccessedTime -= 1;
    comps[matchIdx].lastAccessedTime = 0;
}

namespace {
inline int score(const DepthBgComp& c) { return c.lastAccessedTime + c.nSamples + c.nConsecutiveAccessingTimes; }
} // namespace

int foundNewPosition(int idx, const DepthBgComp* comps)
{
    const int s = score(comps[idx]);
    int p = idx;
    while (p > 0 && score(comps[p - 1]) < s)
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
    if (other == idx)
        other = p;
    else if (other >= p && other < idx)
        other += 1;
    return p;
}

void sortUpdatedComp(int& matchIdx, int& prevMatchIdx, DepthBgComp* comps)
{
    if (matchIdx < prevMatchIdx) {
        matchIdx = sort(matchIdx, comps, prevMatchIdx);
        prevMatchIdx = sort(prevMatchIdx, comps, matchIdx);
    } else {
        if (prevMatchIdx != -1)
            prevMatchIdx = sort(prevMatchIdx, comps, matchIdx);
        matchIdx = sort(matchIdx, comps, prevMatchIdx);
    }
}

void removeOldComponent(int forgetThreshold, int& nComps, DepthBgComp* comps, int& matchIdx, int& prevMatchIdx)
{
    for (int k = nComps - 1; k >= 0; --k) {
        if (comps[k].lastAccessedTime + comps[k].nSamples >= -forgetThreshold)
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

// ------------------------------------------------------------------ CDepthPix

CDepthPix::CDepthPix() = default;

int CDepthPix::getPixelType(int depth)
{
    int idx = -1;
    const int type = classify(depth, comps.data(), nComps, params, frameNo, idx);
    lastDepth = depth;
    prevMatchIdx = idx == matchIdx ? -1 : matchIdx;
    matchIdx = idx;
    return type;
}

void CDepthPix::update()
{
    frameNo += 1;
    if (prevMatchIdx >= nComps)
        prevMatchIdx = -1;
    if (prevMatchIdx != -1)
        comps[prevMatchIdx].nConsecutiveAccessingTimes += 1;
    if (matchIdx == -1 || matchIdx >= nComps)
        matchIdx = insertComponent(lastDepth, kMaxComps, params.structure.sigma, frameNo, nComps, comps.data());
    else
        updateParam(comps[matchIdx]);
    updateLastAccessTime(matchIdx, nComps, comps.data());
    sortUpdatedComp(matchIdx, prevMatchIdx, comps.data());
    if (frameNo % 100 == 0)
        removeOldComponent(params.structure.forgetThreshold, nComps, comps.data(), matchIdx, prevMatchIdx);
}

void CDepthPix::reset()
{
    frameNo = 0;
    matchIdx = prevMatchIdx = -1;
    nComps = 0;
}

void CDepthPix::integrate()
{
    const int d = lastDepth;
    reset();
    getPixelType(d);
    update();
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
            << ", lastAccessedTime: " << c.lastAccessedTime
            << ", nConsecutiveAccessingTimes: " << c.nConsecutiveAccessingTimes
            << ", startingFrame: " << c.startingFrame << ", i: " << c.i;
    }
}

void CDepthPix::print() const { printStream(std::cout); }

// ---------------------------------------------------------------- TDepthBgSub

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
void TDepthBgSub<PixT>::classifyRange(std::size_t count, const int* depth, PixT* px, int* labels)
{
    for (std::size_t k = 0; k < count; ++k)
        labels[k] = px[k].getPixelType(depth[k]);
}

template <class PixT>
void TDepthBgSub<PixT>::updateRange(std::size_t count, const int* codes, PixT* px)
{
    for (std::size_t k = 0; k < count; ++k) {
        switch (codes[k]) {
        case CodeLearn:
            px[k].update();
            break;
        case CodeReset:
            px[k].reset();
            break;
        case CodeIntegrate:
            px[k].integrate();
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
    classifyRange(pixels.data.size(), depth.data.data(), pixels.data.data(), labels.data.data());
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
            const bool background = pixels.data[corner].getPixelType(depth.data[corner]) == LabelBackground;
            for (int y = by; y < std::min(by + 5, h); ++y)
                for (int x = bx; x < std::min(bx + 5, w); ++x) {
                    const std::size_t k = static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w;
                    labels.data[k] = background ? LabelBackground : pixels.data[k].getPixelType(depth.data[k]);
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
    updateRange(pixels.data.size(), codes.data.data(), pixels.data.data());
    return true;
}

template <class PixT>
void TDepthBgSub<PixT>::updateAll()
{
    for (PixT& p : pixels.data)
        p.update();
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

// Runs `first` on a thread started for the call and `second` on the caller's
// thread; returns after both, passing on the first exception of either.
// When no thread can be started, both run on the caller's thread.
template <class First, class Second>
void runHalves(First first, Second second)
{
    std::future<void> worker;
    bool threaded = true;
    try {
        worker = std::async(std::launch::async, first);
    } catch (const std::system_error&) {
        threaded = false;
    }
    std::exception_ptr error;
    try {
        second();
    } catch (...) {
        error = std::current_exception();
    }
    try {
        if (threaded)
            worker.get();
        else
            first();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
}

} // namespace

bool MultiThreadDepthBgSub::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    const std::size_t n = pixels.data.size(), h = n / 2;
    const int* d = depth.data.data();
    CDepthPix* p = pixels.data.data();
    int* l = labels.data.data();
    runHalves([=] { classifyRange(h, d, p, l); }, [=] { classifyRange(n - h, d + h, p + h, l + h); });
    postProcessing(depth, labels);
    return true;
}

bool MultiThreadDepthBgSub::update(const TOMatrix<int>& codes)
{
    if (!acceptSize(codes, "update code map"))
        return false;
    const std::size_t n = pixels.data.size(), h = n / 2;
    const int* c = codes.data.data();
    CDepthPix* p = pixels.data.data();
    runHalves([=] { updateRange(h, c, p); }, [=] { updateRange(n - h, c + h, p + h); });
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
