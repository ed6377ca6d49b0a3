#pragma once

#include "assignment/BipartiteGraph.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Trace level of the assignment: 0 prints only warnings and errors, 1 adds
// the steps of the method, 2 also the labels and sets after each step.
extern int _Verbose;

// Maximum-weight assignment by the Hungarian method (Kuhn-Munkres) with
// vertex labels, as the assignment demonstration (vyr-assignment-demo) shows
// it step by step (the tracker's own assignment is KuhnMunkres.h's): an
// equality graph rebuilt after every step, an alternating tree grown from
// one free agent at a time and augmenting paths found by breadth-first
// search. Cells within 1e-7 of their labels count as tight.
// Ties are settled by the order of the search: the lowest free agent is the
// root, the tree grows along the first tight cell (lowest agent of the tree,
// then lowest task) to a task outside it, and a free task reached is joined
// to the root by the shortest alternating path, lower tasks first. This is
// not the lexicographically first optimum: rows 1 0 1 / 1 1 0 give agent 0
// task 2 and agent 1 task 0.
//
// Works on its own copy of the graph; after HungarianAlgo() the matching is
// in the `matched` flags of `graph.matrix` and in M. The solver never ends
// the program: on an inconsistency it stops, keeps the matching found so far
// and reports the reason through error().
class Hungarian
{
public:
    using Index = std::uint64_t;
    using Pair = std::pair<Index, Index>;

    explicit Hungarian(const BipartiteGraph& g);

    // Runs the method; false (with error() set) when it had to stop early or
    // could not match every agent.
    bool HungarianAlgo();
    const std::string& error() const { return m_error; }

    Index PickFreeAgent() const; // numAgents when every agent is matched
    void InitNewRoot(Index root);
    bool RefreshBG();
    static bool NeedReLabel(std::vector<Index>& T, std::vector<Index>& N);
    double UpdateLabels();
    // False when N holds no task outside T.
    static bool PickAvailableTask(const std::vector<Index>& T, const std::vector<Index>& N, Index& task);
    bool ExtendTree(Index task);
    std::vector<Pair> BFSAugmentingPath(Index root, Index target);
    void AugmentPath(const std::vector<Pair>& path);
    static std::vector<Index> FindNeighbors(const std::vector<Pair>& EG, const std::vector<Index>& S);
    double OptimalValue() const;

    // Printing helpers of the traces, on standard output: indices followed by
    // a blank; pairs as "(agent,task) "; the sets whose flag is set, each
    // after a "Set S:" ... "Set M:" line; labels; weights, or the matched
    // flags, one matrix row per line (not shown beyond 30 columns).
    static void DisplayData(const std::vector<Index>& indices);
    static void DisplayData(const std::vector<Pair>& pairs);
    void DisplayData(bool s, bool t, bool n, bool eg, bool m) const;
    static void DisplayLabels(const std::vector<Vertex>& vertices);
    static void DisplayMatrix(const BipartiteGraph::Matrix& matrix);
    static void DisplayConfig(const BipartiteGraph& graph);

    BipartiteGraph graph;
    std::vector<Index> S;
    std::vector<Index> T;
    std::vector<Index> N;
    std::vector<Pair> EG;
    std::vector<Pair> M;

private:
    bool fail(const std::string& message);

    std::string m_error;
};
