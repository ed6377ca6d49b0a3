#pragma once

// Maximum-weight perfect assignment on an n x n matrix (Kuhn-Munkres with
// vertex labels and slacks, O(n^3)): one augmenting path per pass, grown
// breadth first from the lowest free row; ties go to the lower index.
//
// The solver keeps no state of its own: it works on the caller's labels,
// matches, tree flags and slacks, so that a front end can keep its own
// containers (fixed arrays, vectors, vector<bool>) and show them between the
// steps. `State` holds references (or containers) named:
//   labelX, labelY      row and column labels (Value)
//   matchOfX, matchOfY  column of each row and row of each column, -1 free
//   inTreeX, inTreeY    rows and columns of the current alternating tree
//   slack, slackX       least slack of each column and the row giving it
//   previousX           row before each tree row, -2 at the root
//   matched             number of matched rows
//   cleared             how many entries of the tree arrays a pass resets
// `cost(x, y)` gives the weight of a cell.
//
// assign() runs the whole method on containers of its own, for a caller that
// needs the matching only.

#include <cstddef>
#include <limits>
#include <vector>

namespace kuhnMunkres {

// A State made of references to a front end's own containers.
template <typename Labels, typename Indices, typename Flags, typename Count>
struct StateOf
{
    Labels& labelX;
    Labels& labelY;
    Indices& matchOfX;
    Indices& matchOfY;
    Flags& inTreeX;
    Flags& inTreeY;
    Labels& slack;
    Indices& slackX;
    Indices& previousX;
    Count& matched;
    int cleared;
};

// Steps a front end may show; every one does nothing by default.
struct Quiet
{
    void passStarts() {}
    void noPathYet() {}
    void labelsUpdated(int /*root*/) {}
    void pathFound(int /*root*/, int /*x*/, int /*y*/) {}
    void augmented(int /*y*/) {}
};

// Each row's label is its best weight (at least 0); column labels are 0.
// The label arrays are expected at 0 already.
template <typename State, typename Cost>
void initLabels(State& s, int n, const Cost& cost)
{
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            if (cost(x, y) > s.labelX[x])
                s.labelX[x] = cost(x, y);
}

// Puts row x in the tree, reached from row `previous`, and lowers the slacks
// it offers.
template <typename State, typename Cost>
void addToTree(State& s, int n, const Cost& cost, int x, int previous)
{
    s.inTreeX[x] = true;
    s.previousX[x] = previous;
    for (int y = 0; y < n; ++y) {
        const auto v = s.labelX[x] + s.labelY[y] - cost(x, y);
        if (v < s.slack[y]) {
            s.slack[y] = v;
            s.slackX[y] = x;
        }
    }
}

// The least slack of the columns outside the tree, `start` when none is
// smaller.
template <typename State, typename Value>
Value leastSlack(const State& s, int n, Value start)
{
    Value delta = start;
    for (int y = 0; y < n; ++y)
        if (!s.inTreeY[y] && s.slack[y] < delta)
            delta = s.slack[y];
    return delta;
}

// Lowers the tree rows' labels by delta and raises the tree columns'; the
// other columns' slacks drop by delta.
template <typename State, typename Value>
void shiftLabels(State& s, int n, Value delta)
{
    for (int x = 0; x < n; ++x)
        if (s.inTreeX[x])
            s.labelX[x] -= delta;
    for (int y = 0; y < n; ++y) {
        if (s.inTreeY[y])
            s.labelY[y] += delta;
        else
            s.slack[y] -= delta;
    }
}

// Augments until every row is matched. `updateLabels()` is the front end's
// label step (leastSlack then shiftLabels, shown as it likes); `show` gets
// the steps.
template <typename State, typename Cost, typename UpdateLabels, typename Show = Quiet>
void augment(State& s, int n, const Cost& cost, UpdateLabels updateLabels, Show&& show = Quiet())
{
    std::vector<int> queue;
    queue.reserve(static_cast<std::size_t>(n));
    for (;;) {
        show.passStarts();
        if (!(s.matched < n))
            return;
        for (int i = 0; i < s.cleared; ++i) {
            s.inTreeX[i] = false;
            s.inTreeY[i] = false;
            s.previousX[i] = -1;
        }
        int root = 0;
        while (s.matchOfX[root] != -1)
            ++root;
        queue.assign(1, root);
        s.previousX[root] = -2;
        s.inTreeX[root] = true;
        for (int y = 0; y < n; ++y) {
            s.slack[y] = s.labelX[root] + s.labelY[y] - cost(root, y);
            s.slackX[y] = root;
        }

        int x = 0;
        int y = n;
        bool found = false;
        std::size_t read = 0;
        while (!found) {
            while (read < queue.size() && !found) {
                x = queue[read++];
                for (y = 0; y < n; ++y) {
                    if (!(cost(x, y) == s.labelX[x] + s.labelY[y]) || s.inTreeY[y])
                        continue;
                    if (s.matchOfY[y] == -1) {
                        found = true;
                        break;
                    }
                    s.inTreeY[y] = true;
                    queue.push_back(s.matchOfY[y]);
                    addToTree(s, n, cost, s.matchOfY[y], x);
                }
            }
            if (found)
                break;

            show.noPathYet();
            updateLabels();
            show.labelsUpdated(root);
            queue.clear();
            read = 0;
            for (y = 0; y < n; ++y) {
                if (s.inTreeY[y] || !(s.slack[y] == 0))
                    continue;
                if (s.matchOfY[y] == -1) {
                    x = s.slackX[y];
                    found = true;
                    break;
                }
                s.inTreeY[y] = true;
                if (!s.inTreeX[s.matchOfY[y]]) {
                    queue.push_back(s.matchOfY[y]);
                    addToTree(s, n, cost, s.matchOfY[y], s.slackX[y]);
                }
            }
        }

        show.pathFound(root, x, y);
        s.matched += 1;
        for (int cx = x, cy = y; cx != -2;) {
            const int old = s.matchOfX[cx];
            s.matchOfY[cy] = cx;
            s.matchOfX[cx] = cy;
            cy = old;
            cx = s.previousX[cx];
        }
        show.augmented(y);
    }
}

// The column matched to each row by a maximum-weight assignment of the
// square matrix `weights` (n rows of n finite weights; a weight of 0 is as
// good as no pair).
template <typename Value>
std::vector<int> assign(const std::vector<std::vector<Value>>& weights)
{
    const int n = static_cast<int>(weights.size());
    std::vector<Value> labelX(n, Value(0)), labelY(n, Value(0)), slack(n, Value(0));
    std::vector<int> matchOfX(n, -1), matchOfY(n, -1), slackX(n, 0), previousX(n, -1);
    std::vector<bool> inTreeX(n, false), inTreeY(n, false);
    int matched = 0;
    StateOf<std::vector<Value>, std::vector<int>, std::vector<bool>, int> s{
        labelX, labelY, matchOfX, matchOfY, inTreeX, inTreeY, slack, slackX, previousX, matched, n};
    const auto cost = [&weights](int x, int y) { return weights[x][y]; };
    initLabels(s, n, cost);
    augment(s, n, cost, [&] { shiftLabels(s, n, leastSlack(s, n, std::numeric_limits<Value>::max())); });
    return matchOfX;
}

} // namespace kuhnMunkres
