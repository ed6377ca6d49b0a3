#pragma once

#include "bvCommon.h"

// Decides whether a pixel lies in a smooth stretch of background: at least 3
// of the 4 positions of the 2 x 2 window ending at (c, r) are background in
// the mask and have a background colour within `threshold` of (c, r)'s in
// every channel. Positions outside the mask do not count.
class BackgroundTextureVerifier
{
public:
    bool isTextureSmooth(int c, int r, TOMatrix<int>& mask, TOMatrix<Pix>& background, CIntImg& image,
                         int threshold);
};
