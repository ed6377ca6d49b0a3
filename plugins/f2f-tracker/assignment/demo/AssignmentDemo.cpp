// vyr-assignment-demo: the assignment problem on the console.
//
// Without arguments: the matching demonstration's built-in 3 x 3 example,
// traced step by step. With options (see -h): a problem read from an
// assignment file (-i) or made at random (-m size, -r seed), solved by the
// tracker's maximum-weight assignment; a square problem of at most 55 rows
// and integer weights is solved again by the matching demonstration, traced
// with -v 2 and drawn through gnuplot with -p 1 (-t: milliseconds between
// the steps of the drawing).
#include "assignment/Assignment.h"
#include "assignment/BipartiteGraph.h"
#include "assignment/CmdParser.h"
#include "assignment/Hungarian.h"
#include "assignment/MatchingDemo.h"
#include "assignment/gnuplot_ctrl.h"
#include "ProgramHelp.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>

namespace {

// Largest random weight plus 2: weights 0 ... 98.
constexpr int maxRandomValue = 100;
// Largest random problem: the solver takes cubic time.
constexpr std::uint64_t maxRandomSize = 1000;

bool fitsTheDemonstration(const Assignment::Matrix& matrix)
{
    if (matrix.size() > static_cast<std::size_t>(matchingDemo::N) || matrix.size() != matrix.front().size())
        return false;
    for (const auto& row : matrix)
        for (const Edge& cell : row)
            if (cell.weight != std::floor(cell.weight) || std::fabs(cell.weight) > 1e6)
                return false;
    return true;
}

int runDemonstration(const Assignment::Matrix& matrix, const CmdParser& cmd)
{
    using namespace matchingDemo;
    n = static_cast<int>(matrix.size());
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            cost[x][y] = static_cast<int>(matrix[x][y].weight);
    verbose = cmd.verbose >= 2 ? 1 : 0;
    graph = cmd.plot ? 1 : 0;
    if (cmd.period != 0)
        pauseMilliseconds = static_cast<int>(cmd.period);
    if (graph) {
        g = gnuplot_init();
        h = gnuplot_init();
    }
    const int weight = hungarian();
    std::printf("Matching demonstration:\n");
    print_matching();
    std::printf("Matching weight = %d\n", weight);
    std::fflush(stdout);
    draw_graph(-1);
    if (g)
        gnuplot_close(g);
    if (h)
        gnuplot_close(h);
    g = h = nullptr;
    return weight;
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: vyr-assignment-demo [-i <assignment file> | -m <size> -r <seed>] [-p 0|1|2] [-t <period>]\n"
               "                           [-v 0|1|2]\n"
               "Without options: the matching demonstration's 3 x 3 example. Otherwise the problem read\n"
               "from the file (-i) or made at random (-m size, -r seed), solved; -p 1 draws it through\n"
               "gnuplot (GNUTERM chooses its terminal), -t sets the slide show's period, -v the trace.\n");
    if (argc < 2) {
        matchingDemo::graph = 0;
        return matchingDemo::main();
    }

    CmdParser cmd;
    cmd.ParseCmd(argc, argv);
    cmd.DisplayInput();

    Assignment problem;
    problem.seed = cmd.seed;
    Assignment::Matrix matrix;
    if (!cmd.inputFileName.empty()) {
        std::ifstream in(cmd.inputFileName);
        matrix = problem.ImportAssignment(in);
    } else {
        if (cmd.size == 0 || cmd.size > maxRandomSize) {
            std::cerr << "Error: the matrix size must be 1 ... " << maxRandomSize << "." << std::endl;
            return 1;
        }
        matrix = problem.RandomGenerate(cmd.size, cmd.size, maxRandomValue, cmd.seed);
    }
    if (matrix.empty() || matrix.front().empty()) {
        std::cerr << "Error: the assignment has no weight." << std::endl;
        return 1;
    }
    if (matrix.size() > matrix.front().size()) {
        std::cerr << "Error: more rows than columns; every row needs a column of its own." << std::endl;
        return 1;
    }
    problem.DisplayMatrix(matrix);

    BipartiteGraph graph;
    graph.ConstructBG(matrix);
    Hungarian solver(graph);
    if (!solver.HungarianAlgo()) {
        std::cerr << "Error: " << solver.error() << std::endl;
        return 1;
    }
    std::cout << "Optimal assignment:" << std::endl;
    for (const auto& pair : solver.M)
        std::cout << "  row " << pair.first << " -> column " << pair.second << "  ("
                  << solver.graph.matrix[pair.first][pair.second].weight << ")" << std::endl;
    std::cout << "Optimal value = " << solver.OptimalValue() << std::endl;

    if (fitsTheDemonstration(matrix))
        runDemonstration(matrix, cmd);
    return 0;
}
