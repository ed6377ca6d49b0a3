#pragma once

// Layer "homogeneity": a shadow cell whose 3 x 3 neighbourhood is not
// darkened evenly against the background becomes foreground. The one-cell
// border is never changed; the pass works in place, so a cell turned into
// foreground no longer counts as a shadow neighbour of the cells after it.

#include "ShadowTextureVerifier.h"

#include <string>
#include <utility>

template <class Base>
class TSegShadowFix : public Base
{
public:
    ShadowTextureVerifier m_textureVerifier;
    bool m_homogeneity = false;

    ~TSegShadowFix() override = default;

    void activate(const std::string& name) override
    {
        if (name == "homogeneity")
            m_homogeneity = true;
        else
            Base::activate(name);
    }

    void postProcessing(CIntImg& img, TOMatrix<int>& mask) override
    {
        Base::postProcessing(img, mask);
        if (!m_homogeneity)
            return;
        // The verifier takes the background colours as a matrix of Pix: the
        // image's pixels are lent to it for the pass, not copied.
        m_bgView.width = this->m_bgImg.width;
        m_bgView.height = this->m_bgImg.height;
        std::swap(m_bgView.data, this->m_bgImg.pixels);
        const int w = std::min(mask.width, m_bgView.width), h = std::min(mask.height, m_bgView.height);
        const int threshold = this->m_params.shadow.adjacent_difference;
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                int& cell = mask.data[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * mask.width];
                if (cell == 0 && !m_textureVerifier.isTextureSmooth(x, y, mask, m_bgView, img, threshold))
                    cell = 1;
            }
        std::swap(m_bgView.data, this->m_bgImg.pixels);
    }

private:
    TOMatrix<Pix> m_bgView;
};
