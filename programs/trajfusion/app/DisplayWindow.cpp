/*
 * Shows the two cameras' images side by side in one graphics scene and lays lines, boxes and
 * labels over them. Everything shown is appended to currentCycle, and showImage() alone decides
 * when a new cycle begins. A cycle's images must therefore arrive before its drawings, as an image
 * that follows a drawing opens the next cycle.
 */
#include "DisplayWindow.h"

#include <QEvent>
#include <QGraphicsLineItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace {

const QString title = QStringLiteral("Trajectory fusion");

} // namespace

DisplayWindow::DisplayWindow()
{
    // Room for two images 640 wide: showImage() places camera 1 at x = 640.
    view.setFixedSize(1280, 480);
    view.setRenderHint(QPainter::Antialiasing);
    view.setScene(&scene);
    view.setVisible(true);
    view.installEventFilter(this);
    view.setWindowTitle(title);
    colours = initVectorColor();
}

DisplayWindow::~DisplayWindow()
{
    // The view is destroyed after this body, and its last events must not reach a filter whose
    // members are going.
    view.removeEventFilter(this);
}

QVector<QColor> DisplayWindow::initVectorColor()
{
    return {QColor(0, 0, 255),     QColor(0, 255, 0),   QColor(255, 0, 0),   QColor(0, 255, 255),
            QColor(255, 255, 0),   QColor(255, 0, 255), QColor(255, 255, 255), QColor(0, 0, 128),
            QColor(0, 128, 0),     QColor(128, 0, 0),   QColor(0, 128, 128), QColor(128, 128, 0),
            QColor(128, 0, 128),   QColor(128, 128, 128)};
}

QColor DisplayWindow::colour(int index) const
{
    // Valid indexes are 0 to 13; any other, such as -1 or 14, gives black instead of failing.
    return colours.value(index, QColor(Qt::black));
}

void DisplayWindow::update()
{
    view.setVisible(true);
}

bool DisplayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        emit keyPressed();
        // Returning true consumes the key, so the view does not also act on it, for instance by
        // scrolling.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DisplayWindow::showImage(QImage image, int thread_id)
{
    // Ids other than 0 and 1 share slot 2, and their images stay at the scene's origin.
    const int side = thread_id == 0 || thread_id == 1 ? thread_id : 2;
    if (cycleHasDrawings || cycleHasImage[side]) {
        // Deleting an item also takes it out of the scene. The swap below moves these freed
        // pointers into currentCycle, where clear() drops them.
        for (QGraphicsItem* item : previousCycle)
            delete item;
        previousCycle.swap(currentCycle);
        currentCycle.clear();
        cycleHasDrawings = false;
        cycleHasImage[0] = cycleHasImage[1] = cycleHasImage[2] = false;
    }
    cycleHasImage[side] = true;
    QGraphicsPixmapItem* item = scene.addPixmap(QPixmap::fromImage(image));
    item->setFlag(QGraphicsItem::ItemIsMovable);
    if (thread_id == 0)
        item->setPos(0, 0);
    else if (thread_id == 1)
        item->setPos(640, 0);
    currentCycle.push_back(item);
    update();
}

void DisplayWindow::addDrawing(QGraphicsItem* item)
{
    currentCycle.push_back(item);
    cycleHasDrawings = true;
    update();
}

void DisplayWindow::showLine(cv::Point2d pt1, cv::Point2d pt2, int index)
{
    addDrawing(scene.addLine(pt1.x, pt1.y, pt2.x, pt2.y, QPen(colour(index), 2)));
}

void DisplayWindow::showThinLine(cv::Point2d pt1, cv::Point2d pt2, int index)
{
    addDrawing(scene.addLine(pt1.x, pt1.y, pt2.x, pt2.y, QPen(colour(index), 1)));
}

void DisplayWindow::showRectangle(QRectF rect, int index)
{
    addDrawing(scene.addRect(rect, QPen(colour(index), 2)));
}

void DisplayWindow::showText(QString text, int x, int y, int index)
{
    QGraphicsTextItem* item = scene.addText(text);
    item->setPos(x, y);
    item->setDefaultTextColor(colour(index));
    addDrawing(item);
}

void DisplayWindow::showProgress(QString step)
{
    view.setWindowTitle(title + QStringLiteral(" - matching: ") + step);
}
