#pragma once

#include <string>

class CSynchronizer;

// The minute log "car_log_minute.txt" of the live programs, in the working
// folder: one line "year-month-dayThour:minute:second.millisecond" (plain
// decimals) for the first frame and for every frame whose minute differs
// from that of the last line written. A log that cannot be opened is
// skipped; the minute is remembered all the same.
class MinuteLog
{
public:
    explicit MinuteLog(std::string path = "car_log_minute.txt");

    // True when the frame wrote a line.
    bool log(const CSynchronizer& stamp);

private:
    std::string m_path;
    int m_lastMinute = -1;
};
