#pragma once

#include "mroAbstractView.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QSharedPointer>

class vyrDataImage;

// Fields of the plain display. The scene owns every item.
class vyrViewPrivate : public mroAbstractViewPrivate
{
public:
    vyrViewPrivate();
    // Takes the toolkit's part of a source view; everything else is fresh.
    explicit vyrViewPrivate(const mroAbstractViewPrivate& toolkitPart);
    ~vyrViewPrivate() override;

    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsPixmapItem* imageItem = nullptr;
    QGraphicsPixmapItem* maskItem = nullptr;
    QList<QGraphicsItem*> blobItems;
    QList<QGraphicsItem*> objectItems;
    QSharedPointer<vyrDataImage> displayImage;

private:
    void build();
};
