#pragma once

#include "Vec3.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

// A synthetic scene: room, furniture, zones, cameras, people and their
// timelines, read from a JSON file. Room coordinates are metres with the
// floor at z = 0 and z up; angles in the file are degrees; colours are
// [R, G, B] from 0 to 255.
class SceneDescription
{
public:
    struct Camera
    {
        QString name = "cam0";
        int width = 640, height = 480;
        double fx = 525, fy = 525, cx = 320, cy = 240;
        Vec3 position{0.3, 0.3, 2.5};
        double yaw = 45;  // viewing direction on the floor, degrees from +x towards +y
        double tilt = 25; // downward tilt, degrees
    };

    struct Furniture
    {
        QString name;
        QString type = "box"; // box, cylinder, chair, table, bed
        Vec3 centre;          // floor centre (z ignored)
        Vec3 size{1, 1, 1};   // length along yaw, width, height (box kinds)
        double radius = 0.3;  // cylinder
        double yaw = 0;       // degrees; for a chair, the direction a seated person faces
        Vec3 colour{150, 110, 70};
        double seatHeight = 0.45; // chair
    };

    struct Zone
    {
        QString name;
        std::vector<Vec3> points; // floor polygon (z = 0)
    };

    struct Action
    {
        enum Kind { Walk, Wait, Turn, Sit, StandUp, Lie, Leave, Enter };
        Kind kind = Wait;
        std::vector<Vec3> waypoints; // walk
        double speed = 1.0;          // walk, m/s
        double stepLength = 0.65;    // walk, m
        double duration = 1.0;       // wait, turn, sit, stand up, lie (seconds)
        double heading = 0;          // turn, lie: degrees
        bool hasTowards = false;
        Vec3 towards;                // turn: face this floor point
        QString target;              // sit: chair name; lie: bed name (empty: the floor)
        Vec3 at;                     // lie on the floor: pelvis position; enter: floor position
        bool hasAt = false;          // enter: "at" given (else where the person left)
        bool hasHeading = false;     // enter: "heading" given
        double after = 0;            // enter: seconds away since leaving
        QString label;               // walk: name given to the walk in the ground truth
    };

    struct Person
    {
        int id = 1;
        double height = 1.75;
        double build = 1.0; // width scale of torso and limbs
        double stance = 0;  // metres between the ankles when standing; 0: the hips' width
        double raisedArm = 0; // degrees the right arm is lifted sideways (0 hanging, 90 level, 180 straight up)
        Vec3 skin{224, 172, 140};
        Vec3 hair{60, 40, 25};
        Vec3 shirt{40, 90, 170};
        Vec3 trousers{50, 50, 60};
        Vec3 shoes{30, 25, 20};
        double enter = 0;  // seconds from the start
        Vec3 start;        // floor position at entry
        double heading = 0; // degrees
        std::vector<Action> actions;
    };

    struct Sensor
    {
        bool enabled = true;
        double minRange = 0.5, maxRange = 7.0; // metres; no depth outside
        double baseline = 0.075;               // projector to the right of the camera, metres
        double disparityNoise = 0.07;          // pixels (standard deviation)
        double disparityStep = 0.125;          // pixels (quantisation)
        double dropout = 0.002;                // probability of a random missing pixel
        double edgeDropout = 0.6;              // probability of a missing pixel at a depth step
        double edgeStep = 0.05;                // relative depth step that counts as an edge
        double grazingCos = 0.12;              // surfaces seen flatter than this give no depth
        double colourNoise = 3.0;              // colour noise amplitude (levels)
        double flyingPixels = 0.3;             // probability of a depth between the two sides of a depth step
        double hairDropout = 0.6;              // probability of no depth on hair (absorbs the projector's light)
        double darkDropout = 0.3;              // probability of no depth on the darkest surfaces
        double darkLevel = 40;                 // surfaces darker than this (luminance) lose depth, more so when darker
        // Frames the camera sends without depth (a lost projector pattern,
        // filler frames): every depth of frames first to last (inclusive)
        // is `value` (0 no reading, 65535 saturated); colour and truth are
        // those of the scene.
        struct Blank
        {
            int first = 0, last = 0;
            int value = 0;
        };
        std::vector<Blank> blankFrames;
        // The depth value of frame `frame` when it is blank, -1 otherwise.
        int blankValue(int frame) const
        {
            for (const Blank& b : blankFrames)
                if (frame >= b.first && frame <= b.last)
                    return b.value;
            return -1;
        }
    };

    // A lamp that is switched on at "on" and off at "off" (seconds).
    struct Lamp
    {
        Vec3 position;
        double intensity = 0.5;
        double on = 0;
        double off = 1e300;
    };

    // Light of the colour images: an ambient (daylight) part drifting
    // linearly from ambientStart to ambientEnd over the scene, the room's
    // light, and lamps; the lights cast shadows when shadows is set.
    struct Lighting
    {
        double ambientStart = 0.4, ambientEnd = 0.4;
        double main = 0.6; // the room's light, always on
        bool shadows = true;
        std::vector<Lamp> lamps;
    };

    QString name = "scene";
    QDateTime start;   // local time of frame 0
    double fps = 30;
    double duration = 10; // seconds
    std::uint64_t seed = 1;
    Sensor sensor;
    Vec3 roomSize{6, 5, 2.8};
    Vec3 wallColour{205, 200, 190};
    Vec3 floorColour{150, 120, 90};
    Vec3 lightPosition; // defaults to the room centre under the ceiling
    Lighting lighting;
    bool variedClothing = true; // colours a person does not give are drawn from the seed
    std::vector<Furniture> furniture;
    std::vector<Zone> zones;
    std::vector<Camera> cameras;
    std::vector<Person> people;

    // Limits of a scene file, so that a typing slip cannot exhaust memory or disk.
    static constexpr int kMaxImageSide = 2048;
    static constexpr int kMaxCameras = 8;
    static constexpr int kMaxFrames = 36000; // 20 minutes at 30 frames a second
    static constexpr int kMaxPersonId = 65535; // label images hold the identifier in 16 bits; 0 is no person

    int frameCount() const;
    // Ambient light level at a time (seconds from the start).
    double ambientAt(double t) const;
    // Time stamp of a frame: start plus the frame's time, rounded to the millisecond.
    QDateTime frameTime(int frame) const;
    const Furniture* findFurniture(const QString& name) const;

    // Parses a scene; on failure returns false and describes the fault.
    static bool fromJson(const QByteArray& json, SceneDescription& scene, QString* error);
    static bool fromFile(const QString& path, SceneDescription& scene, QString* error);
};
