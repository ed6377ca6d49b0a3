#pragma once

#include "Vec3.h"

#include <QString>

// Ground truth of one person in one frame, as seen by one camera. Room
// coordinates are metres with z up; camera coordinates are the system's
// camera space: millimetres, x right, y down, z along the optical axis.
struct PersonTruth
{
    int id = 0;
    QString posture; // standing, sitting, lying
    QString action;  // walk, wait, turn, sit, standup, lie
    Vec3 headRoom, headCamera;
    bool headInImage = false;
    double headU = -1, headV = -1;
    int boxX = 0, boxY = 0, boxW = 0, boxH = 0; // image box of the visible pixels
    int visiblePixels = 0;
    Vec3 boxRoomMin, boxRoomMax;     // 3-D box in room coordinates
    Vec3 boxCameraMin, boxCameraMax; // 3-D box in camera coordinates
    Vec3 positionRoom, positionCamera; // floor point under the pelvis
    // The person's 3-D size as the people detection measures it (the actor's
    // 3-D information), from the articulated body: height of the highest
    // point above the floor, horizontal extent across the facing direction
    // (width) and along it (depth), all millimetres; highest and lowest body
    // points and the centre of the body's box in camera millimetres.
    double height3D = 0, width3D = 0, depth3D = 0;
    Vec3 highestCamera, lowestCamera, centroidCamera;
    Vec3 footRoom[2], footCamera[2];   // ankles: left, right
    QString heelStrike;                // "", "left", "right" or "both": strikes since the previous frame
};
