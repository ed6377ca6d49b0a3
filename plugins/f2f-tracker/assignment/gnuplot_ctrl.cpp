/*
 * Runs gnuplot as a child process and turns plotting calls into command text written to its
 * standard input. gnuplot_init makes the pipe, the process and the handle; commands and point
 * lists then pass through send, which closes the pipe and sets fd to -1 when a write fails, so
 * later calls on that handle write nothing. gnuplot_close comes last, since it frees the handle.
 */
#include "assignment/gnuplot_ctrl.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Writes everything, or gives up when gnuplot has gone. SIGPIPE is held back
// for the write and a pending one is consumed, so a closed pipe never ends
// the caller.
bool writeAll(int fd, const std::string& text)
{
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        // A pipe may take only part of the text, so the next round goes on from the first
        // unwritten byte.
        done += static_cast<std::size_t>(n);
    }
    if (!ok && errno == EPIPE) {
        const timespec none{0, 0};
        // The pending signal must be taken before the old mask returns, or it would be delivered
        // then. The zero timeout ends the loop once none is left.
        while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

void send(gnuplot_ctrl* handle, const std::string& text)
{
    if (!handle || handle->fd < 0)
        return;
    if (!writeAll(handle->fd, text)) {
        std::fprintf(stderr, "gnuplot: the program does not take commands any more: %s\n", std::strerror(errno));
        ::close(handle->fd);
        handle->fd = -1;
    }
}

} // namespace

gnuplot_ctrl* gnuplot_init()
{
    int ends[2];
    // Close-on-exec keeps the write end out of every spawned gnuplot; a child holding it would
    // never see the end of its input. The copy made by dup2 on standard input lacks the flag and
    // survives.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "gnuplot_init: no pipe: %s\n", std::strerror(errno));
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    char program[] = "gnuplot";
    char* argv[] = {program, nullptr};
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    // posix_spawnp returns the error number itself, so the message uses that and not errno.
    if (error != 0) {
        ::close(ends[1]);
        std::fprintf(stderr, "gnuplot_init: cannot start gnuplot: %s\n", std::strerror(error));
        return nullptr;
    }
    gnuplot_ctrl* handle = new gnuplot_ctrl;
    handle->pid = pid;
    handle->fd = ends[1];
    return handle;
}

void gnuplot_cmd(gnuplot_ctrl* handle, const std::string& command)
{
    send(handle, command + "\n");
}

void gnuplot_setstyle(gnuplot_ctrl* handle, const std::string& style)
{
    if (handle)
        handle->style = style;
}

void gnuplot_plot_xy(gnuplot_ctrl* handle, const double* x, const double* y, int n, const char* title)
{
    if (!handle || n < 1)
        return;
    // With nplots 0 the text defines $vyr_points_0 and ends in "plot"; the next list defines
    // $vyr_points_1 and uses "replot".
    const std::string block = "$vyr_points_" + std::to_string(handle->nplots);
    std::string text = block + " << EOD\n";
    char line[64];
    for (int i = 0; i < n; ++i) {
        // 17 significant digits give back the same double; two numbers of at most 24 characters
        // fit the 64 bytes.
        std::snprintf(line, sizeof line, "%.17g %.17g\n", x[i], y[i]);
        text += line;
    }
    text += "EOD\n";
    text += handle->nplots > 0 ? "replot " : "plot ";
    text += block + " with " + handle->style;
    if (title) {
        std::string quoted;
        for (const char* c = title; *c; ++c)
            if (*c != '"' && *c != '\n' && *c != '\\')
                quoted += *c;
        text += " title \"" + quoted + "\"";
    } else {
        text += " notitle";
    }
    text += "\n";
    send(handle, text);
    ++handle->nplots;
}

void gnuplot_resetplot(gnuplot_ctrl* handle)
{
    if (handle)
        handle->nplots = 0;
}

void gnuplot_close(gnuplot_ctrl* handle)
{
    if (!handle)
        return;
    if (handle->fd >= 0) {
        send(handle, "quit\n");
        // send may have closed the pipe itself, so fd is tested again to avoid closing it twice.
        if (handle->fd >= 0)
            ::close(handle->fd);
    }
    int status = 0;
    while (::waitpid(handle->pid, &status, 0) < 0 && errno == EINTR) {
    }
    delete handle;
}
