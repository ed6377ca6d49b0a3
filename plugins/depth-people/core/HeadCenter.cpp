/*
 * Prints head candidates, and reads and evaluates Gaussian models of head features. The loaders
 * are nested: a file holds two labelled blocks and a block holds four labelled Gaussians. Each
 * loader fills local copies and assigns them after its last read has succeeded, so a failure
 * halfway leaves the caller's models as they were.
 */
#include "HeadCenter.h"
#include "HeadFeatureModels.h"

void printHeadCenters(const std::list<HeadCenter>& centres, std::ostream& out)
{
    for (const HeadCenter& h : centres)
        out << "\n headCenter pos, coverCount, score: " << h.pos.x << ' ' << h.pos.y << ' ' << h.coverCount << ' '
            << h.score;
    out << '\n';
}

bool HeadFeatureModels::load(LabelReader& in) { return loadSingleHeadModel(in, *this); }

float HeadFeatureModels::computeLogLikelihood(int nOuter, int nInner, float dist, float colorDist) const
{
    // Adding the logarithms multiplies the four likelihoods, which treats the features as
    // independent of one another.
    return nOuterCoverage.computeLogLikelihood(float(nOuter)) + nInnerCoverage.computeLogLikelihood(float(nInner)) +
           distance.computeLogLikelihood(dist) + colorDistance.computeLogLikelihood(colorDist);
}

bool loadSingleHeadModel(LabelReader& in, HeadFeatureModels& model)
{
    HeadFeatureModels m;
    if (!(in.label("nOuterCoverage") && m.nOuterCoverage.load(in) && in.label("nInnerCoverage") &&
          m.nInnerCoverage.load(in) && in.label("distance") && m.distance.load(in) && in.label("colorDistance") &&
          m.colorDistance.load(in)))
        return false;
    model = m;
    return true;
}

bool loadHeadFeatureModels(const std::string& path, HeadFeatureModels& good, HeadFeatureModels& noise,
                           std::string& error)
{
    LabelReader in(path);
    HeadFeatureModels g, n;
    // The && chain fixes the reading order and stops at the first failed step.
    if (!(in.label("GoodModel") && loadSingleHeadModel(in, g) && in.label("NoiseModel") &&
          loadSingleHeadModel(in, n))) {
        error = in.error();
        return false;
    }
    good = g;
    noise = n;
    return true;
}
