#pragma once

#include "mroAbstractView.h"
#include "vyrEventTimelineWidget.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QList>

// Fields of the event timeline's private part. Nothing is drawn through the
// scene: the widget paints the timeline itself.
class vyrViewEventTimelinePrivate : public mroAbstractViewPrivate
{
public:
    vyrViewEventTimelinePrivate();
    // Takes the toolkit's part of a source view; everything else is fresh.
    explicit vyrViewEventTimelinePrivate(const mroAbstractViewPrivate& toolkitPart);
    vyrViewEventTimelinePrivate(const vyrViewEventTimelinePrivate&) = delete;
    ~vyrViewEventTimelinePrivate() override;

    QGraphicsScene scene;
    vyrEventTimelineWidget view;
    QGraphicsPixmapItem* pixmapItem = nullptr;
    QList<QGraphicsItem*> items;

private:
    void build();
};
