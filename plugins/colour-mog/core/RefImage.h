#pragma once

#include "CIntImg.h"

#include <vector>

// One stored background: a copy of every pixel model of the grid with a
// 20 x 10 thumbnail of their main colours.
template <class PixModel>
struct RefImage
{
    int frame = 0;              // detection pass when stored or last refreshed
    CIntImg thumbnail;
    std::vector<PixModel> pixModels;
    int width = 0;
    int height = 0;
};
