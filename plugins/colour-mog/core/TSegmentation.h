#pragma once

// Base of the layered colour foreground detector: one pixel model per cell
// of a half-resolution colour image. detect() classifies every cell
// (0 shadow or highlight, 1 foreground, 2 background) and update() lets every
// model learn by the code of its update-matrix cell (0 learn, 2 integrate,
// 3 quick update, 4 restart, anything else keep).
//
// Every layer above derives from the layer it wraps and adds one optional
// post-processing step, off until activate() names it; a layer that is off
// behaves exactly like the layer below.

#include "CIntImg.h"
#include "MoGParams.h"
#include "TOMatrix.h"

#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

template <class PixModel>
class TSegmentation
{
public:
    MoGParams m_params;                  // given to every model that is (re)initialised
    std::vector<PixModel> m_pixModels;   // one per cell, row by row
    int m_width = 0;
    int m_height = 0;
    // Background colour matched by each shadow cell of the current frame,
    // (0, 0, 0) elsewhere.
    CIntImg m_bgImg;
    int m_frameCount = 0;                // detection passes

    virtual ~TSegmentation() = default;

    virtual void update(TOMatrix<int>& updateMatrix)
    {
        const std::size_t n = std::min(m_pixModels.size(), updateMatrix.data.size());
        for (std::size_t i = 0; i < n; ++i) {
            switch (updateMatrix.data[i]) {
            case 0: m_pixModels[i].update(); break;
            case 2: m_pixModels[i].integrate(); break;
            case 3: m_pixModels[i].quickUpdate(); break;
            case 4: m_pixModels[i].reset(); break;
            default: break;
            }
        }
    }

    virtual void activate(const std::string& /*name*/) {}

    // Creates the grid from the image when there is none (or when the image
    // no longer has the grid's size), then readies the mask and the
    // background-colour image for the frame.
    virtual void preProcessing(CIntImg& img, TOMatrix<int>& mask)
    {
        if (m_width == 0 || m_height == 0 || img.width != m_width || img.height != m_height)
            initBackground(img);
        mask.init(m_width, m_height, 2);
        ++m_frameCount;
        std::fill(m_bgImg.pixels.begin(), m_bgImg.pixels.end(), Pix());
    }

    virtual void postProcessing(CIntImg& /*img*/, TOMatrix<int>& /*mask*/) {}

    void initBackground(CIntImg& img)
    {
        m_width = img.width;
        m_height = img.height;
        m_pixModels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), PixModel());
        for (PixModel& m : m_pixModels)
            m.init(m_params);
        m_bgImg.initImg(m_width, m_height);
    }

    // Seeds every model with the colour of `bg` at its cell.
    void setBgImg(CIntImg& bg)
    {
        std::cout << std::endl << "setBgImg";
        initBackground(bg);
        for (std::size_t i = 0; i < m_pixModels.size(); ++i)
            m_pixModels[i].setBg(bg.pixels[i]);
    }

    // `detectionArea` holds 1 where detection applies (the mask is 2
    // elsewhere). Always true.
    bool detect(TOMatrix<int>& mask, CIntImg& img, TOMatrix<int>& detectionArea)
    {
        preProcessing(img, mask);
        const bool areaFits = detectionArea.sameSize(m_width, m_height);
        const std::size_t n = m_pixModels.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!areaFits || detectionArea.data[i] != 1) {
                mask.data[i] = 2;
                continue;
            }
            const int type = m_pixModels[i].getPixelType(img.pixels[i]);
            mask.data[i] = type;
            // Every shadow cell keeps the background colour it matched, which
            // the shadow fix and the shadow-colour estimation compare with.
            if (type == 0)
                m_pixModels[i].getPrevBgPixValue(m_bgImg.pixels[i]);
        }
        postProcessing(img, mask);
        return true;
    }
};
