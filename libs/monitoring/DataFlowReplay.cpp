/*
 * Turns a recording reader's output into frames to process, by testing each reading against the
 * wanted time window and for missing pixels. nextFrame() calls next() until it yields a frame or
 * the end, then copies the images and stamp it left in the members and numbers them.
 */
#include "monitoring/DataFlowReplay.h"

#include "monitoring/ChainFrame.h"

#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrDataImage.h"

#include <QList>

#include <iostream>

namespace
{

cv::Mat imageOf(vyrAbstractData* data)
{
    // The cast gives null for a null pointer or another data type, which then counts as an image
    // without pixels.
    const auto* image = qobject_cast<vyrDataImage*>(data);
    return image ? image->getImage() : cv::Mat();
}

} // namespace

DataFlowReplay::DataFlowReplay(vyrAbstractProcessDataFlowReader& reader) : m_reader(reader)
{
}

QDateTime DataFlowReplay::wantedStop() const
{
    const QDate date(m_reader.wantedStopYear, m_reader.wantedStopMonth, m_reader.wantedStopDay);
    const QTime time(m_reader.wantedStopHour, m_reader.wantedStopMinute, m_reader.wantedStopSecond,
                     m_reader.wantedStopMillisecond);
    // An impossible date, such as month 13, gives an invalid date-time, and next() then skips its
    // own comparison with the stop.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

DataFlowReplay::Step DataFlowReplay::next()
{
    const QDateTime stop = wantedStop();
    for (int attempt = 0;; ++attempt) {
        // The previous frame's matrices go back to the reader first.
        m_depth = cv::Mat();
        m_colour = cv::Mat();
        if (trace)
            std::cout << "reader - getDataFlow" << std::endl;
        QList<vyrAbstractData*>& images = m_reader.getDataFlow();
        m_depth = images.isEmpty() ? cv::Mat() : imageOf(images.first());
        m_colour = images.isEmpty() ? cv::Mat() : imageOf(images.last());
        m_stamp = m_reader.getSynchronizer();
        if (trace)
            std::cout << "reader - has reached start and/or stop" << std::endl;
        if (m_reader.HasReachedWantedStopTime())
            return End;
        const QDateTime recorded = m_stamp.getDateTime();
        // Strictly later: with a stop at 10:00:00.000, a frame stamped exactly then is still
        // played and one at 10:00:00.040 ends the replay.
        if (stop.isValid() && recorded.isValid() && recorded > stop)
            return End;
        // Tested before the images, so a frame without pixels ahead of the start is simply dropped
        // and does not use up the second reading.
        if (!m_reader.HasReachedWantedStartTime())
            return BeforeStart;
        if (!m_depth.empty() && !m_colour.empty())
            return Frame;
        // On attempt 0 the loop reads again; on attempt 1 it gives up. The count restarts with
        // each call.
        if (attempt > 0) {
            std::cout << "\nNo " << (m_depth.empty() ? "depth" : "colour")
                      << " image in two frames in a row from the recording in "
                      << m_reader.getDir().toLocal8Bit().constData() << ": the replay ends." << std::endl;
            return End;
        }
    }
}

bool DataFlowReplay::nextFrame(ChainFrame& frame)
{
    for (;;) {
        const Step step = next();
        if (step == End)
            return false;
        if (step == Frame)
            break;
    }
    frame.colour.setImage(m_colour);
    frame.depth.setImage(m_depth);
    frame.stamp = m_stamp;
    // Replaces the frame number in the caller's copy only; m_stamp keeps the recorded one. Dropped
    // frames are not counted.
    frame.stamp.setFrameNumber(++m_processed);
    frame.index = m_processed;
    return true;
}
