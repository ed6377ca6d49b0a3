/*
 * Reads the parameter records of the colour pixel model and reads and writes its components as
 * labelled text. Each loader chains its reads with &&, so the fields must come in exactly the
 * order written here and the first failure ends the reading. Values go into a local record that is
 * assigned to the object only at the end, so a failed load leaves no half-read mixture.
 */
#include "MoGComponent.h"
#include "MoGParams.h"

#include "bvCommon.h"

namespace {

bool readInt(LabelReader& in, const char* label, int& out) { return in.label(label) && in.value(out); }
bool readFloat(LabelReader& in, const char* label, float& out) { return in.label(label) && in.value(out); }

bool readMode(LabelReader& in, const char* label, bool& out)
{
    int v = 0;
    if (!readInt(in, label, v))
        return false;
    // Any number other than 1, such as 2, reads as false; on a failed read `out` is untouched.
    out = v == 1;
    return true;
}

} // namespace

bool MoGStructureParams::loadParams(LabelReader& in)
{
    // Starting from a copy lets a field that is not read keep its value.
    MoGStructureParams p = *this;
    if (!(readFloat(in, "sigma.r:", p.sigma.r) && readFloat(in, "sigma.g:", p.sigma.g) &&
          readFloat(in, "sigma.b:", p.sigma.b) && readFloat(in, "colorThreshold:", p.colorThreshold) &&
          readFloat(in, "intensityThreshold:", p.intensityThreshold) && readInt(in, "count:", p.count) &&
          readInt(in, "forget:", p.forget) && readInt(in, "update_frame_rate:", p.update_frame_rate)))
        return false;
    // Checked before the assignment, so a refused count leaves the old record in force.
    if (p.count < 1)
        return in.fail("count: must be at least 1");
    *this = p;
    return true;
}

bool MoGClassifyingParams::loadParams(LabelReader& in)
{
    MoGClassifyingParams p = *this;
    if (!(readInt(in, "T:", p.T) && readMode(in, "treeMode:", p.treeMode) && readMode(in, "waveMode:", p.waveMode) &&
          readMode(in, "gmmMode:", p.gmmMode) && readMode(in, "staticMode:", p.staticMode) &&
          readFloat(in, "proportion:", p.proportion) && readInt(in, "consecutiveFrames:", p.consecutiveFrames)))
        return false;
    // This value serves as a divisor, so zero must not get through.
    if (p.consecutiveFrames < 1)
        return in.fail("consecutiveFrames: must be at least 1");
    *this = p;
    return true;
}

bool ShadowParams::loadParams(LabelReader& in)
{
    // saturation_margin is not among the labels and survives through this copy. The values read
    // are not range-checked.
    ShadowParams p = *this;
    if (!(readInt(in, "adjacent_difference:", p.adjacent_difference) &&
          readInt(in, "max_shadow_diff:", p.max_shadow_diff) &&
          readInt(in, "max_highlight_diff:", p.max_highlight_diff) &&
          readInt(in, "too_dark_level:", p.too_dark_level) && readInt(in, "too_bright_level:", p.too_bright_level) &&
          readFloat(in, "aR:", p.aR) && readFloat(in, "aB:", p.aB) && readFloat(in, "sigma_scale:", p.sigma_scale)))
        return false;
    *this = p;
    return true;
}

bool MoGParams::loadParams(LabelReader& in)
{
    MoGParams p = *this;
    // The parts load into the copy: if the shadow part fails, the structure and classifying parts
    // already read are dropped with it.
    if (!(p.structure.loadParams(in) && p.classifying.loadParams(in) && p.shadow.loadParams(in)))
        return false;
    *this = p;
    return true;
}

void MoGComponent::save(std::ostream& out) const
{
    // Labels and order must match load(). Each field starts with a line break, so the text can
    // follow earlier output directly. The stream state is left for the caller to check.
    out << "\nlastAccessedTime: " << lastAccessedTime << "\ni: " << i << "\nnSamples: " << nSamples
        << "\nnConsecutiveAccessingTimes: " << nConsecutiveAccessingTimes << "\nstartingFrame: " << startingFrame;
    WritePixParam(out, mu, "mu: ");
    WritePixParam(out, sigma, "sigma: ");
    WritePixParam(out, qi, "qi: ");
    WritePixParam(out, ai, "ai: ");
}

bool MoGComponent::load(LabelReader& in)
{
    // Starts from a default component rather than a copy, as every field is read below.
    MoGComponent c;
    if (!(readInt(in, "lastAccessedTime:", c.lastAccessedTime) && readInt(in, "i:", c.i) &&
          readInt(in, "nSamples:", c.nSamples) &&
          readInt(in, "nConsecutiveAccessingTimes:", c.nConsecutiveAccessingTimes) &&
          readInt(in, "startingFrame:", c.startingFrame) && ReadPixParam(in, c.mu, "mu:") &&
          ReadPixParam(in, c.sigma, "sigma:") && ReadPixParam(in, c.qi, "qi:") && ReadPixParam(in, c.ai, "ai:")))
        return false;
    *this = c;
    return true;
}
