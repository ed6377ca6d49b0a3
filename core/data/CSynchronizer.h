#pragma once

#include <QDateTime>
#include <QtGlobal>

// Stamp of one frame: the local date and time at which the frame was taken
// (or recorded) and its number in the stream. Stamps order and compare by
// their date-time only; the frame number never takes part.
class CSynchronizer
{
public:
    CSynchronizer();
    CSynchronizer(const CSynchronizer&) = default;
    CSynchronizer& operator=(const CSynchronizer&) = default;

    void setDateTime(const QDateTime& dateTime);
    void setFrameNumber(unsigned int frameNumber);

    QDateTime getDateTime() const;
    unsigned int getFrameNumber() const;

    int getYear() const;
    int getMonth() const;
    int getDay() const;
    int getHour() const;
    int getMinute() const;
    int getSecond() const;
    int getMillisecond() const;

    qint64 toMSecsSinceEpoch() const;

    // Signed time from this stamp to the other, taken from absolute time, so
    // it stays right when a daylight-saving change lies between the stamps.
    qint64 msecsTo(const CSynchronizer& other) const;
    double secondsTo(const CSynchronizer& other) const;

    bool operator<(const CSynchronizer& other) const;
    bool operator==(const CSynchronizer& other) const;
    bool operator!=(const CSynchronizer& other) const;

private:
    QDateTime m_dateTime;
    // Absolute time of m_dateTime, kept so that ordering does not convert
    // the local date-time again at every comparison.
    qint64 m_msecsSinceEpoch;
    unsigned int m_frameNumber = 0;
};
