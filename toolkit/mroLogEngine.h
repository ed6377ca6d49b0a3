#pragma once

#include <QDebug>
#include <QString>

// One log entry: items written into stream() are separated by one blank;
// the entry goes to the logger when the engine is destroyed.
class mroLogEngine
{
public:
    // With fatal set the process aborts once the entry is written.
    mroLogEngine(int level, bool fatal);
    ~mroLogEngine();

    mroLogEngine(const mroLogEngine&) = delete;
    mroLogEngine& operator=(const mroLogEngine&) = delete;

    QDebug& stream() { return m_stream; }

private:
    int m_level;
    bool m_fatal;
    QString m_text;
    QDebug m_stream;
};
