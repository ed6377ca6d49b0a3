#pragma once

#include <QGraphicsScene>

class QGraphicsSceneMouseEvent;
class QKeyEvent;

// Scene of the RGB-D display. It holds the layer switches and the trajectory
// length, which keys typed into the window change and the display reads when
// it draws the next frame.
class MyQGraphicsScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit MyQGraphicsScene(QObject* parent = nullptr);

    bool displayOn = true;         // Esc: whole display
    bool showBlobs = true;         // B: actor boxes (and setBlobs rectangles)
    bool showZones = false;        // Z: zones of the scene context
    bool showGround = false;       // G: ground-plane quadrilateral
    bool showDepth = false;        // D: depth image as background
    bool showActors = false;       // A: actor pixels
    bool showTrajectories = true;  // T: trajectories
    bool showEvents = true;        // E: event list
    bool showInfos = false;        // I: actor information texts
    bool showFeet = true;          // F: feet circles
    bool showFrameRate = true;     // W: frame-rate text
    bool showDebugPoints = false;  // L: debug points
    bool showGroundPoints = false; // P: envelope of the ground points
    int trajectoryLength = 30;     // + and -: 0..longestTrajectoryLength in steps of 5

    // The longest trajectory length the keys reach; the trajectory layer
    // reads at most that many latest points of a trajectory.
    static constexpr int longestTrajectoryLength = 100;

protected:
    // Toggles the switch of the key, or changes the trajectory length; other
    // keys do nothing. Events are not passed on to the base scene.
    void keyPressEvent(QKeyEvent* event) override;
    // Clicks select and grab nothing.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
};
