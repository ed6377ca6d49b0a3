#pragma once

// Per-pixel depth background model of the people detection: one pixel model
// per image pixel, classification of whole frames (2 background, 1
// foreground) and their update by codes (UpdateCode, CDepthPix.h).
//
// The model takes its size from the first frame it classifies. A later frame
// or code map of another size is refused: the call returns false, changes
// nothing and lastError() says why.
//
// The pixel models (each behaving as a CDepthPix) are held in `pixels`, laid
// out for the per-frame passes (DepthPixelStore.h).

#include "CDepthPix.h"
#include "DepthPixelStore.h"
#include "TOMatrix.h"

#include <string>

namespace DepthBgSub {

template <class PixT>
class TDepthBgSub
{
public:
    DepthModelParams params;
    DepthPixelStore pixels;
    int frameCount = 0;

    TDepthBgSub() = default;
    virtual ~TDepthBgSub() = default;

    // Like detectAll on a 5 x 5 grid: a block whose top-left pixel is
    // background is background as a whole; blocks at the right and bottom
    // edges are cut to the image.
    virtual bool detect(const TOMatrix<int>& depth, TOMatrix<int>& labels);
    virtual bool detectAll(const TOMatrix<int>& depth, TOMatrix<int>& labels);
    virtual bool update(const TOMatrix<int>& codes);
    virtual void updateAll();
    // Index-checked: std::out_of_range outside the model.
    virtual void getBgDepth(int x, int y, float& depth) const;
    virtual bool isBgDepth(int x, int y, float sigma, int depth) const;
    virtual void print(int x, int y) const;
    // A copy of the model of pixel (x, y), for inspection; std::out_of_range
    // outside the model.
    CDepthPix pixelModel(int x, int y) const;
    virtual void reset();
    // Learns `depth` forty times ("\n initBackground" on standard output).
    virtual void initBackground(const TOMatrix<int>& depth);
    virtual void init(const TOMatrix<int>& depth);
    // Sizes the model on the first frame, then `labels` to the model, filled
    // with 2; counts the frame. False for a frame of another size.
    virtual bool preProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels);
    virtual void postProcessing(const TOMatrix<int>& depth, TOMatrix<int>& labels);

    int modelWidth() const { return pixels.width; }
    int modelHeight() const { return pixels.height; }
    const std::string& lastError() const { return m_error; }

protected:
    // True when a map of w x h (with matching storage) can be used with the
    // model; otherwise records why not.
    bool acceptSize(const TOMatrix<int>& m, const char* what);
    // The per-frame passes over `count` pixels from pixel `first` (the maps
    // given start at that pixel): classification of their depths, update by
    // their codes (learning all of them without).
    void classifyRange(std::size_t first, std::size_t count, const int* depth, int* labels);
    void updateRange(std::size_t first, std::size_t count, const int* codes);

    std::string m_error;
    // The parameters every pixel was given at initialisation.
    DepthModelParams m_pixelParams;
};

extern template class TDepthBgSub<CDepthPix>;

} // namespace DepthBgSub
