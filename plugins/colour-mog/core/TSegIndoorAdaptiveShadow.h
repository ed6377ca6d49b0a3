/*
 * Measures, on cells classified as shadow, how far red and blue dim out of proportion to green.
 * postProcessing gathers those cells, computeCurFrameShadowParam turns them into one estimate for
 * the frame, and running means absorb it. update then reads only what postProcessing left in the
 * members, so a frame is detected before it is learned.
 */
#pragma once

// Layer "estimateWhiteBalance": learns how indoor shadows shift red and blue
// against green. Each frame with at least 2 % shadow cells gives a histogram
// estimate of the red and blue corrections; the running estimates are pushed
// into every pixel model while the number of accepted estimates is a
// multiple of 50. After 501 estimates the estimation stops.

#include "GenericParam.h"
#include "bvCommon.h"

#include <list>
#include <string>
#include <vector>

template <class Base>
class TSegIndoorAdaptiveShadow : public Base
{
public:
    int m_nEstimates = 0;
    float m_aR = 0;
    float m_aB = 0;
    bool m_whiteBalance = false;
    // Twenty bins of width 0.05 over ratios from -0.5 up to 0.5, refilled for each estimate; bin
    // 10 starts at 0.
    std::vector<int> m_histR = std::vector<int>(20, 0);
    std::vector<int> m_histB = std::vector<int>(20, 0);
    std::list<Pos> m_shadowPixels;

    ~TSegIndoorAdaptiveShadow() override = default;

    void activate(const std::string& name) override
    {
        if (name == "estimateWhiteBalance") {
            m_whiteBalance = true;
            this->m_params.shadow.sigma_scale = 0.1f;
        } else {
            Base::activate(name);
        }
    }

    void update(TOMatrix<int>& updateMatrix) override
    {
        Base::update(updateMatrix);
        // While the layer is off the count stays 0, and the first test keeps 0 % 50 from pushing
        // corrections.
        if (m_nEstimates != 0 && m_nEstimates % 50 == 0)
            updatePixModel();
    }

    void updatePixModel()
    {
        const GenericParam<float> aR("aR", m_aR), aB("aB", m_aB), scale("sigmaScale", 0.0f);
        const int last = static_cast<int>(this->m_pixModels.size()) - 1;
        // The grid is addressed as one long row, cells 0 to last of row 0, so the width argument
        // can be 0.
        for (const GenericParam<float>& p : {aR, aB, scale})
            this->m_pixModels.setParam(p, 0, last, 0, 0, 0);
        this->m_params.shadow.sigma_scale = 0;
    }

    void postProcessing(CIntImg& img, TOMatrix<int>& mask) override
    {
        Base::postProcessing(img, mask);
        if (!m_whiteBalance || m_nEstimates > 500)
            return;
        if (m_nEstimates == 1) {
            const GenericParam<float> scale("sigmaScale", 0.1f);
            this->m_pixModels.setParam(scale, 0, static_cast<int>(this->m_pixModels.size()) - 1, 0, 0, 0);
            this->m_params.shadow.sigma_scale = 0.1f;
        }
        m_shadowPixels.clear();
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                if (mask.data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * mask.width] == 0)
                    m_shadowPixels.emplace_back(x, y);
        // Needs more than 2 % shadow: a 160 x 120 mask has 19200 cells, so 384 shadow cells still
        // return and 385 go on.
        if (static_cast<long long>(mask.width) * mask.height >= 50LL * static_cast<long long>(m_shadowPixels.size()))
            return;
        float aR = 0, aB = 0;
        bool ok = false;
        computeCurFrameShadowParam(img, mask, aR, aB, ok);
        if (!ok)
            return;
        ++m_nEstimates;
        // A plain mean up to 99 estimates, after which each new one weighs 1/100. The first
        // replaces the initial 0; 0.2 following 0.1 gives 0.15.
        const float w = m_nEstimates <= 99 ? static_cast<float>(m_nEstimates) : 100.0f;
        m_aR += (aR - m_aR) / w;
        m_aB += (aB - m_aB) / w;
    }

    void computeCurFrameShadowParam(CIntImg& img, TOMatrix<int>& /*mask*/, float& aR, float& aB, bool& ok)
    {
        ok = false;
        std::fill(m_histR.begin(), m_histR.end(), 0);
        std::fill(m_histB.begin(), m_histB.end(), 0);
        long long accepted = 0;
        for (const Pos& p : m_shadowPixels) {
            Pix b, c;
            if (this->m_bgImg.getPix(p.x, p.y, b) != 1 || img.getPix(p.x, p.y, c) != 1)
                continue;
            if (b.r > 240 || b.g > 240 || b.b > 240)
                continue;
            // Besides demanding a clear drop in green, this keeps the divisor b.g at 20 or more
            // for non-negative colours.
            if (b.g - c.g < 20)
                continue;
            // Either equality would make a divisor below zero.
            if (b.r == c.r || b.b == c.b)
                continue;
            // Red expected had it dimmed in proportion to green, minus the red seen, as a share of
            // red's own drop; 0 means both dimmed alike.
            const float rR = (c.g * b.r / b.g - c.r) / (b.r - c.r);
            const float rB = (c.g * b.b / b.g - c.b) / (b.b - c.b);
            if (!(rR >= -0.5f && rR < 0.5f && rB >= -0.5f && rB < 0.5f))
                continue;
            ++accepted;
            // A ratio of 0.12 lands in bin 12, as 0.62 * 20 = 12.4. The cap at 19 catches a ratio
            // just under 0.5 whose sum rounds up to 1.
            ++m_histR[std::min(19, static_cast<int>((rR + 0.5f) * 20))];
            ++m_histB[std::min(19, static_cast<int>((rB + 0.5f) * 20))];
        }
        if (static_cast<long long>(img.width) * img.height >= 50LL * accepted)
            return;
        ok = true;
        // The estimate is the lower edge of the fullest bin: bin 12 gives 12 * 0.05 - 0.5 = 0.1.
        aR = static_cast<float>(fullestBin(m_histR)) * 0.05f - 0.5f;
        aB = static_cast<float>(fullestBin(m_histB)) * 0.05f - 0.5f;
    }

private:
    static int fullestBin(const std::vector<int>& h)
    {
        // On a tie the lowest bin wins, since only a strictly larger count replaces it.
        int best = 0;
        for (int k = 1; k < static_cast<int>(h.size()); ++k)
            if (h[k] > h[best])
                best = k;
        return best;
    }
};
