#pragma once

// One foreground pixel of an object: column, row and depth in millimetres.
struct DepthPix
{
    int x = 0;
    int y = 0;
    int depth = 0;
    DepthPix() = default;
    DepthPix(int px, int py, int d) : x(px), y(py), depth(d) {}
};
