#pragma once

#include "mroLogger.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Collects the entries the logger writes while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        m_handle = mroLogger::instance()->addSink(
            [this](int level, const QString& text) { entries.emplace_back(level, text); });
    }
    ~LogCapture() { mroLogger::instance()->removeSink(m_handle); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList texts(int level) const
    {
        QStringList result;
        for (const auto& e : entries)
            if (e.first == level)
                result << e.second;
        return result;
    }

    std::vector<std::pair<int, QString>> entries;

private:
    int m_handle;
};

// Sets the logger's level for the scope.
class LevelGuard
{
public:
    explicit LevelGuard(int level) : m_old(mroLogger::instance()->level())
    {
        mroLogger::instance()->setLevel(level);
    }
    ~LevelGuard() { mroLogger::instance()->setLevel(m_old); }
    LevelGuard(const LevelGuard&) = delete;
    LevelGuard& operator=(const LevelGuard&) = delete;

private:
    int m_old;
};

// The default-implementation notice as written for a signature and a class.
inline QString defaultNotice(const QString& signature, const QString& className)
{
    return QStringLiteral("Using default implementation of ") + signature + QStringLiteral(" for ") + className;
}

// The compiler writes standard-library names with their inline namespace;
// the notices are compared without it.
inline QString withoutAbiNamespace(QString text)
{
    return text.replace(QStringLiteral("std::__cxx11::"), QStringLiteral("std::"));
}
