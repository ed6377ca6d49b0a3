#pragma once

// Layer "storeBackground": keeps up to four snapshots of the whole background
// model, refreshing or adding one every 100 detection passes, and swaps the
// live models for the stored snapshot that matches the current scene when a
// scene reset asks for it (replaceBg), so that a scene that returns to an
// earlier appearance takes up the model learned for it.
//
// Scenes are compared through 20 x 10 thumbnails of the first channel (red):
// two are similar when more than 80 % of their pixels differ by less than 10.

#include "RefImage.h"
#include "bvMorphology.h"

#include <algorithm>
#include <iostream>
#include <list>
#include <string>

template <class Base>
class TSegRefImages : public Base
{
public:
    using ModelGrid = typename Base::ModelGrid;

    std::list<RefImage<ModelGrid>> m_refImages;
    int m_stepX = 0; // thumbnail sampling steps, at least 1 once set
    int m_stepY = 0;
    bool m_storeBackground = false;

    ~TSegRefImages() override = default;

    void activate(const std::string& name) override
    {
        if (name == "storeBackground")
            m_storeBackground = true;
        else
            Base::activate(name);
    }

    void postProcessing(CIntImg& img, TOMatrix<int>& mask) override
    {
        Base::postProcessing(img, mask);
        if (!m_storeBackground)
            return;
        prepareReserve();
        if (this->m_frameCount < 100 || this->m_frameCount % 100 != 0)
            return;
        setSteps();
        CIntImg thumbnail;
        modelThumbnail(thumbnail);
        auto best = m_refImages.end();
        int bestSimilarity = 0;
        for (auto it = m_refImages.begin(); it != m_refImages.end(); ++it) {
            int similarity = 0;
            if (isSimilar(thumbnail, it->thumbnail, 80, similarity)) {
                if (similarity <= 89)
                    store(*it, thumbnail);
                return;
            }
            if (similarity > bestSimilarity) {
                bestSimilarity = similarity;
                best = it;
            }
        }
        if (m_refImages.size() <= 3) {
            insertRefImage(thumbnail);
            return;
        }
        if (best == m_refImages.end() || bestSimilarity <= 50)
            best = std::min_element(m_refImages.begin(), m_refImages.end(),
                                    [](const RefImage<ModelGrid>& a, const RefImage<ModelGrid>& b) {
                                        return a.frame < b.frame;
                                    });
        store(*best, thumbnail);
    }

    void insertRefImage(CIntImg& thumbnail)
    {
        m_refImages.emplace_back();
        if (m_reserve.size() == this->m_pixModels.size())
            m_refImages.back().pixModels = std::move(m_reserve);
        m_reserve = ModelGrid();
        store(m_refImages.back(), thumbnail);
    }

    // Takes up the first stored background similar to the image; false when
    // none is.
    bool replaceBg(CIntImg& img)
    {
        std::cout << std::endl << "Replace background";
        int bestSimilarity = 0;
        if (!m_refImages.empty()) {
            if (m_stepX < 1 || m_stepY < 1)
                setSteps();
            CIntImg thumbnail;
            imageThumbnail(img, thumbnail);
            for (RefImage<ModelGrid>& r : m_refImages) {
                int similarity = 0;
                if (isSimilar(thumbnail, r.thumbnail, 80, similarity)) {
                    this->m_width = r.width;
                    this->m_height = r.height;
                    copyGrid(r.pixModels, this->m_pixModels);
                    if (this->m_bgImg.width != r.width || this->m_bgImg.height != r.height)
                        this->m_bgImg.initImg(r.width, r.height);
                    std::cout << std::endl
                              << "-----------------------Change background, frame: " << this->m_frameCount
                              << std::endl
                              << "Similarity: " << similarity;
                    return true;
                }
                bestSimilarity = std::max(bestSimilarity, similarity);
            }
        }
        std::cout << std::endl << "Similarity: " << bestSimilarity;
        return false;
    }

private:
    // The storage of the next snapshot is taken while the frames before it
    // go by, a hundredth of it a detection pass, so that storing it is a
    // copy and nothing more.
    void prepareReserve()
    {
        const std::size_t n = this->m_pixModels.size();
        if (n == 0 || m_refImages.size() >= kMostSnapshots)
            return;
        if (m_reserve.size() != n) {
            m_reserve.reserve(n);
            m_prepared = 0;
        }
        const std::size_t slice = (n + 99) / 100;
        m_reserve.prepare(m_prepared, m_prepared + slice);
        m_prepared += slice;
    }

    // Grids narrower than 20 or lower than 10 cells sample every cell; the
    // positions beyond the thumbnail are left out.
    void setSteps()
    {
        m_stepX = std::max(1, this->m_width / 20);
        m_stepY = std::max(1, this->m_height / 10);
    }

    template <class Sample>
    void thumbnailOf(int width, int height, CIntImg& thumbnail, Sample sample) const
    {
        thumbnail.initImg(20, 10);
        for (int x = m_stepX - 1; x < width; x += m_stepX)
            for (int y = m_stepY - 1; y < height; y += m_stepY)
                thumbnail.setPix(x / m_stepX, y / m_stepY, sample(x, y));
    }

    void modelThumbnail(CIntImg& thumbnail) const
    {
        const int w = this->m_width;
        thumbnailOf(w, this->m_height, thumbnail, [&](int x, int y) {
            return this->m_pixModels.firstMean(static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * w);
        });
    }

    void imageThumbnail(CIntImg& img, CIntImg& thumbnail) const
    {
        thumbnailOf(img.width, img.height, thumbnail, [&](int x, int y) {
            return img.pixels[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * img.width];
        });
    }

    static constexpr std::size_t kMostSnapshots = 4;
    ModelGrid m_reserve;          // storage of the next snapshot
    std::size_t m_prepared = 0;   // cells of it taken from the system

    void store(RefImage<ModelGrid>& r, CIntImg& thumbnail)
    {
        r.frame = this->m_frameCount;
        r.thumbnail.copy(thumbnail);
        r.width = this->m_width;
        r.height = this->m_height;
        copyGrid(this->m_pixModels, r.pixModels);
    }

    // The grid copied in pieces over the threads of the passes.
    void copyGrid(const ModelGrid& from, ModelGrid& to)
    {
        to.copyShape(from);
        this->m_passes.run(from.size(),
                           [&from, &to](std::size_t first, std::size_t n) { to.copyRange(from, first, n); });
    }
};
