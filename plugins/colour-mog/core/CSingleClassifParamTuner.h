#pragma once

// Moves one numeric parameter between its bounds, one step at a time:
// toward its minimum (more sensitive) while the noise is below the band,
// toward its maximum while it is above.

#include "GenericParam.h"
#include "NumericParamDefinition.h"
#include "TuningStatus.h"

#include <string>

class CSingleClassifParamTuner
{
public:
    std::string name;
    float defaultValue = 0;
    float maxValue = 0;
    float minValue = 0;
    float step = 0;
    float lowBound = 0;
    float highBound = 0;
    float currentValue = 0;
    float optimizedValue = 0;
    bool ready = false;

    virtual ~CSingleClassifParamTuner() = default;

    // Starts at the least sensitive end.
    void setParameterDefinition(const NumericParamDefinition& def);
    void setParameterValue(int v) { currentValue = static_cast<float>(v); }
    void setHighSensitiveCapacity() { currentValue = minValue; }
    void setLowSensitiveCapacity() { currentValue = maxValue; }
    // One step; a step that would reach a bound is not made. ALGO_READY when
    // an optimised value waits, else ALGO_NOT_READY.
    void improvePerformance(CompareStatus side, AlgoTuningStatus& answer);
    void getCurrentParamValue(GenericParam<float>& out) const;
    // Takes the optimised value (ready becomes false).
    void getOptimizedParamValue(GenericParam<float>& out);
    bool isOptimizedParamValueReady() const { return ready; }
    void reset();
    // Keeps the current value as the optimised one and steps below it.
    void improveParam(CompareStatus side, AlgoTuningStatus& answer);
    void computeNewValue(CompareStatus, bool&) {}
};
