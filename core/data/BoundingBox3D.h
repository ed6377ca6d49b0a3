#pragma once

// Box in 3-D given by two opposite corners: x, y and z of the first corner,
// then of the second. Nothing says which corner holds the smaller values; an
// extent along an axis is the absolute difference of the two coordinates.
struct BoundingBox3D
{
    float x1 = 0.0f;
    float y1 = 0.0f;
    float z1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    float z2 = 0.0f;
};

static_assert(sizeof(BoundingBox3D) == 6 * sizeof(float), "BoundingBox3D is six floats");
