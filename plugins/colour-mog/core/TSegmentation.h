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
#include "CMoGPixGrid.h"
#include "CellPasses.h"
#include "MoGParams.h"
#include "TOMatrix.h"

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <vector>

// The grid of pixel models a chain keeps, one per cell, row by row.
template <class PixModel>
struct ModelGridOf;
template <>
struct ModelGridOf<CMoGPix>
{
    using type = CMoGPixGrid;
};

template <class PixModel>
class TSegmentation
{
public:
    using ModelGrid = typename ModelGridOf<PixModel>::type;

    MoGParams m_params;                  // given to every model that is (re)initialised
    ModelGrid m_pixModels;               // one per cell, row by row
    int m_width = 0;
    int m_height = 0;
    // Background colour matched by each shadow cell of the current frame,
    // (0, 0, 0) elsewhere.
    CIntImg m_bgImg;
    int m_frameCount = 0;                // detection passes
    // How the classification and learning passes run (threads, pieces).
    CellPasses m_passes;

    virtual ~TSegmentation() = default;

    virtual void update(TOMatrix<int>& updateMatrix)
    {
        learn(updateMatrix.data.data(), updateMatrix.data.size());
    }

    // The first `count` cells (at most all) learn by their codes, every one
    // of them when `codes` is null (as ModelGrid::update).
    void learn(const int* codes, std::size_t count)
    {
        m_passes.run(std::min(count, m_pixModels.size()), [this, codes](std::size_t first, std::size_t n) {
            m_pixModels.updateRange(codes, first, n);
        });
    }

    virtual void activate(const std::string& /*name*/) {}

    // Creates the grid from the image when there is none (or when the image
    // no longer has the grid's size), then readies the mask and the
    // background-colour image for the frame.
    virtual void preProcessing(CIntImg& img, TOMatrix<int>& mask)
    {
        if (m_width == 0 || m_height == 0 || img.width != m_width || img.height != m_height)
            initBackground(img);
        // The classification writes every cell of the mask and clears the
        // background colours in its pieces.
        if (!mask.sameSize(m_width, m_height))
            mask.init(m_width, m_height, 2);
        ++m_frameCount;
    }

    virtual void postProcessing(CIntImg& /*img*/, TOMatrix<int>& /*mask*/) {}

    void initBackground(CIntImg& img)
    {
        m_width = img.width;
        m_height = img.height;
        const std::size_t n = static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
        m_pixModels.initShape(n, m_params);
        m_passes.run(n, [this](std::size_t first, std::size_t count) { m_pixModels.initRange(first, count); });
        m_bgImg.initImg(m_width, m_height);
    }

    // Seeds every model with the colour of `bg` at its cell.
    void setBgImg(CIntImg& bg)
    {
        std::cout << std::endl << "setBgImg";
        initBackground(bg);
        for (std::size_t i = 0; i < m_pixModels.size(); ++i)
            m_pixModels.setBg(i, bg.pixels[i]);
    }

    // `detectionArea` holds 1 where detection applies (the mask is 2
    // elsewhere). Always true.
    bool detect(TOMatrix<int>& mask, CIntImg& img, TOMatrix<int>& detectionArea)
    {
        preProcessing(img, mask);
        // Every shadow cell keeps the background colour it matched, which
        // the shadow fix and the shadow-colour estimation compare with.
        if (detectionArea.sameSize(m_width, m_height)) {
            const Pix* colours = img.pixels.data();
            const int* area = detectionArea.data.data();
            int* cells = mask.data.data();
            Pix* bgColours = m_bgImg.pixels.data();
            m_passes.run(m_pixModels.size(), [=](std::size_t first, std::size_t n) {
                std::fill(bgColours + first, bgColours + first + n, Pix());
                m_pixModels.classifyRange(first, n, colours, area, cells, bgColours);
            });
        } else {
            std::fill(mask.data.begin(), mask.data.end(), 2);
            std::fill(m_bgImg.pixels.begin(), m_bgImg.pixels.end(), Pix());
        }
        postProcessing(img, mask);
        return true;
    }
};
