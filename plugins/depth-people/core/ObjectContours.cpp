#include "ObjectContours.h"

namespace contours {

bool isBorderPoint(const TOMatrix<int>& map, int label, int col, int row)
{
    if (!map.contains(col, row) || map.get(col, row) != label)
        return false;
    if (col == 0 || row == 0 || col == map.width - 1 || row == map.height - 1)
        return true;
    return map.get(col - 1, row) != label || map.get(col + 1, row) != label || map.get(col, row - 1) != label ||
           map.get(col, row + 1) != label;
}

} // namespace contours
