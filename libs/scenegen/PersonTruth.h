#pragma once

#include "Vec3.h"

#include <QString>

#include <array>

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
    // What the camera would see of the person with nothing in front: image
    // box and pixels; the visible fraction is visiblePixels / unoccludedPixels
    // (0 when the person is outside the image).
    int unoccludedX = 0, unoccludedY = 0, unoccludedW = 0, unoccludedH = 0;
    int unoccludedPixels = 0;
    double visibleFraction = 0;
    int measuredPixels = 0; // pixels whose depth measures the person (the label image's pixels)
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

    // Skeleton: head centre, base of the neck, shoulders, hips, knees and
    // ankles (left before right), in room and camera coordinates and in the
    // image; visible when the person is seen at the joint's pixel.
    struct Joint
    {
        Vec3 room, camera;
        double u = -1, v = -1;
        bool inImage = false, visible = false;
    };
    enum JointName { Head, Neck, LeftShoulder, RightShoulder, LeftHip, RightHip, LeftKnee, RightKnee, LeftAnkle,
                     RightAnkle, JointCount };
    std::array<Joint, JointCount> skeleton;
    static const char* jointName(int joint)
    {
        static const char* const names[JointCount] = {"head",    "neck",     "leftShoulder", "rightShoulder",
                                                      "leftHip", "rightHip", "leftKnee",     "rightKnee",
                                                      "leftAnkle", "rightAnkle"};
        return names[joint];
    }
};
