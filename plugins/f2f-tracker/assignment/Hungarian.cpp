/*
 * Grows a matching one agent at a time, with the matched flags of the matrix cells as the record
 * from which the other matching data is rebuilt. HungarianAlgo roots a tree at a free agent and
 * then repeats: refresh, relabel if the tree is stuck, and either extend the tree or flip an
 * augmenting path. S and T list the agents and tasks of the tree, and the inTree flags mirror
 * them. EG, M and N are derived data that go stale when labels, tree or matched flags change, so
 * RefreshBG must run before the next decision reads them.
 */
#include "assignment/Hungarian.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

int _Verbose = 0;

namespace {
// Labels are sums and differences of doubles, so tightness is tested with this margin instead of
// for equality.
constexpr double kTight = 1e-7;
// Matrices wider than this are not printed.
constexpr std::size_t kWidestShown = 30;
}

// Only capacity is set aside here; the sets stay empty until InitNewRoot and RefreshBG fill them.
Hungarian::Hungarian(const BipartiteGraph& g) : graph(g)
{
    S.reserve(graph.numAgents);
    T.reserve(graph.numTasks);
    N.reserve(graph.numTasks);
}

// Keeps the first message, which is the one closest to the cause, and prints each one. The
// constant false lets callers write "return fail(...)".
bool Hungarian::fail(const std::string& message)
{
    std::cerr << message << std::endl;
    if (m_error.empty())
        m_error = message;
    return false;
}

// Reads the vertex flags, which are correct only after a RefreshBG that followed the last change
// of the matching.
Hungarian::Index Hungarian::PickFreeAgent() const
{
    for (Index a = 0; a < graph.numAgents; ++a)
        if (!graph.agents[a].matched)
            return a;
    return graph.numAgents;
}

// Starts a tree holding just the root. N still belongs to the previous tree until the next
// RefreshBG. The inTree flags must change together with S and T, because UpdateLabels reads the
// flags while FindNeighbors reads S.
void Hungarian::InitNewRoot(Index root)
{
    S.assign(1, root);
    T.clear();
    for (Vertex& v : graph.agents)
        v.inTree = false;
    for (Vertex& v : graph.tasks)
        v.inTree = false;
    graph.agents[root].inTree = true;
}

// Rebuilds EG, the vertex flags, M, matchedCount and N from the labels, the matched cells and S.
// Labels that are not feasible only cause a warning; a size mismatch stops the run before any cell
// is indexed by the loops below.
bool Hungarian::RefreshBG()
{
    bool sizeError = false;
    if (!graph.CheckFeasibility(&sizeError)) {
        if (sizeError)
            return fail("Error: Size discrepency found during feasibility checking. Stopped.");
        std::cout << "Warning: Bipartite Graph is not feasible!" << std::endl;
    }
    EG.clear();
    // Row by row order leaves EG sorted by agent, then task. FindNeighbors and PickAvailableTask
    // keep that order, so it decides how ties are settled.
    for (std::vector<Edge>& row : graph.matrix)
        for (Edge& cell : row) {
            // Zero means tight, negative means the labels exceed the weight: weight 3 with labels
            // 5 and 0 gives -2, so the cell stays out of EG.
            const double slack = cell.weight - (graph.agents[cell.agent].label + graph.tasks[cell.task].label);
            cell.inEqualityGraph = std::fabs(slack) <= kTight;
            if (cell.inEqualityGraph)
                EG.emplace_back(cell.agent, cell.task);
        }
    M.clear();
    for (Vertex& v : graph.agents)
        v.matched = false;
    for (Vertex& v : graph.tasks)
        v.matched = false;
    for (const std::vector<Edge>& row : graph.matrix)
        for (const Edge& cell : row)
            if (cell.matched) {
                graph.agents[cell.agent].matched = true;
                graph.tasks[cell.task].matched = true;
                M.emplace_back(cell.agent, cell.task);
            }
    graph.matchedCount = M.size();
    N = FindNeighbors(EG, S);
    return true;
}

// Tells whether the tree is stuck: each task reachable over a tight cell is already in T. Two
// empty sets also count as equal.
bool Hungarian::NeedReLabel(std::vector<Index>& T, std::vector<Index>& N)
{
    // Different sizes return before the sort, so N keeps the order of EG for PickAvailableTask in
    // the case where a task can be picked.
    if (T.size() != N.size())
        return false;
    std::sort(T.begin(), T.end());
    std::sort(N.begin(), N.end());
    return T == N;
}

// Finds the smallest amount by which a pair of a tree agent and a task outside the tree misses
// being tight, then shifts the labels by it. Example: agent label 5, weights 5 and 3, task 0 in
// the tree, both task labels 0. The delta is 5 + 0 - 3 = 2; the agent drops to 3 and task 0 rises
// to 2, so both cells are tight (3 + 2 = 5 and 3 + 0 = 3).
double Hungarian::UpdateLabels()
{
    double delta = 1e9;
    for (Index a = 0; a < graph.numAgents; ++a) {
        if (!graph.agents[a].inTree)
            continue;
        for (Index t = 0; t < graph.numTasks; ++t) {
            if (graph.tasks[t].inTree)
                continue;
            const double value = graph.agents[a].label + graph.tasks[t].label - graph.matrix[a][t].weight;
            // A value within the margin of the current minimum does not replace it, so rounding
            // noise causes no extra trace lines.
            if (value < delta && std::fabs(value - delta) > kTight) {
                delta = value;
                if (_Verbose >= 1)
                    std::cout << "(" << a << "," << t << ")->min_data: " << value << std::endl;
            }
        }
    }
    graph.minDelta = delta;
    // Equal and opposite shifts leave the label sums inside the tree unchanged, so its tight cells
    // stay tight. Using the minimum as delta keeps pairs that leave the tree from falling below
    // their weight.
    for (Vertex& v : graph.agents)
        if (v.inTree)
            v.label -= delta;
    for (Vertex& v : graph.tasks)
        if (v.inTree)
            v.label += delta;
    return delta;
}

// Takes the first candidate in the order of N; task is left untouched when the result is false.
bool Hungarian::PickAvailableTask(const std::vector<Index>& T, const std::vector<Index>& N, Index& task)
{
    for (Index n : N)
        if (std::find(T.begin(), T.end(), n) == T.end()) {
            task = n;
            return true;
        }
    return false;
}

// Adds a matched task and the agent that holds it to the tree. A free task changes nothing and
// still gives true, since it ends the tree instead of extending it.
bool Hungarian::ExtendTree(Index task)
{
    if (!graph.tasks[task].matched)
        return true;
    for (Index a = 0; a < graph.numAgents; ++a)
        if (graph.matrix[a][task].matched) {
            S.push_back(a);
            graph.agents[a].inTree = true;
            T.push_back(task);
            graph.tasks[task].inTree = true;
            return true;
        }
    return fail("Error: Matched task vertex could not find its matching agent. Stopped.");
}

// Searches from the root over tight unmatched cells to tasks and over matched cells back to
// agents. Each vertex carries the cells walked to reach it, and a path that is not empty also
// marks the vertex as visited, so old paths must be cleared first.
std::vector<Hungarian::Pair> Hungarian::BFSAugmentingPath(Index root, Index target)
{
    for (Vertex& v : graph.tasks)
        v.path.clear();
    for (Vertex& v : graph.agents)
        v.path.clear();
    // The queue holds copies of vertices, so a path has to be stored in the graph before its
    // vertex is pushed. The root starts with an empty path but is not entered again, as it has no
    // matched cell.
    std::deque<Vertex> queue{graph.agents[root]};
    while (!queue.empty()) {
        const Vertex v = queue.front();
        queue.pop_front();
        if (_Verbose >= 1)
            std::cout << "I am " << v.type << " VID: " << v.VID << std::endl;
        if (v.type == "TASK") {
            bool found = false;
            for (Index a = 0; a < graph.numAgents && !found; ++a)
                if (graph.matrix[a][v.VID].matched && graph.agents[a].path.empty()) {
                    graph.agents[a].path = v.path;
                    graph.agents[a].path.emplace_back(a, v.VID);
                    queue.push_back(graph.agents[a]);
                    found = true;
                    if (_Verbose >= 1)
                        std::cout << "--Found matched AGENT VID: " << a << std::endl;
                }
            if (!found && _Verbose >= 1)
                std::cout << "Warning: I found no matched edge during back-tracking from task vertex: " << v.VID
                          << std::endl
                          << "         It's possible there exists new other satisfied task vertices. Continue."
                          << std::endl;
        } else {
            for (Index t = 0; t < graph.numTasks; ++t) {
                const Edge& cell = graph.matrix[v.VID][t];
                if (cell.matched || !cell.inEqualityGraph || !graph.tasks[t].path.empty())
                    continue;
                graph.tasks[t].path = v.path;
                graph.tasks[t].path.emplace_back(v.VID, t);
                if (t == target) {
                    if (_Verbose >= 1) {
                        std::cout << "--Found target TASK VID: " << t << ", augmenting path found!" << std::endl;
                        std::cout << "Display augmenting path: ";
                        DisplayData(graph.tasks[t].path);
                    }
                    return graph.tasks[t].path;
                }
                if (_Verbose >= 1)
                    std::cout << "--Found matched TASK VID: " << t << std::endl;
                queue.push_back(graph.tasks[t]);
            }
        }
    }
    // With no path found, AugmentPath gets an empty list and flips nothing.
    return {};
}

// The path begins and ends with an unmatched cell, so flipping it gains one match. With (0,1),
// (2,1), (2,0), where only (2,1) was matched, agent 0 gets task 1 and agent 2 moves to task 0.
// Vertex flags and M follow at the next RefreshBG.
void Hungarian::AugmentPath(const std::vector<Pair>& path)
{
    for (const Pair& p : path)
        graph.matrix[p.first][p.second].matched = !graph.matrix[p.first][p.second].matched;
}

// Lists each task once, in the order of its first appearance in EG.
std::vector<Hungarian::Index> Hungarian::FindNeighbors(const std::vector<Pair>& EG, const std::vector<Index>& S)
{
    std::vector<Index> neighbours;
    for (const Pair& p : EG)
        if (std::find(S.begin(), S.end(), p.first) != S.end() &&
            std::find(neighbours.begin(), neighbours.end(), p.second) == neighbours.end())
            neighbours.push_back(p.second);
    return neighbours;
}

// Sums over M, so it reflects the last RefreshBG; a partial matching gives a partial sum.
double Hungarian::OptimalValue() const
{
    double sum = 0.0;
    for (const Pair& p : M)
        sum += graph.matrix[p.first][p.second].weight;
    return sum;
}

void Hungarian::DisplayData(const std::vector<Index>& indices)
{
    for (Index i : indices)
        std::cout << i << " ";
    std::cout << std::endl;
}

void Hungarian::DisplayData(const std::vector<Pair>& pairs)
{
    for (const Pair& p : pairs)
        std::cout << "(" << p.first << "," << p.second << ") ";
    std::cout << std::endl;
}

void Hungarian::DisplayData(bool s, bool t, bool n, bool eg, bool m) const
{
    // The generic parameter lets one lambda serve both index and pair lists, with the overload of
    // DisplayData chosen by type.
    const auto display = [](bool shown, const char* name, const auto& set) {
        if (!shown)
            return;
        std::cout << "Set " << name << ":" << std::endl;
        DisplayData(set);
    };
    display(s, "S", S);
    display(t, "T", T);
    display(n, "N", N);
    display(eg, "EG", EG);
    display(m, "M", M);
}

void Hungarian::DisplayLabels(const std::vector<Vertex>& vertices)
{
    BipartiteGraph::DisplayLabels(vertices);
}

namespace {

// One line per row of the matrix, each cell as "  " + text + tab.
template <typename CellText>
void displayCells(const BipartiteGraph::Matrix& matrix, CellText cellText)
{
    // The first row sets the width; the extra bound in the loop keeps a shorter row from being
    // read past its end.
    const std::size_t columns = matrix.empty() ? 0 : matrix.front().size();
    if (columns > kWidestShown) {
        std::cout << "Matrix is big, no displaying. " << std::endl;
        return;
    }
    for (const std::vector<Edge>& row : matrix) {
        for (std::size_t c = 0; c < columns && c < row.size(); ++c) {
            std::cout << "  ";
            cellText(row[c]);
            std::cout << "\t";
        }
        std::cout << std::endl;
    }
}

} // namespace

void Hungarian::DisplayMatrix(const BipartiteGraph::Matrix& matrix)
{
    displayCells(matrix, [](const Edge& cell) { std::cout << cell.weight; });
}

void Hungarian::DisplayConfig(const BipartiteGraph& graph)
{
    displayCells(graph.matrix, [](const Edge& cell) { std::cout << (cell.matched ? 1 : 0); });
}

bool Hungarian::HungarianAlgo()
{
    m_error.clear();
    if (graph.numAgents == 0 || graph.numTasks == 0)
        return true;
    const long long n = static_cast<long long>(graph.numTasks);
    // Upper limits that end the loops even if the method makes no progress: 3 tasks allow 6 phases
    // of up to 27 steps each.
    const long long phases = 2 * n, steps = n * n * n;
    if (_Verbose >= 1) {
        std::cout << "The initial labels for vertices:" << std::endl;
        graph.DisplayLabels();
    }
    // Needed before the first phase, because the loop condition and PickFreeAgent depend on
    // matchedCount and the vertex flags. Cells already matched in the given graph are kept.
    if (!RefreshBG())
        return false;
    for (long long phase = 0; phase < phases && graph.matchedCount != graph.numAgents; ++phase) {
        const Index root = PickFreeAgent();
        if (root >= graph.numAgents)
            return fail("Error: No free agent vertex available. Stopped.");
        if (_Verbose >= 1)
            std::cout << std::endl << "Pick an unmatched agent: " << root << std::endl;
        InitNewRoot(root);
        bool augmented = false;
        for (long long step = 0; step < steps && !augmented; ++step) {
            // Brings N in line with the tree that InitNewRoot or the last ExtendTree left behind.
            if (!RefreshBG())
                return false;
            if (NeedReLabel(T, N)) {
                if (_Verbose >= 1)
                    std::cout << "Need relabel. Searching for min_delta..." << std::endl;
                UpdateLabels();
                if (_Verbose >= 2) {
                    std::cout << "After updating labels: " << std::endl;
                    graph.DisplayLabels();
                }
            }
            // New labels change which cells are tight, so N has to be rebuilt before it is
            // compared with T again.
            if (!RefreshBG())
                return false;
            if (_Verbose >= 2)
                DisplayData(true, true, true, true, true);
            // Still no task outside the tree is reachable, so the next step shifts the labels once
            // more.
            if (NeedReLabel(T, N))
                continue;
            Index task = 0;
            if (!PickAvailableTask(T, N, task))
                return fail("Error: No free vertex can be picked! Stopped.");
            if (_Verbose >= 1) {
                std::cout << "No need relabel, pick available task(s) " << task << " and put in queue." << std::endl
                          << "Got task VID " << task << std::endl;
                if (graph.tasks[task].matched)
                    std::cout << "Task VID " << task << " has been matched, and I gonna extend alternating tree."
                              << std::endl;
                else
                    std::cout << "Task VID " << task << " has NOT been matched, then " << root << "-->" << task
                              << " is an augmenting path, searching..." << std::endl;
            }
            if (!graph.tasks[task].matched) {
                AugmentPath(BFSAugmentingPath(root, task));
                // Updates matchedCount, which decides whether another phase starts.
                if (!RefreshBG())
                    return false;
                if (_Verbose >= 2) {
                    std::cout << "After augmenting path: " << std::endl;
                    DisplayData(true, true, true, true, true);
                }
                augmented = true;
            } else {
                if (!ExtendTree(task))
                    return false;
                if (_Verbose >= 1)
                    std::cout << "Extending alternating tree..." << std::endl;
                if (_Verbose >= 2) {
                    std::cout << "After extending tree: " << std::endl;
                    DisplayData(true, true, true, true, true);
                }
            }
        }
        if (!augmented)
            std::cerr << "I suspect the correctness of Hungarian inner loop. Given up." << std::endl;
    }
    if (graph.matchedCount != graph.numAgents) {
        std::cout << "I suspect the correctness of Hungarian external loop. Given up." << std::endl;
        if (m_error.empty())
            m_error = "I suspect the correctness of Hungarian external loop. Given up.";
        return false;
    }
    return true;
}
