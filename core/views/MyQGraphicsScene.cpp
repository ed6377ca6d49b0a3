/*
 * Maps single key presses to flips of the public layer switches or to steps of the trajectory
 * length. Nothing is redrawn here, so a change shows when the display next draws.
 */
#include "MyQGraphicsScene.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

MyQGraphicsScene::MyQGraphicsScene(QObject* parent) : QGraphicsScene(parent) {}

void MyQGraphicsScene::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: displayOn = !displayOn; break;
    case Qt::Key_B: showBlobs = !showBlobs; break;
    case Qt::Key_Z: showZones = !showZones; break;
    case Qt::Key_G: showGround = !showGround; break;
    case Qt::Key_D: showDepth = !showDepth; break;
    case Qt::Key_A: showActors = !showActors; break;
    case Qt::Key_T: showTrajectories = !showTrajectories; break;
    case Qt::Key_E: showEvents = !showEvents; break;
    case Qt::Key_I: showInfos = !showInfos; break;
    case Qt::Key_F: showFeet = !showFeet; break;
    case Qt::Key_W: showFrameRate = !showFrameRate; break;
    case Qt::Key_L: showDebugPoints = !showDebugPoints; break;
    case Qt::Key_P: showGroundPoints = !showGroundPoints; break;
    case Qt::Key_Plus:
        // The limit is tested before the step, so the length stays within 0..100 as long as it is
        // a multiple of 5: from 30, fourteen presses reach 100 and the next does nothing.
        if (trajectoryLength < longestTrajectoryLength)
            trajectoryLength += 5;
        break;
    case Qt::Key_Minus:
        if (trajectoryLength > 0)
            trajectoryLength -= 5;
        break;
    default: break;
    }
}

void MyQGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    Q_UNUSED(button);
}
