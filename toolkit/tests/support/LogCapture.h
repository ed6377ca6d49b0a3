#pragma once

#include "LevelGuard.h"
#include "mroLogger.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace vyrTest
{

// Collects the entries the logger writes while it lives, as (level, text)
// pairs in the order written.
class LogCapture
{
public:
    // Every entry; the logger's level is left as it is.
    LogCapture() : LogCapture(std::nullopt, 0) {}
    // Every entry, with the logger at `level` while it lives.
    explicit LogCapture(int level) : LogCapture(std::optional<int>(level), 0) {}
    // The warnings and errors (level 17 and above) only, with the logger at
    // level 16 while it lives so that all of them are written.
    static LogCapture warnings() { return LogCapture(std::optional<int>(16), 17); }

    ~LogCapture() { mroLogger::instance()->removeSink(m_handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int count(int level, const QString& text) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += (e.first == level && e.second == text);
        return n;
    }
    bool contains(int level, const QString& text) const { return count(level, text) > 0; }
    int countStartingWith(int level, const QString& prefix) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += (e.first == level && e.second.startsWith(prefix));
        return n;
    }

    // The texts of the entries kept, in order.
    QStringList texts() const
    {
        QStringList result;
        for (const auto& e : entries)
            result << e.second;
        return result;
    }
    // The texts of the entries of one level, in order.
    QStringList texts(int level) const
    {
        QStringList result;
        for (const auto& e : entries)
            if (e.first == level)
                result << e.second;
        return result;
    }

    void clear() { entries.clear(); }

    std::vector<std::pair<int, QString>> entries;

private:
    // The level guard comes first, so that it is set before the sink is added
    // and restored after the sink is removed.
    LogCapture(std::optional<int> level, int from) : m_from(from)
    {
        if (level)
            m_level.emplace(*level);
        m_handle = mroLogger::instance()->addSink([this](int lvl, const QString& text) {
            if (lvl >= m_from)
                entries.emplace_back(lvl, text);
        });
    }

    std::optional<LevelGuard> m_level;
    int m_from;
    int m_handle = 0;
};

} // namespace vyrTest
