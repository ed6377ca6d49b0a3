#pragma once

#include "CIntImg.h"


// One stored background: a copy of every pixel model of the grid with a
// 20 x 10 thumbnail of their main colours. Storing again into the same
// snapshot reuses its memory.
template <class ModelGrid>
struct RefImage
{
    int frame = 0;              // detection pass when stored or last refreshed
    CIntImg thumbnail;
    ModelGrid pixModels;
    int width = 0;
    int height = 0;
};
