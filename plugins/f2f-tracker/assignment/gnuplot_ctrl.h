#pragma once

#include <string>
#include <sys/types.h>

// A gnuplot program driven through a pipe to its standard input.
//
// gnuplot is started directly (argument vector, no shell) and takes the
// terminal of its environment (GNUTERM, or its own default). Commands are
// passed on in order; point lists go inline as data blocks, so nothing is
// written to disk. A handle whose gnuplot has gone stops passing commands.
struct gnuplot_ctrl
{
    pid_t pid = -1;
    int fd = -1;         // write end of the pipe
    int nplots = 0;      // plots since the last reset
    std::string style = "points";
};

// Starts gnuplot; nullptr (with the cause on standard error) when it
// cannot be started.
gnuplot_ctrl* gnuplot_init();
// One command; a line break is added.
void gnuplot_cmd(gnuplot_ctrl* handle, const std::string& command);
// The style ("with" clause) of the next point lists.
void gnuplot_setstyle(gnuplot_ctrl* handle, const std::string& style);
// Plots n points: the first list of a plot starts it, the others are added.
void gnuplot_plot_xy(gnuplot_ctrl* handle, const double* x, const double* y, int n, const char* title);
// The next point list starts a new plot.
void gnuplot_resetplot(gnuplot_ctrl* handle);
// Ends gnuplot (it draws what it was given first) and frees the handle.
void gnuplot_close(gnuplot_ctrl* handle);
