#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <vector>

// The process-wide logger. An entry of level L is written when the logger's
// level is at most L. Entries go to the console (standard error) once
// attachConsole() was called, and to every sink added with addSink().
class mroLogger
{
public:
    using Sink = std::function<void(int level, const QString& text)>;

    static mroLogger* instance();

    int level() const;
    void setLevel(int level);

    void attachConsole();
    void detachConsole();

    // Adds a receiver of every written entry; returns a handle for removeSink.
    int addSink(Sink sink);
    void removeSink(int handle);

    // Writes one entry of the given level, subject to the level rule.
    void write(int level, const QString& text);

private:
    mroLogger() = default;

    mutable std::mutex m_mutex;
    int m_level = 0;
    bool m_console = false;
    int m_nextHandle = 1;
    std::vector<std::pair<int, Sink>> m_sinks;
};
