#pragma once

#include "CSynchronizer.h"
#include "DataEvent.h"
#include "mroAbstractView.h"

#include <QSharedPointer>

#include <list>

class QPainter;
class QRect;
class vyrDataEvent;
class vyrViewEventTimelinePrivate;

// The event timeline: a 640 x 480 window showing, for the last 64 seconds,
// when each recognised event was active. One row per (event name, actor), one
// bar per interval coloured by alarm level, the present at the right edge,
// 100 ms per pixel.
class vyrViewEventTimeline : public mroAbstractView
{
    Q_OBJECT
public:
    vyrViewEventTimeline();
    // A fresh view (own widget, no rows) with the source's toolkit state.
    vyrViewEventTimeline(const vyrViewEventTimeline& other);
    ~vyrViewEventTimeline() override;

    QWidget* widget() override;

    // Fixes the window to 640 x 480 and titles it "Event time line".
    void init();
    // Merges the frame's events into the rows at the stamp `now`, then drops
    // what is older than the window.
    void setEvents(std::list<QSharedPointer<vyrDataEvent>> events, CSynchronizer now);
    // Drops, per row, the oldest interval when it ended more than 64 s before
    // the current time; rows left without interval go.
    void removeOldEvents();
    // Repaints the whole window now.
    void updateDisplay();

protected:
    std::list<DataEvent> rows;
    CSynchronizer currentTime;

private:
    void paintTimeline(QPainter& painter, const QRect& area) const;
    vyrViewEventTimelinePrivate* d();
    const vyrViewEventTimelinePrivate* d() const;
};

// Creator of the toolkit's view-factory form.
mroAbstractView* createvyrViewEventTimeline();
