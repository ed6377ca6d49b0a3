#pragma once

#include <QString>
#include <QStringList>

// Runs an outside program (gnuplot, dot) from an argument vector, never
// through a shell, and waits for it to end. When standard input is a
// terminal the program reads it (gnuplot's pause waits for the user);
// otherwise its input is closed at once, so nothing waits.
class ExternalCommand
{
public:
    // True when the program started and exited normally with status 0.
    // On failure `error` says why (including what the program printed).
    static bool run(const QString& program, const QStringList& arguments, QString& error);

    // Text that can be written between single quotes of a gnuplot script
    // or handed to an outside program as a file name: no quote, backquote,
    // line break or NUL character.
    static bool isSafePath(const std::string& path);
};
