/*
 * Appends a timestamp line to a text file when a frame's minute number changes.
 */
#include "monitoring/MinuteLog.h"

#include "CSynchronizer.h"

#include <cstdio>

MinuteLog::MinuteLog(std::string path) : m_path(std::move(path)) {}

bool MinuteLog::log(const CSynchronizer& stamp)
{
    if (stamp.getMinute() == m_lastMinute)
        return false;
    // Set before the open, so a log that cannot be opened is not tried again on every frame of
    // that minute.
    m_lastMinute = stamp.getMinute();
    std::FILE* file = std::fopen(m_path.c_str(), "a");
    if (!file)
        return false;
    std::fprintf(file, "%d-%d-%dT%d:%d:%d.%d\n", stamp.getYear(), stamp.getMonth(), stamp.getDay(), stamp.getHour(),
                 stamp.getMinute(), stamp.getSecond(), stamp.getMillisecond());
    std::fclose(file);
    return true;
}
