#pragma once

#include <QString>
#include <QStringList>

// Runs an outside program (gnuplot, dot) from an argument vector, never
// through a shell, and waits for it to end, TimeLimitMs at most: a program
// still running then is killed and the run reported as failed. A program
// given the terminal (Input::TerminalWhenInteractive, with standard input a
// terminal) reads it, and has no time limit: it waits for the user (gnuplot's
// pause). Otherwise its input is closed at once, so nothing waits for input.
class ExternalCommand
{
public:
    // Time an outside program may run, in milliseconds.
    static constexpr int TimeLimitMs = 120000;

    enum class Input
    {
        Closed,
        TerminalWhenInteractive
    };

    // True when the program started and exited normally with status 0
    // within its time limit. On failure `error` says why (including what the
    // program printed).
    static bool run(const QString& program, const QStringList& arguments, QString& error,
                    Input input = Input::TerminalWhenInteractive, int timeLimitMs = TimeLimitMs);

    // Text that can be written between single quotes of a gnuplot script
    // or handed to an outside program as a file name: no quote, backquote,
    // line break or NUL character.
    static bool isSafePath(const std::string& path);
};
