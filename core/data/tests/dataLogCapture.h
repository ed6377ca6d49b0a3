#pragma once

#include "mroLogger.h"

#include <QString>

#include <utility>
#include <vector>

// Collects the log entries written while it lives, at the logger level it
// is given (restored afterwards).
class DataLogCapture
{
public:
    explicit DataLogCapture(int level = 0)
        : m_previousLevel(mroLogger::instance()->level())
    {
        mroLogger::instance()->setLevel(level);
        m_handle = mroLogger::instance()->addSink(
            [this](int lvl, const QString& text) { entries.emplace_back(lvl, text); });
    }
    ~DataLogCapture()
    {
        mroLogger::instance()->removeSink(m_handle);
        mroLogger::instance()->setLevel(m_previousLevel);
    }
    DataLogCapture(const DataLogCapture&) = delete;
    DataLogCapture& operator=(const DataLogCapture&) = delete;

    int count(int level, const QString& text) const
    {
        int n = 0;
        for (const auto& e : entries)
            if (e.first == level && e.second == text)
                ++n;
        return n;
    }

    int slicingWarnings() const
    {
        return count(17, QStringLiteral("Other is not of same type than this, slicing is occuring."));
    }

    std::vector<std::pair<int, QString>> entries;

private:
    int m_previousLevel;
    int m_handle;
};
