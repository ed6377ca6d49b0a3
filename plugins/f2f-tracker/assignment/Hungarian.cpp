#include "assignment/Hungarian.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iostream>

namespace {
constexpr double kTight = 1e-7;
}

Hungarian::Hungarian(const BipartiteGraph& g) : graph(g)
{
    S.reserve(graph.numAgents);
    T.reserve(graph.numTasks);
    N.reserve(graph.numTasks);
}

bool Hungarian::fail(const std::string& message)
{
    std::cerr << message << std::endl;
    if (m_error.empty())
        m_error = message;
    return false;
}

Hungarian::Index Hungarian::PickFreeAgent() const
{
    for (Index a = 0; a < graph.numAgents; ++a)
        if (!graph.agents[a].matched)
            return a;
    return graph.numAgents;
}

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

bool Hungarian::RefreshBG()
{
    bool sizeError = false;
    if (!graph.CheckFeasibility(&sizeError)) {
        if (sizeError)
            return fail("Error: Size discrepency found during feasibility checking. Stopped.");
        std::cout << "Warning: Bipartite Graph is not feasible!" << std::endl;
    }
    EG.clear();
    for (std::vector<Edge>& row : graph.matrix)
        for (Edge& cell : row) {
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

bool Hungarian::NeedReLabel(std::vector<Index>& T, std::vector<Index>& N)
{
    if (T.size() != N.size())
        return false;
    std::sort(T.begin(), T.end());
    std::sort(N.begin(), N.end());
    return T == N;
}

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
            if (value < delta && std::fabs(value - delta) > kTight)
                delta = value;
        }
    }
    graph.minDelta = delta;
    for (Vertex& v : graph.agents)
        if (v.inTree)
            v.label -= delta;
    for (Vertex& v : graph.tasks)
        if (v.inTree)
            v.label += delta;
    return delta;
}

bool Hungarian::PickAvailableTask(const std::vector<Index>& T, const std::vector<Index>& N, Index& task)
{
    for (Index n : N)
        if (std::find(T.begin(), T.end(), n) == T.end()) {
            task = n;
            return true;
        }
    return false;
}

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

std::vector<Hungarian::Pair> Hungarian::BFSAugmentingPath(Index root, Index target)
{
    for (Vertex& v : graph.tasks)
        v.path.clear();
    for (Vertex& v : graph.agents)
        v.path.clear();
    std::deque<Vertex> queue{graph.agents[root]};
    while (!queue.empty()) {
        const Vertex v = queue.front();
        queue.pop_front();
        if (v.type == "TASK") {
            for (Index a = 0; a < graph.numAgents; ++a)
                if (graph.matrix[a][v.VID].matched && graph.agents[a].path.empty()) {
                    graph.agents[a].path = v.path;
                    graph.agents[a].path.emplace_back(a, v.VID);
                    queue.push_back(graph.agents[a]);
                    break;
                }
        } else {
            for (Index t = 0; t < graph.numTasks; ++t) {
                const Edge& cell = graph.matrix[v.VID][t];
                if (cell.matched || !cell.inEqualityGraph || !graph.tasks[t].path.empty())
                    continue;
                graph.tasks[t].path = v.path;
                graph.tasks[t].path.emplace_back(v.VID, t);
                if (t == target)
                    return graph.tasks[t].path;
                queue.push_back(graph.tasks[t]);
            }
        }
    }
    return {};
}

void Hungarian::AugmentPath(const std::vector<Pair>& path)
{
    for (const Pair& p : path)
        graph.matrix[p.first][p.second].matched = !graph.matrix[p.first][p.second].matched;
}

std::vector<Hungarian::Index> Hungarian::FindNeighbors(const std::vector<Pair>& EG, const std::vector<Index>& S)
{
    std::vector<Index> neighbours;
    for (const Pair& p : EG)
        if (std::find(S.begin(), S.end(), p.first) != S.end() &&
            std::find(neighbours.begin(), neighbours.end(), p.second) == neighbours.end())
            neighbours.push_back(p.second);
    return neighbours;
}

double Hungarian::OptimalValue() const
{
    double sum = 0.0;
    for (const Pair& p : M)
        sum += graph.matrix[p.first][p.second].weight;
    return sum;
}

bool Hungarian::HungarianAlgo()
{
    m_error.clear();
    if (graph.numAgents == 0 || graph.numTasks == 0)
        return true;
    const long long n = static_cast<long long>(graph.numTasks);
    const long long phases = 2 * n, steps = n * n * n;
    if (!RefreshBG())
        return false;
    for (long long phase = 0; phase < phases && graph.matchedCount != graph.numAgents; ++phase) {
        const Index root = PickFreeAgent();
        if (root >= graph.numAgents)
            return fail("Error: No free agent vertex available. Stopped.");
        InitNewRoot(root);
        bool augmented = false;
        for (long long step = 0; step < steps && !augmented; ++step) {
            if (!RefreshBG())
                return false;
            if (NeedReLabel(T, N))
                UpdateLabels();
            if (!RefreshBG())
                return false;
            if (NeedReLabel(T, N))
                continue;
            Index task = 0;
            if (!PickAvailableTask(T, N, task))
                return fail("Error: No free vertex can be picked! Stopped.");
            if (!graph.tasks[task].matched) {
                AugmentPath(BFSAugmentingPath(root, task));
                if (!RefreshBG())
                    return false;
                augmented = true;
            } else if (!ExtendTree(task)) {
                return false;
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
