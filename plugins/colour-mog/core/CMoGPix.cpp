/*
 * Models the colour of one pixel as a short list of components and tells background, shadow and
 * foreground apart by it. The work is done by free step functions on a MoGPixState and a component
 * array. CMoGPix wraps them: it copies its scalar fields into a state, runs a step on its own
 * components and copies the state back. classifyStep comes first in a frame and leaves the pixel
 * and the matched index in the state; learnStep, integrateStep or quickUpdateStep then learn from
 * these. The steps move components forward by importance, so stored indices must follow each move
 * or removal.
 */
#include "CMoGPix.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

void unknownName() { std::cout << std::endl << "Error: Unknown parameter name"; }

int computeCost(int a, int b, int c)
{
    return static_cast<int>(static_cast<float>(a) * static_cast<float>(c) +
                            (1.0f - static_cast<float>(a)) * static_cast<float>(b));
}

// Index that `idx` has after the component at `from` moved to `to` (to <= from).
int afterMove(int idx, int from, int to)
{
    if (idx == from)
        return to;
    if (idx >= to && idx < from)
        return idx + 1;
    return idx;
}

} // namespace

// ---- free functions of the model ----

void adjustSigma(const MoGComponent& c, float dG, const ShadowParams& sp, float& tolR, float& tolB)
{
    // The colour tolerance widens with the green distance, by at most 10 levels: a distance of 40
    // at a scale of 0.1 adds 4.
    float t = std::fabs(dG) * sp.sigma_scale;
    if (t > 10.0f)
        t = 10.0f;
    // A mean near the top of the 8-bit range may be clipped, which spoils the ratios to green. A
    // clipped green therefore widens both tolerances, while a clipped red or blue widens its own
    // alone.
    const bool gSaturated = c.mu.g >= 250.0f;
    tolR = c.sigma.r + t + ((gSaturated || c.mu.r >= 250.0f) ? sp.saturation_margin : 0.0f);
    tolB = c.sigma.b + t + ((gSaturated || c.mu.b >= 250.0f) ? sp.saturation_margin : 0.0f);
}

bool isSameColor(const Pix& mu, const Pix& pixel, float tolR, float tolB, const ShadowParams& sp)
{
    // Without green in the mean there is no ratio to scale by, so red and blue are compared
    // directly; this also keeps the divisions below from dividing by zero.
    if (mu.g == 0.0f)
        return std::fabs(mu.r - pixel.r) < tolR && std::fabs(mu.b - pixel.b) < tolB;
    // The mean is scaled to the pixel's green before comparing, so a darker or brighter view of
    // the same colour still fits. With a mean red of 100 and green of 50, a pixel of green 40 is
    // expected to have red 80. The last term, weighted by aR, adds the plain red difference.
    const float eR = pixel.r - pixel.g * mu.r / mu.g + (mu.r - pixel.r) * sp.aR;
    const float eB = pixel.b - pixel.g * mu.b / mu.g + (mu.b - pixel.b) * sp.aB;
    return std::fabs(eR) <= tolR && std::fabs(eB) <= tolB;
}

bool isInGRange(float dG, float sigmaG) { return std::fabs(sigmaG) > std::fabs(dG); }

bool isTooDarkOrTooShiny(const Pix& pixel, const ShadowParams& sp)
{
    return pixel.r < static_cast<float>(sp.too_dark_level) || pixel.r > static_cast<float>(sp.too_bright_level);
}

// The difference is mean minus pixel, so positive values are darkening and negative ones
// highlights, each with its own limit.
bool isSuitableDiff(int d, const ShadowParams& sp) { return d <= sp.max_shadow_diff && d >= -sp.max_highlight_diff; }

bool isNewStaticObject(const MoGComponent& c, int T, int frame)
{
    // The component must have been seen in more than 80 % of the frames since it started: at an
    // age of 100 frames, 81 samples pass and 80 do not. The long long factors keep the products
    // from overflowing.
    return c.nSamples > T && 10LL * c.nSamples > 8LL * (frame - c.startingFrame);
}

bool isWaveComponent(const MoGComponent& c, const MoGComponent& first, float proportion)
{
    return static_cast<float>(c.nSamples) >= static_cast<float>(first.nSamples) * proportion;
}

// Looks for a colour that comes and goes often. learnStep raises nConsecutiveAccessingTimes when a
// match is lost, so it counts ended visits. With 60 samples and consecutiveFrames 10, more than 6
// visits are needed, and with 7 of them an age below 1400 frames.
bool isTreeLeaves(const MoGComponent& c, int consecutiveFrames, int frame)
{
    int m = c.nSamples / std::max(consecutiveFrames, 1);
    if (m < 2)
        m = 2;
    return c.nConsecutiveAccessingTimes > m && frame - c.startingFrame < 200LL * c.nConsecutiveAccessingTimes;
}

// Tells whether k belongs to the shortest leading run of components that holds more than T percent
// of all samples. With samples 60, 30, 10 and T 80, the running sums 6000 and 9000 are compared
// with 8000, so components 0 and 1 belong and 2 does not.
bool isGmmComponent(int k, const MoGComponent* comps, int len, int T)
{
    long long total = 0;
    for (int j = 0; j < len; ++j)
        total += comps[j].nSamples;
    const long long threshold = static_cast<long long>(T) * total; // compared with 100 x the running sum
    long long running = 0;
    for (int j = 0; j < len; ++j) {
        running += comps[j].nSamples;
        if (running * 100 > threshold)
            return k <= j;
    }
    // Reached when no running sum exceeds the threshold, as with T at 100 or above or with no
    // samples at all; no component then counts as background by this rule.
    std::cout << std::endl << running << ' ' << total;
    return false;
}

// The first rule that fits sets the type, so the order matters when several would. Component 0 is
// background whatever the modes say, and it alone gets BG_MAIN, the type classify needs for a
// shadow. When the answer is false, type is left unwritten.
bool isBackground(int k, const MoGComponent* comps, int len, const MoGClassifyingParams& cp, int frame, BgType& type)
{
    const MoGComponent& c = comps[k];
    if (k == 0) {
        type = BG_MAIN;
        return true;
    }
    if (cp.staticMode && isNewStaticObject(c, cp.T, frame)) {
        type = BG_STATIC;
        return true;
    }
    if (cp.waveMode && isWaveComponent(c, comps[0], cp.proportion)) {
        type = BG_WAVE;
        return true;
    }
    if (cp.treeMode && isTreeLeaves(c, cp.consecutiveFrames, frame)) {
        type = BG_TREE;
        return true;
    }
    if (cp.gmmMode && isGmmComponent(k, comps, len, cp.T)) {
        type = BG_GMM;
        return true;
    }
    return false;
}

ComponentCheck checkComponent(int k, const MoGComponent* comps, int len, const Pix& pixel, const MoGParams& p,
                              int frame)
{
    ComponentCheck r;
    const MoGComponent& c = comps[k];
    r.dG = c.mu.g - pixel.g;
    float tolR = 0, tolB = 0;
    adjustSigma(c, r.dG, p.shadow, tolR, tolB);
    r.sameColour = isSameColor(c.mu, pixel, tolR, tolB, p.shadow);
    // The rest says nothing of a component of another colour.
    if (!r.sameColour)
        return r;
    r.background = isBackground(k, comps, len, p.classifying, frame, r.type);
    r.inGRange = isInGRange(r.dG, c.sigma.g);
    return r;
}

// Walks the components from the front. One that fits in colour and green and is background ends
// the search at once, even after a shadow was noted. matchIdx keeps the first component that fits
// in both, background or not, so a foreground pixel can still have a match to learn into. With an
// empty model bgColour is left as it was.
int classify(const Pix& pixel, const MoGComponent* comps, int len, const MoGParams& p, int frame, int& matchIdx,
             Pix& bgColour)
{
    matchIdx = -1;
    if (len <= 0)
        return PIXEL_FOREGROUND;
    bool shadowAllowed = true;
    int result = PIXEL_FOREGROUND;
    for (int k = 0; k < len; ++k) {
        const ComponentCheck c = checkComponent(k, comps, len, pixel, p, frame);
        if (!c.sameColour)
            continue;
        if (c.inGRange) {
            if (matchIdx == -1)
                matchIdx = k;
            if (c.background) {
                bgColour = comps[k].mu;
                return PIXEL_BACKGROUND;
            }
            // A match that is not background does not settle the answer, because a later component
            // may still be background.
            continue;
        }
        // The colour fits but the green is out of range, so the pixel may be the main background
        // under other light. The cast drops the fraction: a difference of 50.9 still passes a
        // limit of 50.
        if (c.background && shadowAllowed && c.type == BG_MAIN && !isTooDarkOrTooShiny(pixel, p.shadow) &&
            isSuitableDiff(static_cast<int>(c.dG), p.shadow)) {
            result = PIXEL_SHADOW;
            bgColour = comps[k].mu;
            shadowAllowed = false;
        }
    }
    // A foreground pixel matched no background, so the first component's mean stands in as the
    // background colour.
    if (result == PIXEL_FOREGROUND)
        bgColour = comps[0].mu;
    return result;
}

bool check(const MoGComponent& c, const Pix& pixel, const ShadowParams& sp)
{
    const float dG = c.mu.g - pixel.g;
    float tolR = 0, tolB = 0;
    adjustSigma(c, dG, sp, tolR, tolB);
    return isSameColor(c.mu, pixel, tolR, tolB, sp) && isInGRange(dG, c.sigma.g);
}

// Finds the first component that fits in colour and green, regardless of whether it is background;
// index is written only on success.
bool foundComponent(const MoGComponent* comps, int n, const Pix& pixel, const ShadowParams& sp, int& index)
{
    for (int k = 0; k < n; ++k)
        if (check(comps[k], pixel, sp)) {
            index = k;
            return true;
        }
    return false;
}

// Appends a component for the pixel, or overwrites the last one when the list is full. The limit
// must be at least 1, or an empty list would be indexed before its start. The new component is not
// sorted in here; its index is returned for that.
int insertComponent(const Pix& pixel, int& len, int limit, MoGComponent* comps, const Pix& spread, int startingFrame)
{
    if (len < limit)
        ++len;
    MoGComponent& c = comps[len - 1];
    c = MoGComponent();
    c.i = 1;
    c.nSamples = 1;
    c.startingFrame = startingFrame;
    c.mu = pixel;
    c.ai = pixel;
    c.sigma = spread;
    return len - 1;
}

void updateParam(const Pix& pixel, MoGComponent& c, const MoGStructureParams& sp, const ShadowParams& /*shadow*/)
{
    // The count stops at 100, so ai is a plain average over the first hundred samples and
    // afterwards moves by a hundredth of each difference. An ai of 100 with i at 1 moves to 105 on
    // a sample of 110.
    if (c.i <= 99)
        ++c.i;
    ++c.nSamples;
    for (int k = 0; k < 3; ++k)
        c.ai[k] += (pixel[k] - c.ai[k]) / static_cast<float>(c.i);
    // Classification compares against mu, which takes over the running average only at every
    // count-th sample and holds still in between.
    if (c.nSamples % std::max(sp.count, 1) == 0)
        c.mu = c.ai;
}

// Ages are kept as negative numbers: -5 means last matched five updates ago, 0 means matched now.
void updateLastAccessTime(MoGComponent* comps, int len, int matched)
{
    for (int k = 0; k < len; ++k)
        --comps[k].lastAccessedTime;
    if (matched >= 0 && matched < len)
        comps[matched].lastAccessedTime = 0;
}

void computeImportances(const MoGComponent* comps, int index, int* out)
{
    for (int k = 0; k <= index; ++k)
        out[k] = comps[k].importance();
}

int foundNewPosition(const int* importances, int index)
{
    const int v = importances[index];
    int p = index;
    // The strict comparison leaves equal components in their order. Importances 9, 5, 5, 7 put the
    // last one at position 1, whereas a last value of 5 would stay where it is.
    while (p > 0 && importances[p - 1] < v)
        --p;
    return p;
}

void insertAtNewPosition(MoGComponent* comps, int from, int to)
{
    if (to >= from)
        return;
    const MoGComponent moved = comps[from];
    for (int k = from; k > to; --k)
        comps[k] = comps[k - 1];
    comps[to] = moved;
}

// Moves one component forward to its place and stores the new position in index. It never moves a
// component back, and it relies on those before it being in order already.
void sort(MoGComponent* comps, int& index)
{
    if (index <= 0 || index >= kMaxColourComponents)
        return;
    int importances[kMaxColourComponents];
    computeImportances(comps, index, importances);
    const int p = foundNewPosition(importances, index);
    insertAtNewPosition(comps, index, p);
    index = p;
}

// Sorts the two components that learning may have changed. The one nearer the front goes first, so
// the part before the second is in order when its turn comes. Each move also corrects the other
// index: with matched 1 and lost 3 both moving to 0, lost ends at 0 and matched at 1.
void sortUpdatedComp(MoGComponent* comps, int& matched, int& lost)
{
    int* first = &matched;
    int* second = &lost;
    if (lost != -1 && (matched == -1 || lost < matched))
        std::swap(first, second);
    for (int* idx : {first, second}) {
        if (*idx < 0)
            continue;
        int* other = idx == first ? second : first;
        const int from = *idx;
        sort(comps, *idx);
        if (*other >= 0 && other != idx && *other != from)
            *other = afterMove(*other, from, *idx);
    }
}

// A component is dropped once the updates since its last match exceed its samples plus forget:
// with 50 samples and forget 100, it stays at 150 updates and goes at 151. The walk runs from the
// back so that closing a gap skips nothing.
void removeOldComponent(MoGComponent* comps, int& len, int forget, int& matched, int& lost)
{
    for (int k = len - 1; k >= 0; --k) {
        if (comps[k].lastAccessedTime + comps[k].nSamples >= -forget)
            continue;
        for (int j = k; j < len - 1; ++j)
            comps[j] = comps[j + 1];
        --len;
        for (int* idx : {&matched, &lost}) {
            if (*idx == k)
                *idx = -1;
            else if (*idx > k)
                --*idx;
        }
    }
}

// ---- CMoGPix ----

CMoGPix::CMoGPix() = default;

// Emptying the list leaves the frame counter and the old match indices in place; learnStep
// discards such indices before it uses them.
void CMoGPix::init(const MoGParams& p)
{
    params = p;
    len = 0;
}

// ---- steps of a model ----

int classifyStep(MoGPixState& s, const Pix& pixel, const MoGComponent* comps, const MoGParams& p)
{
    int match = -1;
    Pix bg = s.prevBgPixValue;
    const int type = classify(pixel, comps, s.len, p, s.frame, match, bg);
    // A match is lost when it differs from the previous one: going from 2 to 0 gives a lost index
    // of 2, and staying at 2 gives -1. This must be worked out before prevMatchIdx is overwritten.
    s.lostMatchIdx = s.prevMatchIdx != match ? s.prevMatchIdx : -1;
    s.prevMatchIdx = match;
    s.curPix = pixel;
    s.prevBgPixValue = bg;
    return type;
}

// Learns the pixel that classifyStep stored. On return prevMatchIdx names a valid component as
// long as forget is not negative: one just matched has age 0 and at least one sample, so the
// removal spares it. integrateStep and quickUpdateStep index with it unchecked.
void learnStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged)
{
    // Indices left over from before an init() no longer name components.
    if (s.prevMatchIdx >= s.len)
        s.prevMatchIdx = -1;
    if (s.lostMatchIdx >= s.len)
        s.lostMatchIdx = -1;
    ++s.frame;
    // The ended visit is counted before the insertion below, which may overwrite that very
    // component, and before the sorting, which may move it.
    if (s.lostMatchIdx != -1)
        ++comps[s.lostMatchIdx].nConsecutiveAccessingTimes;
    if (s.prevMatchIdx == -1) {
        s.prevMatchIdx = insertComponent(s.curPix, s.len, kMaxColourComponents, comps, p.structure.sigma, s.frame);
        if (s.lostMatchIdx == s.prevMatchIdx)
            s.lostMatchIdx = -1; // that component has just been overwritten
    } else {
        updateParam(s.curPix, comps[s.prevMatchIdx], p.structure, p.shadow);
    }
    // With othersAged the ages of the other components are left untouched here; without it they
    // are all lowered by one.
    if (othersAged)
        comps[s.prevMatchIdx].lastAccessedTime = 0;
    else
        updateLastAccessTime(comps, s.len, s.prevMatchIdx);
    sortUpdatedComp(comps, s.prevMatchIdx, s.lostMatchIdx);
    if (s.frame % 10 == 0)
        removeOldComponent(comps, s.len, p.structure.forget, s.prevMatchIdx, s.lostMatchIdx);
}

// Learns, then lifts the matched component to at least half the first one's samples plus one, so a
// new colour gains weight at once: with 400 samples in front, a fresh component jumps to 201. The
// second sort is needed because the count changed after learnStep had sorted.
void integrateStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged)
{
    learnStep(s, comps, p, othersAged);
    MoGComponent& c = comps[s.prevMatchIdx];
    c.nSamples = std::max(c.nSamples, comps[0].nSamples / 2 + 1);
    sort(comps, s.prevMatchIdx);
}

// Counts the frame twice for the matched component, in samples and in visits, and so has to sort
// again.
void quickUpdateStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged)
{
    learnStep(s, comps, p, othersAged);
    MoGComponent& c = comps[s.prevMatchIdx];
    ++c.nSamples;
    ++c.nConsecutiveAccessingTimes;
    sort(comps, s.prevMatchIdx);
}

// Leaves a single component made from the pixel, while the frame counter runs on. The samples
// argument sets its weight only; its averaging count i stays at 1, so the next sample still moves
// the average halfway.
void restartStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, const Pix& pixel, int samples)
{
    s.len = 0;
    s.prevMatchIdx = -1;
    s.lostMatchIdx = -1;
    insertComponent(pixel, s.len, kMaxColourComponents, comps, p.structure.sigma, s.frame);
    comps[0].nSamples = samples;
    s.prevMatchIdx = 0;
}

// ---- CMoGPix ----

MoGPixState CMoGPix::state() const
{
    MoGPixState s;
    s.frame = frame;
    s.len = len;
    s.prevMatchIdx = m_prevMatchIdx;
    s.lostMatchIdx = lostMatchIdx;
    s.curPix = curPix;
    s.prevBgPixValue = prevBgPixValue;
    return s;
}

void CMoGPix::setState(const MoGPixState& s)
{
    frame = s.frame;
    len = s.len;
    m_prevMatchIdx = s.prevMatchIdx;
    lostMatchIdx = s.lostMatchIdx;
    curPix = s.curPix;
    prevBgPixValue = s.prevBgPixValue;
}

// The 1000 samples make the given colour firmly established: unmatched, it outlasts more than 1000
// updates beyond forget before removal.
void CMoGPix::setBg(const Pix& pixel)
{
    MoGPixState s = state();
    restartStep(s, components.data(), params, pixel, 1000);
    setState(s);
}

int CMoGPix::getPixelType(const Pix& pixel)
{
    MoGPixState s = state();
    const int type = classifyStep(s, pixel, components.data(), params);
    setState(s);
    return type;
}

// Classifies a pixel against this model without touching it: the match and background colour go
// into locals that are dropped.
int CMoGPix::getNeighbourPixelType(const Pix& pixel) const
{
    int match = -1;
    Pix bg = prevBgPixValue;
    return classify(pixel, components.data(), len, params, frame, match, bg);
}

void CMoGPix::update()
{
    MoGPixState s = state();
    learnStep(s, components.data(), params, false);
    setState(s);
}

void CMoGPix::integrate()
{
    MoGPixState s = state();
    integrateStep(s, components.data(), params, false);
    setState(s);
}

void CMoGPix::quickUpdate()
{
    MoGPixState s = state();
    quickUpdateStep(s, components.data(), params, false);
    setState(s);
}

// Starts again from the pixel last classified, with the weight of one sample, unlike setBg.
void CMoGPix::reset()
{
    MoGPixState s = state();
    restartStep(s, components.data(), params, curPix, 1);
    setState(s);
}

ModelParam modelParamNamed(const std::string& name)
{
    if (name == "aR")
        return ModelParam::AR;
    if (name == "aB")
        return ModelParam::AB;
    if (name == "sigmaScale")
        return ModelParam::SigmaScale;
    if (name == "chromaticityThreshold")
        return ModelParam::ChromaticityThreshold;
    if (name == "durationAverage")
        return ModelParam::DurationAverage;
    return ModelParam::Unknown;
}

bool setModelParam(ModelParam which, float value, MoGParams& params, Pix& firstSigma)
{
    switch (which) {
    case ModelParam::AR: params.shadow.aR = value; break;
    case ModelParam::AB: params.shadow.aB = value; break;
    case ModelParam::SigmaScale: params.shadow.sigma_scale = value; break;
    // The new spread applies to components inserted later and to the first existing one; the
    // others keep the spread they were inserted with. Green is not changed.
    case ModelParam::ChromaticityThreshold:
        params.structure.sigma.r = params.structure.sigma.b = value;
        firstSigma.r = firstSigma.b = value;
        break;
    case ModelParam::DurationAverage: params.durationAverage = static_cast<int>(value); break;
    case ModelParam::Unknown:
        unknownName();
        return false;
    }
    return true;
}

void modelParameterValues(const MoGParams& params, std::list<GenericParam<float>>& values)
{
    // A list of the right length is written over (no allocation).
    values.resize(1);
    values.front().name = "chromaticityThreshold";
    // Red speaks for both channels, since setModelParam gives red and blue the same value.
    values.front().value = params.structure.sigma.r;
}

bool CMoGPix::setParam(const GenericParam<float>& p)
{
    return setModelParam(modelParamNamed(p.name), p.value, params, components[0].sigma);
}

bool CMoGPix::setParam(const GenericParam<bool>& p)
{
    if (p.name == "wave")
        params.classifying.waveMode = p.value;
    else if (p.name == "tree")
        params.classifying.treeMode = p.value;
    else {
        unknownName();
        return false;
    }
    return true;
}

void CMoGPix::getParamDefinitions(std::list<NumericParamDefinition>& defs) const
{
    defs.emplace_back("chromaticityThreshold", 10.0f, 30.0f, 3.0f, 1.0f);
}

void CMoGPix::getParameterValues(std::list<GenericParam<float>>& values) const
{
    modelParameterValues(params, values);
}

int CMoGPix::getCost(const GenericParam<bool>& p, int cost) const
{
    if (p.name == "wave")
        return computeCost(10, cost, p.value ? 1 : 0);
    if (p.name == "tree")
        return computeCost(20, cost, p.value ? 1 : 0);
    unknownName();
    return -1;
}

void CMoGPix::printOut() const
{
    std::cout << std::endl << "Print Out:" << std::endl << "Frame: " << frame;
    for (int k = 0; k < len; ++k) {
        const MoGComponent& c = components[k];
        std::cout << std::endl << "i: " << k << " lastAccessedTime: " << c.lastAccessedTime << " i: " << c.i
                  << " nSamples: " << c.nSamples << " nConsecutiveAccessingTimes: " << c.nConsecutiveAccessingTimes
                  << " sigma: " << c.sigma.r << ' ' << c.sigma.g << ' ' << c.sigma.b << " mu: r " << c.mu.r
                  << " g: " << c.mu.g << " b: " << c.mu.b << " qi: " << c.qi.r << ' ' << c.qi.g << ' ' << c.qi.b
                  << " starting frame: " << c.startingFrame;
    }
}

// Reads into local copies and takes them over only after every label, value and range has passed,
// so a failed load leaves the model unchanged. The frame counter and the parameters are not part
// of the text.
bool CMoGPix::load(LabelReader& in)
{
    int n = 0;
    if (!(in.label("len:") && in.value(n)))
        return false;
    if (n < 0 || n > kMaxColourComponents)
        return in.fail("len: must lie between 0 and " + std::to_string(kMaxColourComponents));
    std::array<MoGComponent, kMaxColourComponents> read{};
    for (int k = 0; k < n; ++k) {
        MoGComponent& c = read[k];
        if (!(in.label("lastAccessedTime:") && in.value(c.lastAccessedTime) && in.label("nSamples:") &&
              in.value(c.nSamples) && in.label("times:") && in.value(c.nConsecutiveAccessingTimes) &&
              in.label("mu.r:") && in.value(c.mu.r) && in.label("mu.g:") && in.value(c.mu.g) &&
              in.label("mu.b:") && in.value(c.mu.b) && in.label("sigma.r:") && in.value(c.sigma.r) &&
              in.label("sigma.g:") && in.value(c.sigma.g) && in.label("sigma.b:") && in.value(c.sigma.b)))
            return false;
    }
    int match = -1;
    if (!(in.label("m_prevMatchIdx:") && in.value(match)))
        return false;
    // The index must be -1 or name a component just read; with a length of 0 only -1 passes.
    if (match < -1 || match >= n)
        return in.fail("m_prevMatchIdx: names no component");
    components = read;
    len = n;
    m_prevMatchIdx = match;
    return true;
}
