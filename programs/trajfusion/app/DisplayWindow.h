#pragma once

#include <QColor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <vector>

class QGraphicsItem;

// The fusion program's window: camera 0 on the left, camera 1 on the right,
// with the lines, boxes and labels the master asks for. Any key pressed in
// it becomes keyPressed(). Each drawing cycle's two images cover what the
// cycle before drew; only the last two cycles' items are kept.
class DisplayWindow : public QObject
{
    Q_OBJECT
public:
    DisplayWindow();
    ~DisplayWindow() override;

    static QVector<QColor> initVectorColor();
    void update();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QGraphicsScene& graphicsScene() { return scene; }
    QGraphicsView& graphicsView() { return view; }

signals:
    void keyPressed();

public slots:
    void showImage(QImage image, int thread_id);
    void showLine(cv::Point2d pt1, cv::Point2d pt2, int index);
    void showThinLine(cv::Point2d pt1, cv::Point2d pt2, int index);
    void showRectangle(QRectF rect, int index);
    void showText(QString text, int x, int y, int index);
    // What the key-press work is doing, shown in the window's title.
    void showProgress(QString step);

private:
    QColor colour(int index) const;
    // Adds a drawing (not an image) of the current cycle.
    void addDrawing(QGraphicsItem* item);

    QGraphicsScene scene;
    QGraphicsView view;
    QVector<QColor> colours;

    // A cycle begins with an image that follows a drawing or another image
    // of the same camera; the items of the cycle before the previous one
    // are dropped then, hidden as they are under newer images.
    std::vector<QGraphicsItem*> previousCycle;
    std::vector<QGraphicsItem*> currentCycle;
    bool cycleHasDrawings = false;
    bool cycleHasImage[3] = {false, false, false}; // camera 0, camera 1, elsewhere
};
