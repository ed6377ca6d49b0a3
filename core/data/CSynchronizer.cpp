/*
 * Keeps a frame's date-time next to its millisecond count since the epoch. Calendar parts and
 * equality use the date-time, while ordering and differences are integer arithmetic on the count.
 * setDateTime() updates both together, and any new code that changes one must change the other.
 */
#include "CSynchronizer.h"

namespace {
// The count that a null QDateTime reports, computed on first use; it makes a default stamp agree
// with its null m_dateTime.
qint64 nullDateTimeMSecs()
{
    static const qint64 msecs = QDateTime().toMSecsSinceEpoch();
    return msecs;
}
} // namespace

CSynchronizer::CSynchronizer() : m_msecsSinceEpoch(nullDateTimeMSecs()) {}

void CSynchronizer::setDateTime(const QDateTime& dateTime)
{
    m_dateTime = dateTime;
    m_msecsSinceEpoch = m_dateTime.toMSecsSinceEpoch();
}

void CSynchronizer::setFrameNumber(unsigned int frameNumber)
{
    m_frameNumber = frameNumber;
}

QDateTime CSynchronizer::getDateTime() const
{
    return m_dateTime;
}

unsigned int CSynchronizer::getFrameNumber() const
{
    return m_frameNumber;
}

int CSynchronizer::getYear() const
{
    return m_dateTime.date().year();
}

int CSynchronizer::getMonth() const
{
    return m_dateTime.date().month();
}

int CSynchronizer::getDay() const
{
    return m_dateTime.date().day();
}

// With no date-time set, the time getters return -1, whereas the date getters return 0.
int CSynchronizer::getHour() const
{
    return m_dateTime.time().hour();
}

int CSynchronizer::getMinute() const
{
    return m_dateTime.time().minute();
}

int CSynchronizer::getSecond() const
{
    return m_dateTime.time().second();
}

int CSynchronizer::getMillisecond() const
{
    return m_dateTime.time().msec();
}

qint64 CSynchronizer::toMSecsSinceEpoch() const
{
    return m_msecsSinceEpoch;
}

// Positive when the other stamp is later: from 1000 to 3500 this gives 2500, and secondsTo() gives
// 2.5.
qint64 CSynchronizer::msecsTo(const CSynchronizer& other) const
{
    return other.toMSecsSinceEpoch() - toMSecsSinceEpoch();
}

double CSynchronizer::secondsTo(const CSynchronizer& other) const
{
    return static_cast<double>(msecsTo(other)) / 1000.0;
}

bool CSynchronizer::operator<(const CSynchronizer& other) const
{
    return toMSecsSinceEpoch() < other.toMSecsSinceEpoch();
}

bool CSynchronizer::operator==(const CSynchronizer& other) const
{
    return m_dateTime == other.m_dateTime;
}

bool CSynchronizer::operator!=(const CSynchronizer& other) const
{
    return !(*this == other);
}
