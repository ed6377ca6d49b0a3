/*
 * Models the depths seen at each pixel as a short list of weighted means and spreads, and labels a
 * new depth 2 when it fits the dominant part of that list, else 1. CMogDepthBgSub holds the grid
 * and hands matrix element k to pixel k; CMoGPix does the learning. detectAll only stores the
 * depth and the matched component in each pixel, and a later update learns from them, so it has to
 * follow the detection of the same frame. Well-supported components move to the front, and the
 * background test and getBgDepth rely on that order.
 */
#include "CMogDepthBgSub.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

namespace DepthBgSub::MoGOriginal {

bool MoGParams::loadParams(LabelReader& in)
{
    // Filled as a local, so a failure midway leaves the current parameters untouched.
    MoGParams p;
    if (!(in.label("sigma:") && in.value(p.sigma) && in.label("sigmaThreshold:") && in.value(p.sigmaThreshold) &&
          in.label("alpha:") && in.value(p.alpha) && in.label("T:") && in.value(p.T) && in.label("k:") &&
          in.value(p.k)))
        return false;
    *this = p;
    return true;
}

// Component i is background if it lies in the shortest leading run whose weight exceeds the share
// T of the total. With weights 0.6, 0.3, 0.1 and T 0.7 the run ends at index 1, so 0 and 1 are
// background and 2 is not.
bool isBackground(int i, const MoGComponent* comps, int curLen, const MoGParams& params)
{
    if (i == 0)
        return true;
    float total = 0;
    for (int k = 0; k < curLen; ++k)
        total += comps[k].weight;
    float running = 0;
    for (int b = 0; b < curLen; ++b) {
        running += comps[b].weight;
        if (running > params.T * total)
            return b >= i;
    }
    std::cout << '\n' << running << ' ' << total;
    return false;
}

// The first match in list order wins, not the nearest mean. With sigma 70 and mu 2000.8, truncated
// to 2000, depth 2174 matches (174 < 175) and 2175 does not. No match leaves idx at -1, which
// makes update start a new component.
int classify(int depth, int& idx, const MoGComponent* comps, int curLen, const MoGParams& params, int /*frameCount*/)
{
    idx = -1;
    for (int i = 0; i < curLen; ++i) {
        if (2.5f * comps[i].sigma > std::fabs(std::trunc(comps[i].mu) - static_cast<float>(depth))) {
            idx = i;
            return isBackground(i, comps, curLen, params) ? 2 : 1;
        }
    }
    return 1;
}

int CMoGPix::getPixelType(int depth)
{
    lastDepth = depth;
    return classify(depth, matchIdx, comps.data(), m_curLen, params, m_frameCount);
}

void CMoGPix::update()
{
    m_frameCount += 1;
    const int maxLen = std::clamp(params.k, 1, kMaxMoGComps);
    const float a = params.alpha;
    if (matchIdx < 0 || matchIdx >= m_curLen) {
        // maxLen is at least 1, so an empty pixel grows before m_curLen - 1 is used as an index. A
        // full list gives up its last component.
        if (m_curLen < maxLen)
            ++m_curLen;
        MoGComponent& c = comps[static_cast<std::size_t>(m_curLen - 1)];
        c.weight = 0;
        c.sigma = params.sigma;
        c.mu = static_cast<float>(lastDepth);
        matchIdx = m_curLen - 1;
        return;
    }
    MoGComponent& m = comps[static_cast<std::size_t>(matchIdx)];
    const float d = static_cast<float>(lastDepth);
    // Sigma needs the distance from the old mean. With alpha 0.01, mu 2000 and sigma 70, depth
    // 2100 gives mu 2001 and sigma about 70.4.
    const float oldMu = m.mu;
    m.mu = (1 - a) * oldMu + a * d;
    m.sigma = std::max(70.0f, std::sqrt((1 - a) * m.sigma * m.sigma + a * (oldMu - d) * (oldMu - d)));
    for (int k = 0; k < m_curLen; ++k) {
        MoGComponent& c = comps[static_cast<std::size_t>(k)];
        // The weights are not normalised to a sum of 1, which is why isBackground scales T by
        // their total.
        c.weight = k == matchIdx ? std::min(1.0f, (1 - a) * c.weight + a) : std::max(a, (1 - a) * c.weight);
    }
    auto scoreOf = [](const MoGComponent& c) { return static_cast<int>(c.weight * 1000000.0f / c.sigma); };
    const int s = scoreOf(comps[static_cast<std::size_t>(matchIdx)]);
    int p = matchIdx;
    // Only the matched component moves, past strictly lower scores, and matchIdx follows it so
    // that a repeated update finds it again.
    while (p > 0 && scoreOf(comps[static_cast<std::size_t>(p - 1)]) < s)
        --p;
    if (p < matchIdx) {
        const MoGComponent moved = comps[static_cast<std::size_t>(matchIdx)];
        for (int k = matchIdx; k > p; --k)
            comps[static_cast<std::size_t>(k)] = comps[static_cast<std::size_t>(k - 1)];
        comps[static_cast<std::size_t>(p)] = moved;
        matchIdx = p;
    }
}

void CMoGPix::reset()
{
    m_curLen = 0;
    m_frameCount = 0;
    matchIdx = -1;
}

void CMoGPix::integrate()
{
    // After the reset nothing can match, so update creates a single component at this depth.
    const int d = lastDepth;
    reset();
    getPixelType(d);
    update();
}

int CMoGPix::getBgDepth() const { return m_curLen == 0 ? -1 : static_cast<int>(comps[0].mu); }

bool CMoGPix::isBgDepth(float /*sigma*/, int depth) const
{
    // A local index keeps the query from disturbing the match that update relies on.
    int idx = -1;
    return classify(depth, idx, comps.data(), m_curLen, params, m_frameCount) == 2;
}

void CMoGPix::printStream(std::ostream& out) const
{
    for (int k = 0; k < m_curLen; ++k) {
        const MoGComponent& c = comps[static_cast<std::size_t>(k)];
        out << "\n component i: " << k << ' ' << c.mu << ' ' << c.sigma << ' ' << c.weight;
    }
}

void CMoGPix::print() const
{
    std::cout << "\n m_frameCount: " << m_frameCount << "\n m_curLen: " << m_curLen;
    printStream(std::cout);
}

// ------------------------------------------------------------------ model

bool CMogDepthBgSub::fits(const TOMatrix<int>& m, const char* what)
{
    if (m.width == width && m.height == height && m.data.size() == mogPixels.size()) {
        m_error.clear();
        return true;
    }
    m_error = std::string(what) + " of " + std::to_string(m.width) + " x " + std::to_string(m.height) +
              " does not match the background model's " + std::to_string(width) + " x " + std::to_string(height);
    return false;
}

const CMoGPix& CMogDepthBgSub::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("background model: pixel outside the model");
    return mogPixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width];
}

void CMogDepthBgSub::initBackground(const TOMatrix<int>& depth)
{
    if (depth.data.size() != static_cast<std::size_t>(std::max(depth.width, 0)) * std::max(depth.height, 0))
        return;
    mogPixels.assign(depth.data.size(), CMoGPix());
    width = depth.width;
    height = depth.height;
}

bool CMogDepthBgSub::preProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    // The first frame sets the model's size; later frames must match it.
    if (width == 0 || height == 0)
        initBackground(depth);
    if (!fits(depth, "depth frame"))
        return false;
    labels.init(width, height, 2);
    frameCount += 1;
    return true;
}

void CMogDepthBgSub::postProcessing(const TOMatrix<int>&, TOMatrix<int>&) {}

bool CMogDepthBgSub::detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels)
{
    if (!preProcessing(depth, labels))
        return false;
    for (std::size_t k = 0; k < mogPixels.size(); ++k)
        labels.data[k] = mogPixels[k].getPixelType(depth.data[k]);
    postProcessing(depth, labels);
    return true;
}

bool CMogDepthBgSub::update(const TOMatrix<int>& codes)
{
    if (!fits(codes, "update code map"))
        return false;
    for (std::size_t k = 0; k < mogPixels.size(); ++k) {
        switch (codes.data[k]) {
        case CodeLearn:
            mogPixels[k].update();
            break;
        case CodeReset:
            mogPixels[k].reset();
            break;
        case CodeIntegrate:
            mogPixels[k].integrate();
            break;
        // Any other code leaves the pixel's model as it is.
        default:
            break;
        }
    }
    return true;
}

void CMogDepthBgSub::updateAll()
{
    for (CMoGPix& p : mogPixels)
        p.update();
}

void CMogDepthBgSub::getBgDepth(int x, int y, float& depth) const
{
    depth = static_cast<float>(pixel(x, y).getBgDepth());
}

bool CMogDepthBgSub::isBgDepth(int x, int y, float sigma, int depth) const
{
    return pixel(x, y).isBgDepth(sigma, depth);
}

void CMogDepthBgSub::reset()
{
    for (CMoGPix& p : mogPixels)
        p.reset();
}

} // namespace DepthBgSub::MoGOriginal
