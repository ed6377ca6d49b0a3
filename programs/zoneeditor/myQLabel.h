#pragma once

#include "DepthMap.h"
#include "Zone.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QList>

// The drawing canvas: shows the camera image, marks the pixels without
// depth, paints every zone and builds the current zone's polygon with the
// mouse (left: add a vertex, middle: close, right: vertex menu).
class myQLabel : public QLabel
{
    Q_OBJECT
public:
    explicit myQLabel(QWidget* parent = nullptr);

    void setCurrentImage(QImage image);
    void setCurrentZone(Zone* zone);
    Zone* getCurrentZone() const { return currentZone; }
    bool isImageLoaded() const { return imageLoaded; }

    // Painting inputs, written by the window before it asks for a repaint.
    QList<Zone> zones;
    DepthMap depthMap;
    QColor lineColor = Qt::blue;
    QColor pointColor = Qt::yellow;
    int penWidth = 2;

    void drawNoDepth(QPainter& painter);
    void drawZone(QPainter& painter, const Zone& zone, bool highlighted);

signals:
    void updateCurrentZones(Zone* newCurrentZone);

public slots:
    void rightClickMenu(const QPoint& point, bool del);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void closeCurrentZone();
    void changed();

    QImage currentImage;
    QImage shownImage;
    Zone* currentZone = nullptr;
    bool imageLoaded = false;
};
