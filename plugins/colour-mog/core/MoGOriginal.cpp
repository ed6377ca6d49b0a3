/*
 * Classifies a pixel against a short list of colour components and learns from it. getPixelType()
 * stores the pixel and the index of its match, and update() works on these two, so it must follow
 * a getPixelType() call. The list order matters: the first match wins, the first component is
 * background, and the last one is replaced when the list is full. MoGParams and MoGComponent here
 * are the namespace's own types, not the global ones.
 */
#include "MoGOriginal.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace ColourMoG::MoGOriginal {

bool MoGParams::loadParams(LabelReader& in)
{
    MoGParams p = *this;
    if (!(in.label("sigma:") && in.value(p.sigma) && in.label("sigmaThreshold:") && in.value(p.sigmaThreshold) &&
          in.label("alpha:") && in.value(p.alpha) && in.label("T:") && in.value(p.T) && in.label("k:") &&
          in.value(p.k)))
        return false;
    // The upper limit is the size of the component array in CMoGPix.
    if (p.k < 1 || p.k > kMaxComponents)
        return in.fail("k: must lie between 1 and " + std::to_string(kMaxComponents));
    *this = p;
    return true;
}

// Weight 0.5 and spread 500 give 1000. The spread must not be zero; updateParam() keeps it at 500
// or more.
int importance(const MoGComponent& c) { return static_cast<int>(c.weight * 1000000.0f / c.sigma); }

// Moves one component toward the front past those of lower importance, and `index` follows it.
// Importances 2000, 900, 1500 with index 2 become 2000, 1500, 900 with index 1. Equal ones keep
// their order, and a component that lost importance is not moved back.
void sort(MoGComponent* comps, int len, int& index)
{
    if (index <= 0 || index >= len)
        return;
    const int v = importance(comps[index]);
    int p = index;
    while (p > 0 && importance(comps[p - 1]) < v)
        --p;
    if (p == index)
        return;
    const MoGComponent moved = comps[index];
    for (int k = index; k > p; --k)
        comps[k] = comps[k - 1];
    comps[p] = moved;
    index = p;
}

void updateWeight(MoGComponent* comps, int len, int matched, float alpha)
{
    // Saved first because the loop decays the matched weight too.
    const float previous = matched >= 0 && matched < len ? comps[matched].weight : 0;
    for (int k = 0; k < len; ++k)
        comps[k].weight = std::max(alpha, (1 - alpha) * comps[k].weight);
    if (matched >= 0 && matched < len)
        comps[matched].weight = std::min((1 - alpha) * previous + alpha, 1.0f);
}

bool isBackground(int i, const MoGComponent* comps, int len, const MoGParams& p)
{
    if (i == 0)
        return true;
    int total = 0;
    for (int k = 0; k < len; ++k)
        total = static_cast<int>(static_cast<float>(total) + comps[k].weight);
    int running = 0;
    for (int k = 0; k < len; ++k) {
        running = static_cast<int>(static_cast<float>(running) + comps[k].weight);
        if (static_cast<float>(running) > p.T * static_cast<float>(total))
            return i <= k;
    }
    std::cout << std::endl << running << ' ' << total;
    return false;
}

void substract(const Pix& a, const Pix& b, Pix& out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}

bool isMember(const Pix& a, const Pix& b, float s)
{
    Pix d;
    substract(a, b, d);
    const float sum = d.r * d.r + d.g * d.g + d.b * d.b;
    // Equals a squared distance below 2.5 s²: with s = 10, differences of 10, 10, 5 (sum 225) pass
    // and 10, 10, 10 (sum 300) do not. s must not be zero.
    return sum * 100 / (s * s) < 250;
}

int classify(const Pix& pixel, const MoGComponent* comps, int len, const MoGParams& p, int& matched)
{
    matched = -1;
    for (int i = 0; i < len; ++i) {
        bool inside = true;
        // Each channel must lie within 2.5 spreads by itself; a spread of 500 allows differences
        // below 1250.
        for (int k = 0; k < 3 && inside; ++k)
            inside = std::fabs(double(comps[i].mu[k]) - double(pixel[k])) < 2.5 * double(comps[i].sigma);
        if (inside) {
            matched = i;
            return isBackground(i, comps, len, p) ? 2 : 1;
        }
    }
    return 1;
}

int insertComponent(const Pix& pixel, MoGComponent* comps, int& len, const MoGParams& p)
{
    // Clamped again because init() accepts a k that loadParams() has not checked.
    const int limit = std::min(std::max(p.k, 1), kMaxComponents);
    if (len < limit)
        ++len;
    MoGComponent& c = comps[len - 1];
    c.mu = pixel;
    c.sigma = p.sigma;
    c.weight = 1;
    return len - 1;
}

void updateParam(const Pix& pixel, MoGComponent& c, float alpha, float /*sigmaThreshold*/)
{
    float d = 0;
    for (int k = 0; k < 3; ++k) {
        c.mu[k] = static_cast<float>(static_cast<int>((1 - alpha) * c.mu[k] + alpha * pixel[k]));
        // Measured from the mean just updated, keeping the largest channel: with alpha 0.5, mean
        // 100 and pixel 103 the mean becomes 101 (101.5 truncated) and the square 4.
        d = std::max(d, (pixel[k] - c.mu[k]) * (pixel[k] - c.mu[k]));
    }
    const int variance = static_cast<int>((1 - alpha) * c.sigma * c.sigma + alpha * d);
    const int s = static_cast<int>(std::sqrt(static_cast<double>(variance)));
    c.sigma = static_cast<float>(std::max(s, 500));
}

int CMoGPix::getPixelType(const Pix& pixel)
{
    curPix = pixel;
    return classify(pixel, components, len, params, matchIdx);
}

void CMoGPix::update()
{
    ++frame;
    if (matchIdx < 0 || matchIdx >= len) {
        insertComponent(curPix, components, len, params);
        return;
    }
    updateParam(curPix, components[matchIdx], params.alpha, params.sigmaThreshold);
    updateWeight(components, len, matchIdx, params.alpha);
    // Comes last, since the order depends on the new spread and weight. It also corrects matchIdx,
    // so a repeated update(), as in integrate(), reaches the same component.
    sort(components, len, matchIdx);
}

void CMoGPix::integrate()
{
    update();
    update();
    update();
}

void CMoGPix::quickUpdate()
{
    update();
    update();
}

void CMoGPix::printOut() const
{
    std::cout << std::endl << "Print Out:" << std::endl << "Frame: " << frame;
    for (int i = 0; i < len; ++i) {
        const MoGComponent& c = components[i];
        std::cout << std::endl
                  << "i: " << i << " weight:" << c.weight << " sigma :" << c.sigma << " mui: r " << c.mu.r
                  << " g: " << c.mu.g << " b: " << c.mu.b;
    }
}

} // namespace ColourMoG::MoGOriginal
