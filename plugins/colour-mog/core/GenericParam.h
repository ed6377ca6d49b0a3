#pragma once

#include <string>

// A named parameter value exchanged between the pixel models, the tuners and
// the segmentation chain.
template <typename T>
struct GenericParam
{
    std::string name;
    T value{};
    GenericParam() = default;
    GenericParam(const std::string& n, T v) : name(n), value(v) {}
};
