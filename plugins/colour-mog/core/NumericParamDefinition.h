#pragma once

#include <string>

// A tunable numeric parameter: its name, default, bounds and the size of one
// tuning move.
struct NumericParamDefinition
{
    std::string name;
    float defaultValue = 0;
    float maxValue = 0;
    float minValue = 0;
    float step = 0;
    NumericParamDefinition() = default;
    NumericParamDefinition(const std::string& n, float def, float max, float min, float s)
        : name(n), defaultValue(def), maxValue(max), minValue(min), step(s)
    {
    }
};
