#pragma once

#include <QList>
#include <QPoint>
#include <QString>

// One named polygon drawn on the camera image, vertices in image pixels
// (column, row) in the order they were clicked. Only closed zones are saved.
struct Zone
{
    QString name;
    QList<QPoint> points;
    bool closed = false;
};
