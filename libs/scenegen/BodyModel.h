#pragma once

#include "Primitive.h"
#include "SceneDescription.h"

#include <QString>

#include <vector>

// One person of a scene: the timeline of actions turned into an articulated
// body at any time (pose, joints, shapes to render) with its ground truth in
// room coordinates. Walking uses a gait in which the feet alternate: each
// foot stays planted from its heel strike until the other foot strikes, then
// swings to its next footfall, so the heel strikes are exact.
class BodyModel
{
public:
    enum Posture { Standing, Sitting, Lying };
    enum Foot { Left = 0, Right = 1 };

    struct HeelStrike
    {
        double time = 0; // seconds from the scene start
        Foot foot = Left;
        Vec3 position;   // ankle position at the strike (room coordinates)
    };

    // One walk of the timeline, as a walking test would measure it.
    struct Walk
    {
        double start = 0, end = 0; // seconds from the scene start
        double distance = 0;       // metres along the path
        int steps = 0;             // heel strikes, the closing step included
        double stepLength = 0;     // metres
        double speed = 0;          // metres per second
        double cadence = 0;        // steps per minute
        QString label;             // the name the scene gives the walk
    };

    // Pose parameters at one instant.
    struct Pose
    {
        bool present = false;
        Vec3 pelvis;          // hip centre
        double heading = 0;   // facing direction, radians from +x
        double lean = 0;      // forward lean of the torso, radians
        double recline = 0;   // backward rotation of the whole body, radians (pi/2: lying on the back)
        Vec3 foot[2];         // ankle positions when upright
        double armSwing[2] = {0, 0};
        double elbowFlex = 0.2;
        Posture posture = Standing;
        const char* action = "wait";
    };

    // Joint positions of a pose (room coordinates).
    struct Joints
    {
        Vec3 head, neckTop, neckBase, shoulder[2], elbow[2], hand[2], hip[2], knee[2], ankle[2], toe[2], heel[2];
        Vec3 pelvis, chest;
        Vec3 forward, left, up; // body axes after lean and recline
    };

    BodyModel(const SceneDescription& scene, const SceneDescription::Person& person, int index);

    const SceneDescription::Person& person() const { return m_person; }
    int index() const { return m_index; }

    Pose poseAt(double t) const;
    Joints joints(const Pose& pose) const;
    // The shapes of the body; owner = index + 1.
    void primitives(const Joints& j, std::vector<Primitive>& out) const;

    const std::vector<HeelStrike>& heelStrikes() const { return m_strikes; }
    std::vector<Walk> walks() const;
    double headRadiusVertical() const { return 0.115 * m_scale; }

    static const char* postureName(Posture p);
    bool presentAt(double t) const;

private:
    struct State
    {
        Vec3 pos; // floor point under the pelvis when standing
        double heading = 0;
        Posture posture = Standing;
        Pose rest;     // the pose held in this state
        Vec3 spot;     // where the person stands when getting up again
        double spotHeading = 0;
    };

    struct Segment
    {
        SceneDescription::Action::Kind kind;
        double t0 = 0, t1 = 0;
        State from, to;
        // Walking.
        std::vector<Vec3> path;
        std::vector<double> cumulative;
        double speed = 1, step = 0.65, stepTime = 0.65;
        QString label;
        int steps = 0;
        std::vector<HeelStrike> contacts[2]; // per foot, first = standing position at t0
        std::vector<double> liftOff[2];      // per contact after the first: lift-off time of the swing
        // Sitting, lying: the standing pose at the spot.
        Pose spotPose;
    };

    Pose standingPose(const Vec3& floorPos, double heading) const;
    Pose sittingPose(const SceneDescription::Furniture& chair) const;
    Pose lyingPose(const Vec3& floorPos, double surface, double headDirection) const;
    static Pose blend(const Pose& a, const Pose& b, double u);
    void buildWalk(Segment& s) const;
    Vec3 pathPoint(const Segment& s, double dist) const;
    double pathHeading(const Segment& s, double dist) const;
    Pose walkPose(const Segment& s, double t) const;

    SceneDescription::Person m_person;
    int m_index;
    double m_scale;
    double m_hipHeight, m_ankleHeight, m_thigh, m_shin, m_hipHalf, m_footHalf;
    double m_stanceHalf; // the feet's offset from the body's middle when standing
    std::vector<Segment> m_segments;
    std::vector<HeelStrike> m_strikes;
    // Times when the person is out of the scene: [leave, enter) pairs.
    std::vector<std::pair<double, double>> m_away;
    Pose m_finalPose; // held after the last action
};
