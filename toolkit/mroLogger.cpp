/*
 * Filters log entries by level and hands them to the console and the sinks. An mroLogEngine
 * gathers the text of one entry and passes it to write() from its destructor. One mutex guards the
 * level, the console switch and the sink list.
 */
#include "mroLogger.h"
#include "mroLogEngine.h"

#include <cstdio>
#include <cstdlib>

mroLogger* mroLogger::instance()
{
    static mroLogger logger;
    return &logger;
}

int mroLogger::level() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_level;
}

void mroLogger::setLevel(int level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_level = level;
}

void mroLogger::attachConsole()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_console = true;
}

void mroLogger::detachConsole()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_console = false;
}

int mroLogger::addSink(Sink sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handles count up from 1 and are not reused after a removal.
    const int handle = m_nextHandle++;
    m_sinks.emplace_back(handle, std::move(sink));
    return handle;
}

void mroLogger::removeSink(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->first == handle) {
            m_sinks.erase(it);
            return;
        }
    }
}

void mroLogger::write(int level, const QString& text)
{
    // The settings are copied under the lock and used after it is released, so a sink may itself
    // call the logger; the mutex is not recursive and would otherwise block it.
    std::vector<Sink> sinks;
    bool console;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (level < m_level)
            return;
        console = m_console;
        for (const auto& s : m_sinks)
            sinks.push_back(s.second);
    }
    if (console) {
        const QByteArray bytes = text.toLocal8Bit();
        std::fprintf(stderr, "[%d] %s\n", level, bytes.constData());
        std::fflush(stderr);
    }
    for (const Sink& sink : sinks)
        sink(level, text);
}

mroLogEngine::mroLogEngine(int level, bool fatal)
    : m_level(level), m_fatal(fatal), m_stream(&m_text)
{
    // Texts are written as they are, without quotes.
    m_stream.noquote();
}

mroLogEngine::~mroLogEngine()
{
    // QDebug leaves a trailing blank after the last item.
    QString text = m_text;
    // "a b " becomes "a b"; blanks that the caller put at the end go too.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    mroLogger::instance()->write(m_level, text);
    if (m_fatal)
        std::abort();
}
