#ifndef CSTIMESTAMP_H
#define CSTIMESTAMP_H

#include "CSBasicType.h"

#include <ostream>

// Time stamp of a frame, type keyword "TIMESTAMP". The calendar time is held
// as whole seconds since the epoch (m_seconds) and milliseconds apart
// (m_milliseconds); durations combine them as seconds + milliseconds / 1000.
// Milliseconds are not normalised.
class CSTimeStamp : public CSBasicType
{
public:
    CSTimeStamp();
    CSTimeStamp(int frameID, int year, int month, int day, int hour, int min, int sec, int ms);
    CSTimeStamp(int frameID, double seconds, double milliseconds);
    CSTimeStamp(CSTimeStamp const& other);
    explicit CSTimeStamp(CSBasicType const& other);
    CSTimeStamp& operator=(CSTimeStamp const& other) = default;

    // Sets m_seconds and m_milliseconds from the calendar fields, read as
    // local time of the process's time zone with the daylight-saving rule
    // in force at that instant.
    void computeTime();

    // Signed seconds from this stamp to other (positive when other is later).
    double duration(CSTimeStamp* other) const;
    double duration(CSTimeStamp other) const;
    double duration(CSSharedPtr<CSTimeStamp> other) const;

    double operator-(CSTimeStamp const& other) const;
    double operator+(CSTimeStamp const& other) const;

    bool operator==(CSTimeStamp const& other) const;
    bool operator!=(CSTimeStamp const& other) const;
    bool operator<(CSTimeStamp const& other) const;
    bool operator<=(CSTimeStamp const& other) const;
    bool operator>(CSTimeStamp const& other) const;
    bool operator>=(CSTimeStamp const& other) const;

    int m_frameID;
    int m_year;
    int m_month;
    int m_day;
    int m_hour;
    int m_min;
    int m_sec;
    int m_ms;
    double m_seconds;
    double m_milliseconds;
};

std::ostream& operator<<(std::ostream& os, CSTimeStamp const& value);

#endif
