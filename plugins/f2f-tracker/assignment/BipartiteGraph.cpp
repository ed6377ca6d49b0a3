/*
 * Builds a weighted graph of agents and tasks from a matrix and checks its vertex labels. Labels
 * are feasible when, for each edge, the agent's and the task's label add up to at least the
 * weight. ConstructBG sets labels that meet this from the start, and CheckFeasibility tests
 * whether they still do after a change.
 */
#include "assignment/BipartiteGraph.h"

#include <cmath>
#include <iostream>

void BipartiteGraph::ConstructBG(const Matrix& weights)
{
    numAgents = weights.size();
    numTasks = weights.empty() ? 0 : weights[0].size();
    // The first row sets the width: the loop below cuts longer rows and fills shorter ones with
    // default cells.
    matrix = weights;
    agents.resize(numAgents);
    tasks.resize(numTasks);
    matrix.resize(numAgents);
    for (std::uint64_t a = 0; a < numAgents; ++a) {
        matrix[a].resize(numTasks);
        for (std::uint64_t t = 0; t < numTasks; ++t) {
            Edge& cell = matrix[a][t];
            cell.agent = a;
            cell.task = t;
            // Comparisons with NaN are false, so it would upset the search for the largest weight
            // and slip through the feasibility check.
            if (std::isnan(cell.weight))
                cell.weight = 0.0;
        }
    }
    for (std::uint64_t t = 0; t < numTasks; ++t) {
        tasks[t].VID = t;
        tasks[t].type = "TASK";
        tasks[t].label = 0.0;
        tasks[t].path.clear();
    }
    for (std::uint64_t a = 0; a < numAgents; ++a) {
        agents[a].VID = a;
        agents[a].type = "AGENT";
        // Needs the finished row and the VID set above. A row of 3, 7, 5 gives the label 7, which
        // covers each weight while the task labels are 0.
        agents[a].label = GetMaxWeightEdge(agents[a]).weight;
        agents[a].path.clear();
    }
}

Edge BipartiteGraph::GetMaxWeightEdge(const Vertex& agent) const
{
    const std::vector<Edge>& row = matrix[agent.VID];
    const std::size_t length = matrix[0].size();
    Edge best = row[0];
    // The strict comparison keeps the first of equal weights. The row must have at least one cell.
    for (std::size_t t = 1; t < length && t < row.size(); ++t)
        if (row[t].weight > best.weight)
            best = row[t];
    return best;
}

bool BipartiteGraph::CheckFeasibility(const Matrix& weights, const std::vector<Vertex>& agents,
                                      const std::vector<Vertex>& tasks, bool* sizeError)
{
    if (sizeError)
        *sizeError = false;
    // An empty matrix counts as a size error as well. sizeError lets the caller tell this false
    // from one caused by labels.
    if (weights.size() != agents.size() || weights.empty() || weights[0].size() != tasks.size()) {
        std::cout << "Error: Size discrepency found during feasibility checking. Stopped." << std::endl;
        if (sizeError)
            *sizeError = true;
        return false;
    }
    bool feasible = true;
    for (const std::vector<Edge>& row : weights)
        for (const Edge& cell : row) {
            if (cell.agent >= agents.size() || cell.task >= tasks.size())
                continue;
            const double a = agents[cell.agent].label, t = tasks[cell.task].label;
            // The margin absorbs rounding. A weight of 7 passes with labels 4 and 3 but fails with
            // 4 and 2.9. The loop goes on after a failure, so each offending edge is printed.
            if (cell.weight - (a + t) > 1e-7) {
                std::cout << "Labels are not feasible any more!\n\tGetweight: " << cell.weight
                          << "\n\tGetAlabel: " << a << "\n\tGetTlabel: " << t << std::endl;
                feasible = false;
            }
        }
    return feasible;
}

bool BipartiteGraph::CheckFeasibility(bool* sizeError) const
{
    const bool feasible = CheckFeasibility(matrix, agents, tasks, sizeError);
    if (!feasible)
        std::cout << "Bipartite graph is NOT feasible!" << std::endl;
    return feasible;
}

void BipartiteGraph::DisplayLabels(const std::vector<Vertex>& vertices)
{
    for (const Vertex& v : vertices)
        std::cout << v.label << " ";
    std::cout << std::endl;
}

void BipartiteGraph::DisplayLabels() const
{
    std::cout << "Labels for agents:" << std::endl;
    DisplayLabels(agents);
    std::cout << "Labels for tasks:" << std::endl;
    DisplayLabels(tasks);
}
