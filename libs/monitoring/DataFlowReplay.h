#pragma once

#include "CSynchronizer.h"

struct ChainFrame;

#include <QDateTime>

#include <opencv2/core/mat.hpp>

class vyrAbstractProcessDataFlowReader;

// Takes the frames of a replay from a data-flow reader, one call per pass of
// a program's frame loop, and says what the pass does with each: process
// it, drop it (before the wanted start) or end the replay.
//
// The end is tested before the start, so that a reading window holding no
// frame (the reader reports the stop without ever reaching the start) ends
// the replay instead of dropping frames forever; and every frame is tested
// against the wanted stop time itself. A frame whose depth or colour image
// holds no pixels is read again once; a second one in a row ends the replay
// with a message.
class DataFlowReplay
{
public:
    enum Step
    {
        Frame,       // depth(), colour() and stamp() hold the frame to process
        BeforeStart, // the frame was dropped: the wanted start is not reached
        End          // the replay is over
    };

    // The reader's wanted start and stop must be set before the first call.
    explicit DataFlowReplay(vyrAbstractProcessDataFlowReader& reader);

    Step next();

    // The next frame to process (those before the wanted start dropped): its
    // images and its stamp, numbered from 1 in the order of processing, in
    // `frame`. False when the replay is over.
    bool nextFrame(ChainFrame& frame);

    // With the step trace on, each reading is preceded by the line
    // "reader - getDataFlow" and the start and stop tests by "reader - has
    // reached start and/or stop".
    bool trace = false;

    // The images of the last frame, which belong to the reader (depth first
    // in its list, colour last), and its recorded stamp.
    const cv::Mat& depth() const { return m_depth; }
    const cv::Mat& colour() const { return m_colour; }
    const CSynchronizer& stamp() const { return m_stamp; }

    // The wanted stop of the reader as a local date-time (invalid when its
    // fields name no valid date and time).
    QDateTime wantedStop() const;

private:
    vyrAbstractProcessDataFlowReader& m_reader;
    cv::Mat m_depth;
    cv::Mat m_colour;
    CSynchronizer m_stamp;
    unsigned int m_processed = 0;
};
