#pragma once

#include "bvCommon.h"

// Decides whether a shadow candidate darkens its 3 x 3 neighbourhood evenly:
// for every shadow neighbour (mask 0) the attenuation against the background
// must match the centre's within `threshold` per channel, and the table of
// those differences must be homogeneous. Neighbours outside the image are
// left out.
class ShadowTextureVerifier
{
public:
    bool isTextureSmooth(int c, int r, TOMatrix<int>& mask, TOMatrix<Pix>& background, CIntImg& image,
                         int threshold);
};
