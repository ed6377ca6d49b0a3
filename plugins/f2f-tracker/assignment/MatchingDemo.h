#pragma once

struct gnuplot_ctrl;

// A console demonstration of maximum-weight perfect matching: the O(n^3)
// Hungarian method on a table of at most 55 x 55 integer weights, with a
// step-by-step trace (verbose) and drawings of the matching and of the search
// trees through gnuplot (graph). All state is process-wide; nothing here is
// shared with the tracker's own assignment.
namespace matchingDemo {

constexpr int N = 55;
constexpr int INF = 100000000;

extern int cost[N][N];
extern int n;
extern int lx[N], ly[N];
extern int xy[N], yx[N];
extern bool S[N], T[N];
extern int slack[N], slackx[N];
extern int prev[N];
extern int max_match;
extern int verbose;
extern int graph;
extern gnuplot_ctrl* g;
extern gnuplot_ctrl* h;
// Milliseconds that pause_for_user() waits (200 at start).
extern int pauseMilliseconds;

// Solves the first n x n entries of cost; returns the weight of the matching.
int hungarian();
void init_labels();
void add_to_tree(int x, int px);
void update_labels();
void augment();

void print_S_T_sets();
void print_labels();
void print_equality_subgraph();
void print_matching();
// Waits, then asks for enter; reads it only when standard input is a
// terminal.
void pause_for_user();

void reinit_graph(gnuplot_ctrl* handle);
void draw_graph(int y);
void draw_all_bfs_trees(int root);
void draw_bfs_tree(int root, int offset, bool highlight);

void swap_row(int table[][N], int a, int b);
void swap_col(int table[][N], int a, int b);

// Solves the built-in 3 x 3 example and prints the table, the labels, the
// matching and the slacks. Returns 0.
int main();

} // namespace matchingDemo
