#pragma once

#include "TOMatrix.h"

namespace contours {

// True when (col, row) carries `label` and lies on the map's outer frame or
// has a 4-neighbour carrying another value.
bool isBorderPoint(const TOMatrix<int>& map, int label, int col, int row);

} // namespace contours
