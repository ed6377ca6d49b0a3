#pragma once

#include <memory>
#include <vector>

// Compact features of one mobile object, read by the long-term stage. A plain
// value: copying copies the histogram and shares the dominant-colour vector.
struct type_feature_state_LPO
{
    // One scalar per feature number: entry 8 the 2-D shape ratio, entry 9 the
    // 2-D area (each 0 when its weight is 0); the others stay 0.
    float ftValues[12] = {};
    // The colour histogram when its weight is non-zero, else empty.
    std::vector<double> colHist;
    // Dominant-colour vector of the whole box when its weight is non-zero.
    std::shared_ptr<double[]> dCol;
    // Box centre when the 2-D direction weight is non-zero, else -1.
    int posX = 0;
    int posY = 0;
    bool isSplit = false;
};
