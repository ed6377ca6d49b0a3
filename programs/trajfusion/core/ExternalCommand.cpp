/*
 * Starts an outside program, waits for it and turns each way it can fail into a message holding
 * what the program printed. The steps depend on each other: the input channel is chosen before the
 * start, the write channel is closed after it, and output is read only once the process has ended.
 */
#include "ExternalCommand.h"

#include <QProcess>

#include <unistd.h>

bool ExternalCommand::run(const QString& program, const QStringList& arguments, QString& error, Input input,
                          int timeLimitMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const bool interactive = input == Input::TerminalWhenInteractive && isatty(STDIN_FILENO) != 0;
    if (interactive)
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Set up before this point, as the channel modes apply only to a process started afterwards.
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) {
        error = QStringLiteral("cannot start %1: %2").arg(program, process.errorString());
        return false;
    }
    if (!interactive)
        process.closeWriteChannel();
    // The user answers a program that reads the terminal; any other gets
    // the time limit.
    if (!process.waitForFinished(interactive ? -1 : timeLimitMs) && process.state() != QProcess::NotRunning) {
        // waitForFinished also returns false for a process that had already ended, so the state
        // test keeps a quick program from counting as timed out. The wait after the kill lets the
        // rest of the output arrive.
        process.kill();
        process.waitForFinished(-1);
        const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
        error = QStringLiteral("%1 did not end within %2 s and was stopped: %3")
                    .arg(program)
                    .arg(timeLimitMs / 1000.0)
                    .arg(output);
        return false;
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    // Tested before the exit code, which has a meaning only after a normal exit.
    if (process.exitStatus() != QProcess::NormalExit) {
        error = QStringLiteral("%1 ended abnormally: %2").arg(program, output);
        return false;
    }
    if (process.exitCode() != 0) {
        error = QStringLiteral("%1 failed with status %2: %3")
                    .arg(program)
                    .arg(process.exitCode())
                    .arg(output);
        return false;
    }
    return true;
}

// Compares single bytes: "a b.txt" passes, "it's.txt" does not, and an empty path passes.
bool ExternalCommand::isSafePath(const std::string& path)
{
    for (const char c : path)
        if (c == '\'' || c == '"' || c == '`' || c == '\n' || c == '\r' || c == '\0')
            return false;
    return true;
}
