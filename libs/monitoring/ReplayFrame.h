#pragma once

#include "monitoring/ChainFrame.h"

#include "CSynchronizer.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <utility>

#include <opencv2/core/types.hpp>

// A frame on its way through a replay program's steps: the frame as read
// and detected, and what the steps before hand to the steps after (the
// tracker's stamp, the frame's events, the feet found). Made anew for
// every frame.
struct ReplayFrame
{
    explicit ReplayFrame(ChainFrame& read) : frame(read) {}

    ChainFrame& frame;
    CSynchronizer tracked;
    std::list<QSharedPointer<vyrDataEvent>> events;
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> feet;
};
