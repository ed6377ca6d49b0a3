#pragma once

// Care-room scenes for the depth people detection: what a room watched for a
// patient holds. Each scene is one situation (a person seated or lying for
// minutes, standing still, in view from the first frame, still there from
// the first frame standing, seated or lying, two people walking side by
// side, a seated person far from the camera, with someone passing in front
// of them, people walking about, a short person close below a steep camera,
// a floor lamp beside people, a tall person far away, two people standing
// close together near the camera, blank depth frames, a person standing
// with the feet wide apart, one with an arm raised, one with their back to a wall-high cupboard)
// in a room drawn from the scene's number: rooms of 6 to 8 m, the camera in
// a corner 1.4 to 2.8 m high, tilted 5 to 45 degrees down, people of 1.40 to
// 2.00 m at 1 to 6 m from it, placed where the camera sees them whole. The
// training tool and the benchmarks share them; a scene is fully given by its
// situation and number (fixed seeds). Numbers below trainingScenes::
// kHeldOutFirst train, the others are held out.

#include <QByteArray>

#include <string>

namespace trainingScenes {

enum class Situation {
    Walking,        // one to three people walk about and stand, never nearer each other than 0.5 m
    SeatedLong,     // a person walks in, sits still (150 s unless told), stands up and leaves
    SeatedFar,      // the same on a chair 4.6 to 5.4 m from the camera
    SideBySide,     // two people walk side by side, 0.5 m apart, and stop together
    PresentAtStart, // a person stands in view from the first frame, then walks about and leaves
    LyingFloor,     // a person walks in, lies on the floor, stays, gets up and leaves
    StandingStill,  // a person walks in and stands still
    StillStartStanding, // a person stands still in view from the first frame (6 s unless told), then walks out
    StillStartSeated,   // a person sits still on a chair from the first frame, then stands up and leaves
    StillStartLying,    // a person lies still on the floor from the first frame, then gets up and leaves
    SeatedWalkerPasses, // a person seated 5.2 to 6 m from the camera (20 s unless told); another walks in front
    BlankFrames,        // a person walks about; some depth frames are blank (all 0 or all 65535), one run of 30
    UnderCamera,    // a short person (1.40 to 1.60 m) walks to 0.9 to 1.5 m in front of a camera 2.6 to 2.8 m up,
                    // tilted 40 to 45 degrees down: head and shoulders only in view, then leaves
    FloorLamp,      // a person walks about a room with a floor lamp of a person's height at the image's side edge
    TallFar,        // a tall person (1.90 to 2.00 m) walks to 5.2 to 5.8 m from the camera and stands there
    CloseTogether,  // two people walk in side by side, 0.5 m apart, and stand 2.0 to 2.6 m from the camera
    WideStance,     // a person walks in, stands still with the feet apart (0.30 to 0.42 of their height) and leaves
    RaisedArm,      // a person walks in with the right arm lifted sideways (60 to 170 degrees), stands still and leaves
    NearWall,       // a person stands with their back 0.05 to 0.15 m from a wall-high cupboard's front, then leaves
    Count
};

const char* situationName(Situation s);
// The situation of a name; Situation::Count for an unknown one.
Situation situationOf(const std::string& name);

struct CareRoomOptions
{
    // Seconds seated, lying or standing still; a negative value takes the
    // situation's own (150 s seated, 60 s lying or standing, 30 s far, 6 s
    // from the first frame, 20 s seated with someone passing, 8 s with the
    // feet apart, an arm raised or at the cupboard).
    double stillSeconds = -1;
};

// The scene's JSON text (one camera "cam0", 640 x 480, 30 frames a second,
// a floor zone for the ground plane).
QByteArray careRoomJson(Situation situation, int number, const CareRoomOptions& options = CareRoomOptions());

} // namespace trainingScenes
