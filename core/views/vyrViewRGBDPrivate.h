#pragma once

#include "ContextElement.h"
#include "MyQGraphicsScene.h"
#include "mroAbstractView.h"
#include "vyrAbstractDataCalibrationWithDepth.h"

#include <QColor>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QList>
#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <map>
#include <utility>
#include <vector>

class vyrDataActor;
class vyrDataEvent;
class vyrDataImage;

// Fields of the RGB-D display. The scene owns every graphics item.
class vyrViewRGBDPrivate : public mroAbstractViewPrivate
{
public:
    vyrViewRGBDPrivate();
    // Takes the toolkit's part of a source view; everything else is fresh.
    explicit vyrViewRGBDPrivate(const mroAbstractViewPrivate& toolkitPart);
    vyrViewRGBDPrivate(const vyrViewRGBDPrivate&) = delete;
    ~vyrViewRGBDPrivate() override;

    MyQGraphicsScene scene;
    QGraphicsView view;
    QSharedPointer<vyrDataImage> colorImage;
    QSharedPointer<vyrDataImage> depthImage;
    vyrAbstractDataCalibrationWithDepth calibration;
    std::list<ContextElement> contextElements;
    std::vector<double> groundPlaneCoef;
    std::list<QSharedPointer<const vyrDataActor>> actors;
    std::list<QSharedPointer<vyrDataEvent>> events;
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> feetPositions;
    std::list<cv::Point3f> debugPoints;
    std::list<cv::Point3f> groundPoints;
    std::vector<QColor> colors;
    QGraphicsPixmapItem* maskItem = nullptr;
    QList<QGraphicsItem*> blobItems;
    QList<QGraphicsItem*> objectItems;
    QSharedPointer<vyrDataImage> displayImage;
    // The scene drawn by the last updateDisplay() is captured into
    // displayImage only when the picture is asked for (getDisplay) or before
    // the scene changes; the frame rate, drawn after it, stays out of it.
    bool capturePending = false;
    QGraphicsItem* frameRateItem = nullptr;
    int frameRate = 0;

private:
    void build();
};
