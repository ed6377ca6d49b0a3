/*
 * Minimises a cost over vectors of float parameters with a compass search, and holds the building
 * blocks of a Nelder-Mead simplex. A Sample carries its coordinates together with their cost. In
 * the compass search a selector tries steps along each axis and hands back an improved, already
 * evaluated sample, which becomes the new centre; when there is none, the step is halved. The
 * simplex parts rely on order: the vertices must be sorted by cost before the termination test,
 * which takes the first as best and the last as worst.
 */
#include "ComplexBetterSampleSelector.h"
#include "FastBetterSampleSelector.h"
#include "PatternSearch.h"
#include "Simplex.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>

namespace optimizationCommon {

void Sample::copy(const Sample& other)
{
    if (this == &other)
        return;
    value = other.value;
    params = other.params;
    intParams = other.intParams;
}

void Sample::multiply(float f)
{
    for (float& p : params)
        p *= f;
}

void Sample::add(const Sample& other)
{
    // A shorter sample takes over the other's coordinates instead of adding them, so an empty
    // sample can start a sum. The cost and the integer parameters stay as they were.
    if (params.size() < other.params.size()) {
        params = other.params;
        return;
    }
    for (std::size_t i = 0; i < other.params.size(); ++i)
        params[i] += other.params[i];
    // The shared coordinates have already been added when this throws.
    if (params.size() > other.params.size())
        throw std::out_of_range("Sample::add: the other sample has fewer coordinates");
}

void Sample::print() const
{
    std::cout << "\n value:" << value << "\n params: ";
    for (float p : params)
        std::cout << ' ' << p;
}

} // namespace optimizationCommon

namespace patternSearch {

using optimizationCommon::Sample;

BetterSampleSelector::BetterSampleSelector(int d) : dimension(d), nMoves(2 * d) {}

void BetterSampleSelector::updateSample(int i, float step, Sample& s) const
{
    // The first `dimension` moves step up, the rest step down: with 3 dimensions, move 4 lowers
    // coordinate 1. A sample with too few coordinates makes at() throw.
    if (i < dimension)
        s.params.at(std::size_t(i)) += step;
    else
        s.params.at(std::size_t(i - dimension)) -= step;
}

bool FastBetterSampleSelector::getBetterSample(const GenericEvaluator& evaluator, const Sample& current, float step,
                                               Sample& out) const
{
    // Takes the first move that improves, which saves evaluations. Each trial starts again from
    // current, so only one coordinate differs. After a false result, out holds the last trial and
    // not current.
    for (int i = 0; i < nMoves; ++i) {
        out.copy(current);
        updateSample(i, step, out);
        out.value = evaluator.evaluate(out);
        if (out.value < current.value)
            return true;
    }
    return false;
}

bool ComplexBetterSampleSelector::getBetterSample(const GenericEvaluator& evaluator, const Sample& current,
                                                  float step, Sample& out) const
{
    // Tries all moves and keeps the best one. out.value serves as the bar to beat, and on a tie
    // the earlier move wins. Without an improvement only out's cost has been written.
    out.value = current.value;
    bool better = false;
    Sample trial;
    for (int i = 0; i < nMoves; ++i) {
        trial.copy(current);
        updateSample(i, step, trial);
        trial.value = evaluator.evaluate(trial);
        if (trial.value < out.value) {
            out.copy(trial);
            better = true;
        }
    }
    return better;
}

PatternSearch::PatternSearch(const Sample& start, int maxIter, float initialStep, float minimumStep,
                             const BetterSampleSelector* sel)
    : maxIterations(maxIter), dimension(int(start.params.size())), nMoves(2 * int(start.params.size())),
      step(initialStep), minStep(minimumStep), selector(sel)
{
    sample.copy(start);
}

bool PatternSearch::isTerminate() const { return minStep >= step || iteration > maxIterations; }

void PatternSearch::execute(const GenericEvaluator& evaluator, Sample& result)
{
    // Only the counter is reset. A second call goes on from the sample and step the first one left
    // behind.
    iteration = 0;
    Sample trial;
    ++iteration;
    while (!isTerminate()) {
        if (selector->getBetterSample(evaluator, sample, step, trial)) {
            sample.copy(trial);
        } else {
            step *= 0.5f;
        }
        ++iteration;
    }
    result.copy(sample);
}

} // namespace patternSearch

namespace NelderMead {

using optimizationCommon::Sample;

Simplex::Simplex(float paramTol, float valueTol, int maxIter)
    : valueTolerance(valueTol), paramTolerance(paramTol), maxIterations(maxIter)
{
}

bool compareSamples(const Sample& a, const Sample& b) { return a.value < b.value; }

void Simplex::preprocess() { std::sort(vertices.begin(), vertices.end(), compareSamples); }

bool Simplex::isTerminate() const
{
    // The iteration limit comes first and needs no vertices; past it, at() throws on an empty
    // simplex. A small cost spread is enough to stop. Otherwise the best and worst vertex must
    // agree within paramTolerance in each coordinate.
    if (iteration > maxIterations)
        return true;
    const Sample& first = vertices.at(0);
    const Sample& last = vertices.at(vertices.size() - 1);
    if (last.value - first.value < valueTolerance)
        return true;
    if (first.params.empty())
        return true;
    for (std::size_t i = 0; i < first.params.size(); ++i)
        if (std::fabs(first.params[i] - last.params.at(i)) > paramTolerance)
            return false;
    return true;
}

void computeCentroid(const std::vector<Sample>& samples, Sample& out)
{
    // The first sample seeds the sum and also supplies the cost and integer parameters, so the
    // centroid's cost is not its own. An empty vector makes at() throw.
    out.copy(samples.at(0));
    for (std::size_t i = 1; i < samples.size(); ++i)
        out.add(samples[i]);
    out.multiply(1.0f / float(samples.size()));
}

void getNewPoint(const Sample& p, const Sample& c, float coefficient, Sample& out)
{
    // The point lies on the line from p through c: for p = 2 and c = 5, coefficient 1 gives 8 and
    // -0.5 gives 3.5. Its cost is copied from c and must be evaluated anew. Building it in r lets
    // out be p or c itself.
    Sample r;
    r.value = c.value;
    r.intParams = c.intParams;
    r.params.resize(c.params.size());
    for (std::size_t i = 0; i < c.params.size(); ++i)
        r.params[i] = c.params[i] + coefficient * (c.params[i] - p.params.at(i));
    out = std::move(r);
}

} // namespace NelderMead
