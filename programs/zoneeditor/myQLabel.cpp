/*
 * Shows the camera image with the zones drawn over it and turns mouse clicks into edits of the
 * current zone. The left button adds a vertex, the middle button closes the zone, and the right
 * button opens a menu to delete a vertex or close the zone. Edits are made directly through the
 * currentZone pointer, then changed() tells the main window and asks for a repaint. Painting
 * starts again from the clean image, so nothing drawn earlier has to be erased.
 */
#include "myQLabel.h"

#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>

#include <cmath>

myQLabel::myQLabel(QWidget* parent) : QLabel(parent)
{
    setText("NO IMAGE TO DISPLAY");
}

void myQLabel::setCurrentImage(QImage image)
{
    // The widget gets exactly the image's size, so mouse positions can be used directly as image
    // pixels and depth map cells.
    setFixedSize(image.size());
    currentImage = image;
    shownImage = image;
    setPixmap(QPixmap::fromImage(image));
    update();
    imageLoaded = true;
    // This runs for each new image; the unique connection keeps one edit from being reported
    // several times.
    connect(this, SIGNAL(updateCurrentZones(Zone*)), window(), SLOT(updateCurrentZone(Zone*)),
            Qt::UniqueConnection);
}

void myQLabel::setCurrentZone(Zone* zone)
{
    currentZone = zone;
    update();
}

void myQLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (shownImage.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    shownImage = currentImage;
    painter.drawImage(0, 0, shownImage);
    drawNoDepth(painter);
    for (const Zone& zone : zones) {
        // The current zone is matched by name and left for last, so its thicker lines lie on top.
        // It is drawn through the pointer and so shows the latest edit.
        if (currentZone && zone.name == currentZone->name)
            continue;
        drawZone(painter, zone, false);
    }
    if (currentZone)
        drawZone(painter, *currentZone, true);
}

void myQLabel::drawNoDepth(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine));
    // The pixels are collected first and drawn with a single call, which is far cheaper than one
    // call per pixel.
    QPolygon missing;
    for (int r = 0; r < depthMap.size(); ++r) {
        const QVector<float>& row = depthMap[r];
        for (int c = 0; c < row.size(); ++c) {
            if (!DepthMapFile::usable(row[c]))
                missing << QPoint(c, r);
        }
    }
    painter.drawPoints(missing);
    painter.restore();
}

void myQLabel::drawZone(QPainter& painter, const Zone& zone, bool highlighted)
{
    painter.save();
    const int factor = highlighted ? 2 : 1;
    QPen edge(QBrush(lineColor), penWidth * factor, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(edge);
    const QList<QPoint>& p = zone.points;
    // A single vertex has no edge, so it is drawn as a point.
    if (p.size() == 1)
        painter.drawPoint(p.first());
    for (int i = 0; i + 1 < p.size(); ++i)
        painter.drawLine(p[i], p[i + 1]);
    if (zone.closed && p.size() > 1) {
        painter.drawLine(p.last(), p.first());
    } else if (!zone.closed && p.size() > 2) {
        // An open zone with three or more vertices shows its missing last edge dashed, as a
        // preview of the closed shape.
        QPen dashed = edge;
        dashed.setDashPattern({5.0, 5.0});
        painter.setPen(dashed);
        painter.drawLine(p.last(), p.first());
    }
    const int w = penWidth * factor;
    painter.setPen(QPen(QBrush(pointColor), w, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // QRect includes both corners, hence the - 1: for w = 4 and x = 100 the box runs from 96 to
    // 103, which is 8 pixels wide.
    for (const QPoint& v : p)
        painter.drawEllipse(QRect(QPoint(v.x() - w, v.y() - w), QPoint(v.x() + w - 1, v.y() + w - 1)));
    painter.restore();
}

void myQLabel::changed()
{
    emit updateCurrentZones(currentZone);
    update();
}

// The caller must have checked that a zone is selected. changed() comes before the message box,
// which blocks until it is dismissed, so the window already knows about the closing.
void myQLabel::closeCurrentZone()
{
    currentZone->closed = true;
    changed();
    QMessageBox::information(this, "Zone close", "The zone has been closed correctly!", QMessageBox::Ok);
}

void myQLabel::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    switch (event->button()) {
    case Qt::LeftButton: {
        if (!currentZone) {
            QMessageBox::information(this, "No zone selected",
                                     "Select a zone to modify it or create a new one before drawing!",
                                     QMessageBox::Ok);
            return;
        }
        if (currentZone->closed) {
            QMessageBox box;
            box.setWindowTitle("Zone already closed");
            box.setText("This zone has already been closed. \n What do you want to do with it?");
            QPushButton* reopen = box.addButton("Re-open zone", QMessageBox::ActionRole);
            QPushButton* restart = box.addButton("Delete and restart", QMessageBox::ActionRole);
            box.addButton(QMessageBox::Cancel);
            box.exec();
            if (box.clickedButton() == reopen) {
                currentZone->closed = false;
                changed();
            } else if (box.clickedButton() == restart) {
                currentZone->points.clear();
                currentZone->closed = false;
                changed();
            }
            // The click that raised the question never adds a vertex, even after the zone is
            // re-opened. Cancel leaves the zone as it was.
            return;
        }
        // Saving computes a vertex's camera position from its depth, so a pixel without usable
        // depth is refused.
        if (!DepthMapFile::usable(DepthMapFile::at(depthMap, at.x(), at.y()))) {
            QMessageBox::warning(
                this, "No depth here",
                "There is no depth information available at this point. \n Please select another point.",
                QMessageBox::Ok);
            return;
        }
        currentZone->points.append(at);
        changed();
        return;
    }
    case Qt::MiddleButton:
        if (currentZone && !currentZone->closed && currentZone->points.size() > 2)
            closeCurrentZone();
        return;
    case Qt::RightButton: {
        if (!imageLoaded || !currentZone)
            return;
        // Finds the nearest vertex within 15 pixels: with vertices 12 and 10 pixels away, the
        // second is taken. One at exactly 15 becomes the candidate but fails the strict test
        // below, so Delete stays disabled.
        double best = 15.0;
        QPoint candidate;
        for (const QPoint& v : currentZone->points) {
            const double distance = std::hypot(double(v.x() - at.x()), double(v.y() - at.y()));
            if (distance <= best) {
                best = distance;
                candidate = v;
            }
        }
        if (best < 15.0)
            rightClickMenu(candidate, true);
        else
            rightClickMenu(QPoint(), false);
        return;
    }
    default:
        return;
    }
}

void myQLabel::rightClickMenu(const QPoint& point, bool del)
{
    if (!currentZone)
        return;
    QMenu menu;
    QAction* remove = menu.addAction("Delete");
    remove->setEnabled(del);
    QAction* close = menu.addAction("Close zone");
    close->setEnabled(!currentZone->closed && currentZone->points.size() > 2);
    QAction* chosen = menu.exec(QCursor::pos());
    // The menu returns null when it is dismissed without a choice.
    if (!chosen)
        return;
    // The choice is recognised by its label, so this text must match the one given to addAction.
    if (chosen->text() == "Delete") {
        // The vertex is looked up by its coordinates; if two vertices share a pixel, the first in
        // the list is removed.
        const int index = currentZone->points.indexOf(point);
        if (index >= 0)
            currentZone->points.removeAt(index);
        // Two points enclose no area, so deleting a vertex of a closed triangle opens the zone
        // again.
        if (currentZone->points.size() <= 2)
            currentZone->closed = false;
        changed();
    } else if (chosen->text() == "Close zone") {
        closeCurrentZone();
    }
}
