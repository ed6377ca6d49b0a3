/*
 * Turns noise measurements of one image block into moves of its parameter tuners. insertData()
 * gathers five measured frames, then hands the side on which the noise left the band to
 * improvePerformance() or, while the stored status is TUNING_WORKING, to processWorkingParam().
 * Both move `current` along the tuner list, where end() means that no tuner is left to try. As
 * `current` points into the object's own list, code that replaces or first fills that list must
 * set it again.
 */
#include "CMultiParamTuner.h"

#include "bvMorphology.h"

#include <algorithm>
#include <iterator>

CMultiParamTuner::CMultiParamTuner() : current(tuners.begin()) {}

CMultiParamTuner::CMultiParamTuner(const CMultiParamTuner& o)
    : region(o.region), tuners(o.tuners), lowNoise(o.lowNoise), highNoise(o.highNoise), nFrames(o.nFrames),
      maxNoise(o.maxNoise), status(o.status)
{
    // std::distance needs two iterators of one type, and `current` is a non-const iterator, hence
    // the cast; the source list is only read. Counting the position also carries over end().
    auto& src = const_cast<std::list<CSingleClassifParamTuner>&>(o.tuners);
    current = std::next(tuners.begin(), std::distance(src.begin(), o.current));
}

CMultiParamTuner& CMultiParamTuner::operator=(const CMultiParamTuner& o)
{
    if (this != &o) {
        CMultiParamTuner copy(o);
        region = copy.region;
        const auto position = std::distance(copy.tuners.begin(), copy.current);
        tuners = copy.tuners;
        // Assigning the list may reuse or destroy its nodes, so `current` is found again from the
        // counted position.
        current = std::next(tuners.begin(), position);
        lowNoise = copy.lowNoise;
        highNoise = copy.highNoise;
        nFrames = copy.nFrames;
        maxNoise = copy.maxNoise;
        status = copy.status;
    }
    return *this;
}

void CMultiParamTuner::setParameterDefinition(const std::list<NumericParamDefinition>& defs)
{
    for (const NumericParamDefinition& d : defs) {
        tuners.emplace_back();
        tuners.back().setParameterDefinition(d);
    }
    // On an empty list `current` was end() and would stay there after the appends.
    current = tuners.begin();
}

void CMultiParamTuner::setParameterValue(const std::list<GenericParam<float>>& values)
{
    for (const GenericParam<float>& v : values)
        for (CSingleClassifParamTuner& t : tuners)
            if (t.name == v.name)
                t.setParameterValue(static_cast<int>(v.value));
}

void CMultiParamTuner::getParameterValue(std::list<GenericParam<float>>& values) const
{
    // A list of the right length is written over (no allocation).
    values.resize(tuners.size());
    auto out = values.begin();
    for (const CSingleClassifParamTuner& t : tuners)
        t.getCurrentParamValue(*out++);
}

void CMultiParamTuner::getOptimizedParamValue(std::list<GenericParam<float>>& values)
{
    values.resize(tuners.size());
    auto out = values.begin();
    for (CSingleClassifParamTuner& t : tuners) {
        // Taking the value clears the ready flag: with 20 optimised and 15 current, a first call
        // gives 20 and the next one 15.
        if (t.isOptimizedParamValueReady())
            t.getOptimizedParamValue(*out++);
        else
            t.getCurrentParamValue(*out++);
    }
}

void CMultiParamTuner::insertData(TOMatrix<int>& m1, TOMatrix<int>& m2, TOMatrix<int>& m3, bool& changed,
                                  TuningStatus& out)
{
    changed = false;
    out = TUNING_COLLECTING;
    const int n = noisePercentage(m1, m2, m3, region);
    // A frame that could not be measured does not count toward the five; `status` keeps its value
    // although `out` says collecting.
    if (n == -1)
        return;
    maxNoise = std::max(maxNoise, n);
    if (++nFrames <= 4)
        return;
    // Noises of 3, 9, 1, 4 and 2 give 9, which a band of 2 to 6 reports as NOISE_ABOVE. The window
    // is cleared before tuning so that the next one starts afresh.
    const int highest = maxNoise;
    maxNoise = 0;
    nFrames = 0;
    const CompareStatus side = highest > highNoise ? NOISE_ABOVE : NOISE_BELOW;
    if (highest < lowNoise || highest > highNoise) {
        if (status == TUNING_WORKING)
            processWorkingParam(side, changed, out);
        else
            improvePerformance(side, changed, out);
        status = out;
        return;
    }
    // Within the band there is nothing to do, whatever the state was.
    out = TUNING_STABLE;
    status = TUNING_STABLE;
}

void CMultiParamTuner::reset()
{
    status = TUNING_STABLE;
    // The tuners get their full bounds back but keep their current values.
    for (CSingleClassifParamTuner& t : tuners)
        t.reset();
    current = tuners.begin();
}

void CMultiParamTuner::improvePerformance(CompareStatus side, bool& changed, TuningStatus& out)
{
    for (;;) {
        // Tested before `current` is dereferenced; this also covers an empty list.
        if (current == tuners.end()) {
            out = side == NOISE_BELOW ? TUNING_EXHAUSTED_LOW : TUNING_EXHAUSTED_HIGH;
            changed = true;
            return;
        }
        AlgoTuningStatus answer = ALGO_NOT_READY;
        current->improvePerformance(side, answer);
        if (answer == ALGO_READY) {
            changed = true;
            out = TUNING_STABLE;
            return;
        }
        if (answer == ALGO_STOP) {
            changed = true;
            out = TUNING_COLLECTING;
            return;
        }
        // A tuner with no answer is left at the end of its range that suits the side, and the next
        // one is tried. Each pass returns or advances, so the loop ends.
        if (side == NOISE_BELOW)
            current->setHighSensitiveCapacity();
        else
            current->setLowSensitiveCapacity();
        ++current;
    }
}

void CMultiParamTuner::processWorkingParam(CompareStatus side, bool& changed, TuningStatus& out)
{
    bool taken = false;
    if (current != tuners.end() && current->isOptimizedParamValueReady()) {
        current->currentValue = current->optimizedValue;
        taken = true;
    }
    out = TUNING_WORKING;
    for (;;) {
        // Nothing precedes the first tuner, and decrementing begin() is undefined, so the walk
        // back ends here.
        if (current == tuners.begin()) {
            out = TUNING_STABLE;
            status = TUNING_STABLE;
            changed = taken;
            break;
        }
        --current;
        out = TUNING_WORKING;
        improvePerformance(side, changed, out);
        if (out <= TUNING_STABLE)
            break;
    }
    // An adopted optimised value outranks whatever the walk back reported.
    if (taken) {
        changed = true;
        out = TUNING_STABLE;
    }
}

void CMultiParamTuner::improveParam(CompareStatus side, bool& changed, TuningStatus& out)
{
    changed = true;
    out = TUNING_STABLE;
    while (current != tuners.end()) {
        AlgoTuningStatus answer = ALGO_NOT_READY;
        current->improveParam(side, answer);
        // improveParam() lowered highBound to the recorded value; reset() reopens the full range
        // before the walk goes on toward the first tuner.
        current->reset();
        if (answer != ALGO_READY) {
            out = TUNING_WORKING;
            return;
        }
        if (current == tuners.begin())
            return;
        --current;
    }
}
