#pragma once

// Keeps the false-detection rate of one image block within a band
// [lowNoise, highNoise] per cent. Every five measured frames the highest
// noise of the five is compared with the band; outside it the parameters are
// moved one after the other, each through its own single-parameter tuner,
// toward more sensitivity (noise below) or less (noise above). A frame whose
// block holds real foreground is not measured.

#include "CSingleClassifParamTuner.h"
#include "GenericParam.h"
#include "NumericParamDefinition.h"
#include "TuningStatus.h"
#include "bvCommon.h"

#include <list>

class CMultiParamTuner
{
public:
    Rect region; // edges included
    std::list<CSingleClassifParamTuner> tuners;
    std::list<CSingleClassifParamTuner>::iterator current;
    int lowNoise = 6;
    int highNoise = 2;
    int nFrames = 0;
    int maxNoise = 0;
    TuningStatus status = TUNING_STABLE;

    CMultiParamTuner();
    // Copies keep `current` at the same position of their own list.
    CMultiParamTuner(const CMultiParamTuner& o);
    CMultiParamTuner& operator=(const CMultiParamTuner& o);

    void setTuningConditions(int low, int high)
    {
        lowNoise = low;
        highNoise = high;
    }
    // Appends one tuner per definition; `current` returns to the first.
    void setParameterDefinition(const std::list<NumericParamDefinition>& defs);
    // Every tuner of a given name takes the value truncated toward zero.
    void setParameterValue(const std::list<GenericParam<float>>& values);
    void getParameterValue(std::list<GenericParam<float>>& values) const;
    // The optimised value of each tuner that has one ready (taking it), else
    // its current value.
    void getOptimizedParamValue(std::list<GenericParam<float>>& values);
    // One frame's measurement of the block in m1 (noise: cells not 2),
    // skipped when m2 or m3 holds foreground (1) there. `changed` and `out`
    // are set on every call. The region must have been set.
    void insertData(TOMatrix<int>& m1, TOMatrix<int>& m2, TOMatrix<int>& m3, bool& changed, TuningStatus& out);
    void reset();

    void improvePerformance(CompareStatus side, bool& changed, TuningStatus& out);
    void processWorkingParam(CompareStatus side, bool& changed, TuningStatus& out);
    void improveParam(CompareStatus side, bool& changed, TuningStatus& out);
};
