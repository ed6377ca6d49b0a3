/*
 * Matches rows to columns of a square score matrix through the shared kuhnMunkres templates. The
 * entry method copies the input into a clean matrix, resets the matching, sets the labels,
 * augments, and then collects the pairs. The other methods are thin steps over the members, all
 * relying on matrixSize and on working arrays sized beforehand.
 */
#include "HungarianAlgorithm.h"

#include "KuhnMunkres.h"

#include <algorithm>
#include <cmath>

int HungarianAlgorithm::hungarian(const CostMatrix& input)
{
    // A short row or a value that is not finite would stall the label
    // steps: such cells score nothing.
    const int n = static_cast<int>(input.size());
    CostMatrix cost(n, std::vector<double>(n, 0.0));
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n && y < static_cast<int>(input[x].size()); ++y)
            if (std::isfinite(input[x][y]))
                cost[x][y] = input[x][y];

    // Set before the label and augment steps, which size their arrays from it. In the match
    // arrays, -1 means unmatched.
    matrixSize = n;
    matchCount = 0.0;
    matchOfX.assign(n, -1);
    matchOfY.assign(n, -1);
    init_labels(cost);
    augment(cost);

    double sum = 0.0;
    for (int x = 0; x < n; ++x) {
        const int y = matchOfX[x];
        // A pair whose score is zero or negative, such as one on a filled-in cell, is not
        // reported.
        if (y < 0 || !(cost[x][y] > 0.0))
            continue;
        sum += cost[x][y];
        assignment.emplace_back(x, y);
    }
    // The fraction is dropped from the total, not from each score: 2.7 and 1.6 give 4.
    return static_cast<int>(sum);
}

namespace {

using State = kuhnMunkres::StateOf<std::vector<double>, std::vector<int>, std::vector<bool>, double>;

State stateOf(HungarianAlgorithm& h)
{
    // Initialised by position, so the order here must follow the fields of StateOf.
    return State{h.labelX, h.labelY, h.matchOfX, h.matchOfY, h.inTreeX, h.inTreeY,
                 h.slack,  h.slackX, h.previousX, h.matchCount, h.matrixSize};
}

auto cellsOf(const HungarianAlgorithm::CostMatrix& cost)
{
    // Holds the matrix by reference, so the matrix must outlive the returned function.
    return [&cost](int x, int y) { return cost[x][y]; };
}

} // namespace

void HungarianAlgorithm::init_labels(const CostMatrix& cost)
{
    labelX.assign(matrixSize, 0.0);
    labelY.assign(matrixSize, 0.0);
    State s = stateOf(*this);
    kuhnMunkres::initLabels(s, matrixSize, cellsOf(cost));
}

void HungarianAlgorithm::add_to_tree(int x, int previous, const CostMatrix& cost)
{
    State s = stateOf(*this);
    kuhnMunkres::addToTree(s, matrixSize, cellsOf(cost), x, previous);
}

void HungarianAlgorithm::update_labels()
{
    State s = stateOf(*this);
    kuhnMunkres::shiftLabels(s, matrixSize, kuhnMunkres::leastSlack(s, matrixSize, startingLabelStep));
}

void HungarianAlgorithm::augment(const CostMatrix& cost)
{
    const int n = matrixSize;
    slack.assign(n, 0.0);
    slackX.assign(n, 0);
    inTreeX.assign(n, false);
    inTreeY.assign(n, false);
    previousX.assign(n, -1);
    State s = stateOf(*this);
    // The label shift is passed in as a callback, so the template's label steps go through
    // update_labels() and its startingLabelStep.
    kuhnMunkres::augment(s, n, cellsOf(cost), [this] { update_labels(); });
}
