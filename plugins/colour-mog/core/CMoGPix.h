#pragma once

// Colour background model of one pixel: up to 20 colour components kept in
// descending importance (lastAccessedTime + nSamples +
// nConsecutiveAccessingTimes). A colour is background when it matches a
// component that is the first or that one of the enabled background modes
// accepts; a colour darker or brighter in G than the first component but of
// the same chromaticity is a shadow or highlight.
//
// Pixel types: 0 shadow or highlight, 1 foreground, 2 background.

#include "CIntImg.h"
#include "GenericParam.h"
#include "LabelReader.h"
#include "MoGComponent.h"
#include "MoGParams.h"
#include "NumericParamDefinition.h"

#include <array>
#include <list>
#include <string>
#include <vector>

const int kMaxColourComponents = 20;

enum PixelType { PIXEL_SHADOW = 0, PIXEL_FOREGROUND = 1, PIXEL_BACKGROUND = 2 };

// Why a component counts as background.
enum BgType { BG_MAIN = 0, BG_STATIC = 1, BG_WAVE = 2, BG_TREE = 3, BG_GMM = 4 };

// The bookkeeping of one pixel model, wherever the model is kept: matched
// component, the one the match left, the latest colour and its background
// colour, the update count and the number of components in use.
struct MoGPixState
{
    int frame = 0;
    int len = 0;
    int prevMatchIdx = -1;
    int lostMatchIdx = -1;
    Pix curPix;
    Pix prevBgPixValue;
};

// The steps of a pixel model over its bookkeeping and its components
// (`comps`: the components the step reads or writes, from the first). The
// learning steps age the components they do not match by one update, unless
// `othersAged` says that the caller keeps their ages relative to the update
// count (so that they age with it).
int classifyStep(MoGPixState& s, const Pix& pixel, const MoGComponent* comps, const MoGParams& p);
void learnStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged);
void integrateStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged);
void quickUpdateStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, bool othersAged);
// The model restarts from one colour: `pixel` (the latest one for a reset);
// `samples` the new first component's count (1, or 1000 for a background
// seed).
void restartStep(MoGPixState& s, MoGComponent* comps, const MoGParams& p, const Pix& pixel, int samples);

// The parameters a model sets by name, and setting one (the first
// component's spread goes to `firstSigma`): false, with a message on standard
// output, for an unknown name. And the model's tunable parameter values.
enum class ModelParam { AR, AB, SigmaScale, ChromaticityThreshold, DurationAverage, Unknown };
ModelParam modelParamNamed(const std::string& name);
bool setModelParam(ModelParam which, float value, MoGParams& params, Pix& firstSigma);
void modelParameterValues(const MoGParams& params, std::list<GenericParam<float>>& values);

class CMoGPix
{
public:
    int frame = 0;                       // updates performed
    int len = 0;
    int m_prevMatchIdx = -1;
    Pix curPix;
    int lostMatchIdx = -1;
    Pix prevBgPixValue;
    MoGParams params;
    // kMaxColourComponents slots held in the model itself (no allocation per
    // model: grids and stored backgrounds copy tens of thousands of them); the
    // first len are in use. Last, so that a frame's work on a model touches
    // its first cache lines only.
    std::array<MoGComponent, kMaxColourComponents> components;

    CMoGPix();
    virtual ~CMoGPix() = default;

    // The bookkeeping fields as the steps of a model take them.
    MoGPixState state() const;
    void setState(const MoGPixState& s);

    void init(const MoGParams& p);
    // Restarts the model from one background colour that stays first.
    void setBg(const Pix& pixel);
    int getPixelType(const Pix& pixel);
    void getPrevBgPixValue(Pix& out) const { out = prevBgPixValue; }
    // Learning from the colour of the latest classification.
    void update();
    void integrate();
    void quickUpdate();
    void reset();

    // False (with a message on standard output) for an unknown name; the
    // model is then unchanged.
    bool setParam(const GenericParam<float>& p);
    bool setParam(const GenericParam<bool>& p);
    void getParamDefinitions(std::list<NumericParamDefinition>& defs) const;
    void getParameterValues(std::list<GenericParam<float>>& values) const;

    int getNeighbourPixelType(const Pix& pixel) const;
    void getSigma(Pix& out) const { out = components[0].sigma; }
    void getPrevDiff(Pix& out) const { out = Pix(); }
    // -1 (with a message) for an unknown name.
    int getCost(const GenericParam<bool>& p, int cost) const;
    void printOut() const;
    void test() {}
    // Model text: "len:", per component its counters, mean and spread, then
    // "m_prevMatchIdx:". A fault (wrong label, more than 20 components, an
    // index outside the components read) leaves the model unchanged.
    bool load(LabelReader& in);
};

// Tolerances of component `c` for a G difference dG = mu.g - pixel g.
void adjustSigma(const MoGComponent& c, float dG, const ShadowParams& sp, float& tolR, float& tolB);
bool isSameColor(const Pix& mu, const Pix& pixel, float tolR, float tolB, const ShadowParams& sp);
bool isInGRange(float dG, float sigmaG);
bool isTooDarkOrTooShiny(const Pix& pixel, const ShadowParams& sp);
bool isSuitableDiff(int d, const ShadowParams& sp);
bool isNewStaticObject(const MoGComponent& c, int T, int frame);
bool isWaveComponent(const MoGComponent& c, const MoGComponent& first, float proportion);
bool isTreeLeaves(const MoGComponent& c, int consecutiveFrames, int frame);
// The components from the first up to the one at which the running sample
// count first exceeds T per cent of all samples.
bool isGmmComponent(int k, const MoGComponent* comps, int len, int T);
bool isBackground(int k, const MoGComponent* comps, int len, const MoGClassifyingParams& cp, int frame, BgType& type);

// What component k says of a pixel; for a component of another colour
// only dG and sameColour (false) are filled in.
struct ComponentCheck
{
    bool sameColour = false;
    bool inGRange = false;
    bool background = false;
    BgType type = BG_MAIN;
    float dG = 0;
};
ComponentCheck checkComponent(int k, const MoGComponent* comps, int len, const Pix& pixel, const MoGParams& p,
                              int frame);
// Pixel type; matchIdx the first component whose colour and G tests pass
// (-1 for none); bgColour the background colour (unchanged for an empty model).
int classify(const Pix& pixel, const MoGComponent* comps, int len, const MoGParams& p, int frame, int& matchIdx,
             Pix& bgColour);
bool check(const MoGComponent& c, const Pix& pixel, const ShadowParams& sp);
bool foundComponent(const MoGComponent* comps, int n, const Pix& pixel, const ShadowParams& sp, int& index);

// Puts a new component in slot len (growing len up to `limit`, else
// overwriting the last one); returns its index.
int insertComponent(const Pix& pixel, int& len, int limit, MoGComponent* comps, const Pix& spread, int startingFrame);
void updateParam(const Pix& pixel, MoGComponent& c, const MoGStructureParams& sp, const ShadowParams& shadow);
void updateLastAccessTime(MoGComponent* comps, int len, int matched);
void computeImportances(const MoGComponent* comps, int index, int* out);
int foundNewPosition(const int* importances, int index);
void insertAtNewPosition(MoGComponent* comps, int from, int to);
// Moves the component at `index` up past every component of lower
// importance; `index` follows it.
void sort(MoGComponent* comps, int& index);
// Re-positions the two updated components, the lower index first; both
// indices keep naming their components.
void sortUpdatedComp(MoGComponent* comps, int& matched, int& lost);
// Removes components unseen for more than nSamples + forget updates; the two
// indices keep naming their components (-1 when one is removed).
void removeOldComponent(MoGComponent* comps, int& len, int forget, int& matched, int& lost);
