/*
 * Runs an integer maximum-weight assignment on file-wide arrays and shows its steps as text and as
 * gnuplot drawings. The algorithm itself comes from the kuhnMunkres templates; the functions here
 * hand them the arrays through state() and add tracing around them. hungarian resets the matching,
 * sets the labels and then augments, with update_labels and a Trace object passed in as callbacks.
 * The drawing functions read the same arrays, so a picture shows the state at the moment of the
 * call.
 */
#include "assignment/MatchingDemo.h"

#include "assignment/gnuplot_ctrl.h"

#include "KuhnMunkres.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace matchingDemo {

// Only the first n rows and columns are in use, and n must not exceed N, the fixed extent of these
// arrays.
int cost[N][N];
int n = 0;
int lx[N], ly[N];
// The matching seen from both sides: xy[x] is the y matched to x and yx[y] the reverse, with -1
// for a free vertex.
int xy[N], yx[N];
bool S[N], T[N];
int slack[N], slackx[N];
// Links each x of a path to the x before it; -2 marks the root, where the walk in Trace::pathFound
// ends.
int prev[N];
int max_match = 0;
int verbose = 1;
int graph = 1;
// Both handles are null until main opens them, and the drawing functions then return at once, so
// hungarian can run without any window.
gnuplot_ctrl* g = nullptr;
gnuplot_ctrl* h = nullptr;
int pauseMilliseconds = 200;

namespace {

// Labels and costs are integers, so equality is exact and needs no margin.
bool tight(int x, int y)
{
    return lx[x] + ly[y] == cost[x][y];
}

// The attribute makes the compiler check the arguments against the format string.
void command(gnuplot_ctrl* handle, const char* format, ...) __attribute__((format(printf, 2, 3)));

void command(gnuplot_ctrl* handle, const char* format, ...)
{
    // A command longer than 255 characters is cut off, still with its terminating null.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gnuplot_cmd(handle, text);
}

void line(gnuplot_ctrl* handle, const char* style, double x0, double y0, double x1, double y1)
{
    const double xs[2] = {x0, x1};
    const double ys[2] = {y0, y1};
    gnuplot_setstyle(handle, style);
    gnuplot_plot_xy(handle, xs, ys, 2, nullptr);
}

void point(gnuplot_ctrl* handle, const char* style, double x, double y)
{
    gnuplot_setstyle(handle, style);
    gnuplot_plot_xy(handle, &x, &y, 1, nullptr);
}

} // namespace

namespace {

using State = kuhnMunkres::StateOf<int[N], int[N], bool[N], int>;

// The initialisers are positional, so their order has to match the members of StateOf. Each
// function that calls the templates builds its own State over the same arrays.
State state()
{
    return State{lx, ly, xy, yx, S, T, slack, slackx, prev, max_match, N};
}

int cell(int x, int y)
{
    return cost[x][y];
}

// The steps of a pass, traced and drawn when verbose.
struct Trace
{
    void passStarts()
    {
        if (verbose) {
            std::printf("\n\nAugment(.) call\n");
            std::printf("Current matching is as follows:\n");
            print_matching();
        }
    }
    void noPathYet()
    {
        if (verbose) {
            std::printf("Augmenting path not found\n");
            print_S_T_sets();
        }
    }
    // Does not look at verbose; the graph flag and the window handle decide whether anything is
    // drawn.
    void labelsUpdated(int root) { draw_all_bfs_trees(root); }
    // Must see the matching before it is flipped, since the printed path is read from xy. Free
    // vertex y was reached through x, and the walk goes from there back to the root.
    void pathFound(int root, int x, int y)
    {
        if (!verbose)
            return;
        draw_graph(y);
        std::printf("Augmenting path found\n");
        std::printf("Exposed vertex y%d (via x%d)\n", y, x);
        std::printf("Matching before is as follows:\n");
        print_matching();
        draw_all_bfs_trees(root);
        pause_for_user();
        std::printf("Augmenting path: ");
        std::printf("y%d --> x%d ", y, x);
        std::fflush(stdout);
        // Each round prints the y matched to cx and then the x before it. With y = 0, x = 2, xy[2]
        // = 1, prev[2] = 0 and prev[0] = -2 the line reads y0 --> x2 <===> y1 --> x0.
        for (int cx = x; prev[cx] != -2;) {
            std::printf("<===> y%d ", xy[cx]);
            cx = prev[cx];
            // Leaving here keeps -1 from being used as an index in the loop condition.
            if (cx == -1) {
                std::printf("error :-(");
                break;
            }
            std::printf("--> x%d ", cx);
            std::fflush(stdout);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    void augmented(int y)
    {
        if (!verbose)
            return;
        draw_graph(y);
        pause_for_user();
        std::printf("Matching after is as follows:\n");
        print_matching();
        std::printf("\n");
    }
};

} // namespace

// The labels are cleared over the full arrays, not just the first n entries, so nothing of an
// earlier, larger problem stays behind.
void init_labels()
{
    std::fill(lx, lx + N, 0);
    std::fill(ly, ly + N, 0);
    State s = state();
    kuhnMunkres::initLabels(s, n, cell);
    if (verbose)
        print_equality_subgraph();
}

void add_to_tree(int x, int px)
{
    State s = state();
    kuhnMunkres::addToTree(s, n, cell, x, px);
}

// Relabelling step with its trace. The least slack is fetched first, the explanation is printed
// from the old labels, and only then are the labels shifted.
void update_labels()
{
    if (verbose) {
        std::printf("About to update labels\n");
        print_S_T_sets();
        print_labels();
    }
    State s = state();
    const int delta = kuhnMunkres::leastSlack(s, n, INF);
    if (verbose) {
        std::printf("New edges to be added will be to verts: { ");
        // These are the vertices outside T whose slack equals delta, so the shift makes them
        // tight.
        for (int y = 0; y < n; ++y)
            if (!T[y] && slack[y] == delta)
                std::printf("y%d ", y);
        std::printf("}\n");
        // Shows the arithmetic behind delta: labels 11 and 0 with cost 10 print 11 + 0 - 10 = 1.
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y)
                if (S[x] && !T[y])
                    std::printf("l(x%d) + l(y%d) - Cost(x%d, y%d) = %d + %d - %d = %d\n", x, y, x, y, lx[x], ly[y],
                                cost[x][y], lx[x] + ly[y] - cost[x][y]);
        std::printf("min = %d\n", delta);
    }
    kuhnMunkres::shiftLabels(s, n, delta);
    if (verbose) {
        std::printf("Updated labels (delta = %d)\n", delta);
        print_labels();
        print_equality_subgraph();
    }
}

// Passing update_labels as the callback puts its printing into each relabelling that the template
// requests.
void augment()
{
    State s = state();
    kuhnMunkres::augment(s, n, cell, update_labels, Trace());
}

// The matching has to be reset before augment runs, or pairs of an earlier problem would count as
// matched. The sum indexes cost with xy[x], so it relies on each x below n having a partner by
// then; n = 0 gives 0.
int hungarian()
{
    max_match = 0;
    std::fill(xy, xy + N, -1);
    std::fill(yx, yx + N, -1);
    init_labels();
    augment();
    int sum = 0;
    for (int x = 0; x < n; ++x)
        sum += cost[x][xy[x]];
    return sum;
}

void print_S_T_sets()
{
    std::printf("S = { ");
    for (int x = 0; x < n; ++x)
        if (S[x])
            std::printf("x%d ", x);
    std::printf("}\n");
    std::printf("T = { ");
    for (int y = 0; y < n; ++y)
        if (T[y])
            std::printf("y%d ", y);
    std::printf("}\n");
}

void print_labels()
{
    for (int x = 0; x < n; ++x)
        std::printf("l[x%d] = %d\t", x, lx[x]);
    std::printf("\n");
    for (int y = 0; y < n; ++y)
        std::printf("l[y%d] = %d\t", y, ly[y]);
    std::printf("\n");
}

void print_equality_subgraph()
{
    std::printf("Equality subgraph:\n");
    for (int x = 0; x < n; ++x) {
        std::printf("x%d: ", x);
        bool any = false;
        for (int y = 0; y < n; ++y)
            if (tight(x, y)) {
                std::printf("y%d ", y);
                any = true;
            }
        if (!any)
            std::printf("(empty)");
        std::printf("\n");
    }
    std::printf("\n");
}

void print_matching()
{
    bool any = false;
    for (int x = 0; x < n; ++x)
        if (xy[x] != -1) {
            std::printf("x%d <====> y%d\n", x, xy[x]);
            any = true;
        }
    if (!any)
        std::printf("(Empty)");
    std::printf("\n");
}

// A negative pause counts as 0; converted to unsigned directly, it would become a very long sleep.
void pause_for_user()
{
    std::fflush(stdout);
    ::usleep(static_cast<useconds_t>(std::max(pauseMilliseconds, 0)) * 1000u);
    std::printf("<< press enter >>\n");
    std::fflush(stdout);
    // Nobody answers a pipe or a file: only a terminal is waited for.
    if (::isatty(STDIN_FILENO))
        std::getchar();
}

void reinit_graph(gnuplot_ctrl* handle)
{
    gnuplot_resetplot(handle);
}

// Draws the x vertices on the left, the y vertices on the right and the tight edges between them,
// with y highlighted when it lies in 0..n-1. Later plots cover earlier ones, so the order runs
// from lines to number backgrounds to vertex dots.
void draw_graph(int y)
{
    if (!graph || !g)
        return;
    reinit_graph(g);
    gnuplot_cmd(g, "unset label");
    gnuplot_cmd(g, "set xrange [-0.25:1.25]");
    command(g, "set yrange [-0.25:%f]", n - 1 + 0.25);
    // No tic marks ("set xtics 0" is refused by gnuplot 5).
    gnuplot_cmd(g, "unset xtics");
    gnuplot_cmd(g, "unset ytics");
    gnuplot_cmd(g, "set nokey");
    // Turns the index around so that vertex 0 is on top: for n = 3, x0 is at height 2 and x2 at 0.
    const auto row = [](int v) { return static_cast<double>(n - 1 - v); };

    for (int x = 0; x < n; ++x)
        if (xy[x] != -1)
            line(g, "lines lc rgb \"#55DD99\" lw 3", 0, row(x), 1, row(xy[x]));
    for (int x = 0; x < n; ++x)
        for (int v = 0; v < n; ++v)
            if (tight(x, v)) {
                line(g, "lines lc rgb \"gray\"", 0, row(x), 1, row(v));
                // Height of the edge one tenth of the way from x to v, where its cost is written:
                // from row 2 to row 0 that is 1.8. The white dot plotted next hides the line
                // behind the number.
                const double height = 0.9 * row(x) + 0.1 * row(v);
                point(g, "points pointsize 2 lc rgb \"#FFFFFF\" pt 7", 0.11, height);
                command(g, "set label \"%d\" at 0.1,%f front tc rgb \"magenta\"", cost[x][v], height);
            }
    for (int x = 0; x < n; ++x)
        if (S[x])
            point(g, "points pointsize 3 lc rgb \"#99AAFF\" pt 7", 0, row(x));
    for (int v = 0; v < n; ++v)
        if (T[v])
            point(g, "points pointsize 3 lc rgb \"#FF99AA\" pt 7", 1, row(v));
    if (y >= 0 && y < n)
        point(g, "points pointsize 3 lc rgb \"#FF99FF\" pt 7", 1, row(y));

    // Two points for each index, one on either side, hence the doubled array size.
    double xs[2 * N], ys[2 * N];
    for (int k = 0; k < n; ++k) {
        xs[2 * k] = 0;
        ys[2 * k] = k;
        xs[2 * k + 1] = 1;
        ys[2 * k + 1] = k;
    }
    gnuplot_setstyle(g, "points pointsize 2 lc rgb \"#102063\" pt 7");
    gnuplot_plot_xy(g, xs, ys, 2 * n, nullptr);
    for (int i = 0; i < n; ++i) {
        command(g, "set label \"x%d\" at -0.075,%d tc rgb \"black\"", i, n - 1 - i);
        command(g, "set label \"y%d\" at  1.02,%d tc rgb \"black\"", i, n - 1 - i);
        command(g, "set label \"%d\" at -0.175,%d tc rgb \"#112244\"", lx[i], n - 1 - i);
        command(g, "set label \"%d\" at 1.12,%d tc rgb \"#112244\"", ly[i], n - 1 - i);
    }
    // Setting a label does not redraw a gnuplot window, so the labels appear only with this
    // command.
    gnuplot_cmd(g, "replot");
}

// Draws one tree for each free x, side by side in slots n + 1 wide, so that they do not overlap:
// for n = 3 the offsets are 0, 4 and 8.
void draw_all_bfs_trees(int root)
{
    if (!graph || !h)
        return;
    reinit_graph(h);
    gnuplot_cmd(h, "unset label");
    command(h, "set xrange [-.5:%f]", n * (n + 1) + 0.5);
    command(h, "set yrange [%f:0.5]", -n + 0.5);
    gnuplot_cmd(h, "set nokey");
    for (int x = 0; x < n; ++x)
        if (xy[x] == -1)
            draw_bfs_tree(x, x * (n + 1), x == root);
    gnuplot_cmd(h, "replot");
}

void draw_bfs_tree(int root, int offset, bool highlight)
{
    if (!h)
        return;
    bool visited[N] = {};
    int queueX[N], queueDepth[N];
    int write = 0, read = 0;
    queueX[write] = root;
    queueDepth[write++] = 0;
    while (read < write) {
        const int x = queueX[read];
        const double d = queueDepth[read++];
        command(h, "set label \"x%d\" at %f,%f front tc rgb \"%s\"", x, static_cast<double>(offset + x), -d,
                highlight && x == root ? "red" : "black");
        for (int y = 0; y < n; ++y) {
            if (visited[y] || !tight(x, y))
                continue;
            line(h, "lines lc rgb \"#FF2222\" lw 2", offset + x, -d, offset + y, -(d + 0.5));
            command(h, "set label \"y%d\" at %f,%f front tc rgb \"black\"", y, static_cast<double>(offset + y),
                    -(d + 0.5));
            // Marking y here draws it once and also queues its partner at most once, which keeps
            // the queue within its N entries.
            visited[y] = true;
            const int matched = yx[y];
            if (matched != -1 && write < N) {
                queueX[write] = matched;
                queueDepth[write++] = static_cast<int>(d) + 1;
                line(h, "lines lc rgb \"#FFFF22\" lw 2", offset + matched, -(d + 1), offset + y, -(d + 0.5));
            }
        }
    }
}

// Swaps only the first n entries; a and b must be valid rows of a table whose rows are N wide.
void swap_row(int table[][N], int a, int b)
{
    for (int k = 0; k < n; ++k)
        std::swap(table[a][k], table[b][k]);
}

void swap_col(int table[][N], int a, int b)
{
    for (int k = 0; k < n; ++k)
        std::swap(table[k][a], table[k][b]);
}

// Being inside the namespace, this is an ordinary function and not the entry point of the program.
int main()
{
    if (graph) {
        g = gnuplot_init();
        h = gnuplot_init();
    }
    n = 3;
    // The best total for this table is 10 + 9 + 39 = 58, with x0 on y1, x1 on y0 and x2 on y2;
    // taking the 11 first gives at most 11 + 7 + 39 = 57.
    const int example[3][3] = {{11, 10, 2}, {9, 7, 3}, {30, 40, 39}};
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            cost[x][y] = example[x][y];
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y)
            std::printf("%d\t", cost[x][y]);
        std::printf("\n");
    }
    std::printf("\n");

    hungarian();

    for (int x = 0; x < n; ++x)
        std::printf("%d\t", lx[x]);
    std::printf("\n\n");
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y)
            std::printf("%d\t", xy[x] == y ? 1 : 0);
        std::printf("| %d\n", ly[x]);
    }
    std::printf("\nSlack: ");
    for (int y = 0; y < n; ++y)
        std::printf("%d\t", slack[y]);
    std::printf("\n");
    std::printf("Slackx: ");
    for (int y = 0; y < n; ++y)
        std::printf("%d\t", slackx[y]);
    std::printf("\n");
    std::fflush(stdout);

    if (g)
        gnuplot_close(g);
    if (h)
        gnuplot_close(h);
    // Clearing the closed handles makes later drawing calls return early instead of using them.
    g = h = nullptr;
    return 0;
}

} // namespace matchingDemo
