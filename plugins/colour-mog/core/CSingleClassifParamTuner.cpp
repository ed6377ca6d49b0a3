/*
 * Steps a single parameter within a working range, lowBound to highBound, that starts as the
 * defined minimum and maximum. improveParam() narrows that range and sets the ready flag, which
 * improvePerformance() reports and getOptimizedParamValue() or reset() clears.
 */
#include "CSingleClassifParamTuner.h"

void CSingleClassifParamTuner::setParameterDefinition(const NumericParamDefinition& def)
{
    name = def.name;
    defaultValue = def.defaultValue;
    maxValue = def.maxValue;
    minValue = def.minValue;
    step = def.step;
    lowBound = minValue;
    highBound = maxValue;
    currentValue = maxValue;
}

void CSingleClassifParamTuner::improvePerformance(CompareStatus side, AlgoTuningStatus& answer)
{
    if (side == NOISE_BELOW) {
        const float x = currentValue - step;
        // Strict: with a bound of 0 and a step of 5, a value of 5 stays at 5.
        if (lowBound < x)
            currentValue = x;
    } else {
        const float x = currentValue + step;
        if (x < highBound)
            currentValue = x;
    }
    answer = ready ? ALGO_READY : ALGO_NOT_READY;
}

void CSingleClassifParamTuner::getCurrentParamValue(GenericParam<float>& out) const
{
    out.name = name;
    out.value = currentValue;
}

void CSingleClassifParamTuner::getOptimizedParamValue(GenericParam<float>& out)
{
    out.name = name;
    out.value = optimizedValue;
    ready = false;
}

void CSingleClassifParamTuner::reset()
{
    ready = false;
    lowBound = minValue;
    highBound = maxValue;
}

void CSingleClassifParamTuner::improveParam(CompareStatus /*side*/, AlgoTuningStatus& answer)
{
    // From 20 with step 5 and lowBound 0, 20 is kept and the value becomes 15; stepping back up to
    // 20 is then refused, as 20 is the new highBound.
    optimizedValue = highBound = currentValue;
    ready = true;
    if (currentValue - step > lowBound)
        currentValue -= step;
    answer = ALGO_READY;
}
