// The detection with the committed models on generated scenes: nothing while
// the empty room is learnt, then the person who walks in as one "PERSON" at
// the true place; a small box is never a person; a person who stands still
// stays detected, at their height over the floor, and standing people's
// heights reach the top of their heads in every view, the back of the head
// turned to the camera too; a hand raised above the head is never taken for
// the head; a person seated still stays one object under one identifier; a
// person in view while the room is learnt is found once they move and leaves
// no ghost; two people side by side are two objects; a person lying on the
// floor is tracked with the sample configuration.

#include "CHarbor2VyrInterface.h"
#include "training-scenes/CareRoomScenes.h"
#include "GroundPlaneCorrection.h"
#include "ProcessPlugins.h"
#include "SceneGenerator.h"
#include "SceneWriter.h"
#include "training-scenes/TrainingScenes.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessFrameToFrameTracker.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>

using namespace Harbor2Vyr;

namespace {

const char* kRoom = R"({
  "name": "must-hold", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": %2, "seed": 11,
  "room": { "size": [6.0, 5.0, 2.8] },
  "furniture": %3,
  "cameras": [ %4 ],
  "zones": [ { "name": "floor", "points": [[0.1, 0.1], [5.9, 0.1], [5.9, 4.9], [0.1, 4.9]] } ],
  "people": %1 })";

struct Scene
{
    SceneDescription description;
    std::unique_ptr<SceneGenerator> generator;

    // The usual camera high in a corner, or one at 0.3 m looking along the floor.
    Scene(const char* people, double duration, const char* furniture = "[]", bool low = false)
        : Scene(people, duration, furniture,
                low ? R"({ "name": "cam0", "position": [0.3, 0.3, 0.3], "lookAt": [2.2, 2.0, 0.12] })"
                    : R"({ "name": "cam0", "position": [0.25, 0.25, 2.4], "lookAt": [3.0, 3.2, 0.6] })")
    {
    }
    Scene(const char* people, double duration, const char* furniture, const char* camera)
        : Scene(QString(kRoom).arg(people).arg(duration).arg(furniture).arg(camera).toUtf8())
    {
    }
    explicit Scene(const QByteArray& json)
    {
        QString error;
        if (!SceneDescription::fromJson(json, description, &error)) {
            ADD_FAILURE() << error.toStdString();
        }
        generator = std::make_unique<SceneGenerator>(description);
    }

    // The room's calibration and ground plane from the context the scene
    // writes, as the programs read them.
    bool groundPlane(vyrAbstractDataCalibrationWithDepth& calibration, std::vector<double>& plane)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vyr_context.xml");
        vyrDataContext context;
        if (!SceneWriter::writeContext(path, description, generator->renderer(0)) || !context.read(path) ||
            !calibration.read(path))
            return false;
        std::streambuf* out = std::cout.rdbuf(nullptr); // the fit names its elements
        plane = calibration.computePlaneEquationFromContextualObjects(&context);
        std::cout.rdbuf(out);
        return plane.size() == 4;
    }
};

class MustHold : public ::testing::Test
{
protected:
    void SetUp() override { freshBridge(); }

    void freshBridge()
    {
        bridgePtr = std::make_unique<CHarbor2VyrInterface>();
        std::string error;
        ASSERT_TRUE(bridgePtr->setParameterFile("paramsNew.txt", VYR_MODELS_DIR "/", error)) << error;
    }

    // One frame of the scene through the bridge; the truth of its people.
    PhysicalObjs run(Scene& scene, int frame, std::vector<PersonTruth>* truth = nullptr)
    {
        const SceneDescription::Camera& c = scene.description.cameras.at(0);
        bridge().setCalibrationParams(c.cx, c.cy, c.fx, c.fy);
        SceneRenderer::Frame image;
        std::vector<PersonTruth> t;
        scene.generator->renderFrame(frame, 0, image, t);
        CSynchronizer stamp;
        stamp.setDateTime(scene.description.frameTime(frame));
        PhysicalObjs objects;
        std::streambuf* out = std::cout.rdbuf(nullptr); // a line break per frame
        bridge().apply(Frame(image.colour, image.depth, stamp), objects);
        std::cout.rdbuf(out);
        if (truth)
            *truth = t;
        return objects;
    }

    std::unique_ptr<CHarbor2VyrInterface> bridgePtr;
    CHarbor2VyrInterface& bridge() { return *bridgePtr; }
};

double iou(const cv::Rect& a, const cv::Rect& b)
{
    const double i = (a & b).area();
    return i / double(a.area() + b.area() - i);
}

const char* kWalkIn = R"([{ "id": 1, "height": 1.76, "enter": 1.0, "start": [4.8, 4.4], "heading": 200,
  "actions": [ { "do": "walk", "to": [[3.2, 3.0], [2.4, 2.2]], "speed": 0.9 }, { "do": "wait", "duration": 30 } ] }])";

TEST_F(MustHold, EmptyRoomThenOnePersonWalkingIn)
{
    Scene scene(kWalkIn, 7.0);
    for (int f = 0; f < 10; ++f)
        EXPECT_TRUE(run(scene, f).empty()) << "warm-up frame " << f;
    int checked = 0, matched = 0;
    for (int f = 10; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        const bool fullyIn = truth.size() == 1 && truth[0].visibleFraction > 0.95 && truth[0].boxW > 0;
        if (truth.empty()) {
            EXPECT_TRUE(objects.empty()) << "frame " << f << ": no one is in the room yet";
        }
        // Judged once the person is fully in view and has been for a second.
        if (!fullyIn || f < 30 * 3)
            continue;
        ++checked;
        ASSERT_EQ(objects.size(), 1u) << "frame " << f;
        const vyrDataPhysicalObject& o = objects.front();
        EXPECT_EQ(o.getType(), "PERSON");
        const PersonTruth& p = truth[0];
        const double overlap = iou(o.getBoundingBox2D(), cv::Rect(p.boxX, p.boxY, p.boxW, p.boxH));
        const cv::Point3f c = o.getCentroidPosition();
        const double off = std::hypot(c.x - p.centroidCamera.x, c.z - p.centroidCamera.z);
        EXPECT_GT(overlap, 0.5) << "frame " << f;
        EXPECT_LT(off, 300.0) << "frame " << f;
        matched += overlap > 0.5 && off < 300.0;
    }
    EXPECT_GT(checked, 60);
    EXPECT_EQ(matched, checked);
}

// Depth images the camera may send that hold nothing to detect on: through
// each, the bridge gives the people of the last frame read (the tracker goes
// on following them), and the person found before keeps their identifier.
TEST_F(MustHold, BlankOrInvalidDepthFramesKeepThePeopleOfTheFrameBefore)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* what;
        cv::Mat depth;
    } blank[] = {
        {"all zero", cv::Mat(480, 640, CV_16UC1, cv::Scalar(0))},
        {"saturated", cv::Mat(480, 640, CV_16UC1, cv::Scalar(65535))},
        {"NaN", cv::Mat(480, 640, CV_32FC1, cv::Scalar(nan))},
        {"Inf", cv::Mat(480, 640, CV_32FC1, cv::Scalar(inf))},
        {"wrong size", cv::Mat(240, 320, CV_16UC1, cv::Scalar(2500))},
        {"no image", cv::Mat()},
    };
    Scene scene(kWalkIn, 5.0);
    int f = 0;
    PhysicalObjs before;
    for (; f < scene.description.frameCount() && before.empty(); ++f)
        before = run(scene, f);
    ASSERT_EQ(before.size(), 1u) << "the person walking in is found";
    for (const auto& c : blank) {
        SCOPED_TRACE(c.what);
        const cv::Mat colour(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
        PhysicalObjs during;
        std::streambuf* out = std::cout.rdbuf(nullptr);
        EXPECT_FALSE(bridge().apply(Frame(colour, c.depth, CSynchronizer()), during));
        std::cout.rdbuf(out);
        EXPECT_FALSE(bridge().getDetector().lastMessage().empty());
        ASSERT_EQ(during.size(), 1u);
        EXPECT_EQ(during.front().getId(), before.front().getId());
        EXPECT_EQ(during.front().getBoundingBox2D(), before.front().getBoundingBox2D());
        const PhysicalObjs after = run(scene, f++);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after.front().getId(), before.front().getId());
        before = after;
    }
    EXPECT_EQ(bridge().getDetector().getSkippedFrames(), std::size(blank));
}

// A box of 200 x 240 mm (ground plan 200 x 200 mm) put down after the room
// was learnt (the same room rendered with the box). Seen from the front its
// world box is under the smallest person area, so it never leaves the
// detection; seen from above, the top face adds to its image box and the
// object is handed on, but the detection never takes it for a person.
TEST_F(MustHold, SmallBoxIsNeverAPerson)
{
    const char* box =
        R"([{ "name": "box", "type": "box", "centre": [2.2, 2.0], "size": [0.2, 0.2, 0.24], "colour": [200, 60, 60] }])";
    for (bool fromAbove : {false, true}) {
        SCOPED_TRACE(fromAbove ? "seen from above" : "seen from the front");
        freshBridge();
        Scene empty("[]", 1.0, "[]", !fromAbove);
        Scene withBox("[]", 5.0, box, !fromAbove);
        for (int f = 0; f < 20; ++f)
            EXPECT_TRUE(run(empty, f).empty());
        for (int f = 0; f < withBox.description.frameCount(); ++f) {
            const PhysicalObjs objects = run(withBox, f);
            if (!fromAbove) {
                EXPECT_TRUE(objects.empty()) << "frame " << f;
            }
            for (const DepthObj& o : bridge().getLastDepthObjs())
                EXPECT_FALSE(o.isPerson) << "frame " << f;
        }
    }
}

const char* kStandStill = R"([{ "id": 1, "height": 1.70, "enter": 0.8, "start": [4.6, 4.2], "heading": 210,
  "actions": [ { "do": "walk", "to": [[3.0, 2.6]], "speed": 1.0 }, { "do": "wait", "duration": 60 } ] }])";

TEST_F(MustHold, PersonStandingStillIsNotAbsorbedAndStandsAtTheirHeight)
{
    Scene scene(kStandStill, 14.0);
    vyrAbstractDataCalibrationWithDepth calibration;
    std::vector<double> plane;
    ASSERT_TRUE(scene.groundPlane(calibration, plane));
    int still = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        PhysicalObjs objects = run(scene, f, &truth);
        if (truth.empty() || truth[0].action != "wait")
            continue;
        ++still;
        ASSERT_EQ(objects.size(), 1u) << "frame " << f << ", standing still for " << still << " frames";
        EXPECT_GT(iou(objects.front().getBoundingBox2D(),
                      cv::Rect(truth[0].boxX, truth[0].boxY, truth[0].boxW, truth[0].boxH)),
                  0.5);
        // The height over the floor, as the process gives it with the room's plane.
        adjustHeightFunc(&calibration, plane, objects);
        EXPECT_NEAR(objects.front().getInformation3D().getHeight(), truth[0].height3D, 0.05 * truth[0].height3D)
            << "frame " << f;
    }
    EXPECT_GT(still, 200);
}

// The detection's object holds the whole head, hair included: over the
// frames a person stands still, the reported height lies within 2 % of the
// true one on average (neither short nor tall) and the box's top within a
// few pixels of the head's top in the image, whatever the view: a corner
// camera over a person of middle height, a steep camera high over a short
// person near it, a low camera under a tall person's head, a tall person far
// away.
TEST_F(MustHold, StandingHeightsReachTheTopOfTheHead)
{
    struct Case
    {
        const char* name;
        const char* camera;
        double height;
        const char* place;
        int turnTo = -1; // the heading turned to once there (degrees); -1: as the walk ends
    };
    const Case cases[] = {
        {"corner camera, 1.70 m at 3.5 m", R"({ "name": "cam0", "position": [0.25, 0.25, 2.4], "lookAt": [3.0, 3.2, 0.6] })",
         1.70, "[2.6, 2.6]"},
        {"steep camera, 1.45 m at 2.4 m", R"({ "name": "cam0", "position": [0.25, 0.25, 2.8], "yaw": 45, "tilt": 45 })",
         1.45, "[1.95, 1.95]"},
        {"low camera, 1.95 m at 3.4 m", R"({ "name": "cam0", "position": [0.25, 0.25, 1.4], "yaw": 45, "tilt": 8 })",
         1.95, "[2.65, 2.65]"},
        {"corner camera, 1.95 m at 5.3 m", R"({ "name": "cam0", "position": [0.25, 0.25, 2.6], "yaw": 40, "tilt": 18 })",
         1.95, "[4.3, 3.65]"},
        // The back of the head is hair: the sensor reads it only here and
        // there, and a still person's hair must not be learnt into the room.
        {"corner camera, 1.70 m at 5.2 m, back to the camera",
         R"({ "name": "cam0", "position": [0.25, 0.25, 2.6], "yaw": 40, "tilt": 18 })", 1.70, "[4.2, 3.55]", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshBridge();
        const QString turn =
            c.turnTo < 0 ? QString() : QString(R"({ "do": "turn", "heading": %1 }, )").arg(c.turnTo);
        const QString people = QString(R"([{ "id": 1, "height": %1, "enter": 0.8, "start": [5.0, 4.4], "heading": 210,
          "actions": [ { "do": "walk", "to": [%2], "speed": 1.0 }, %3{ "do": "wait", "duration": 60 } ] }])")
                                   .arg(c.height)
                                   .arg(c.place)
                                   .arg(turn);
        Scene scene(people.toUtf8().constData(), 10.0, "[]", c.camera);
        vyrAbstractDataCalibrationWithDepth calibration;
        std::vector<double> plane;
        ASSERT_TRUE(scene.groundPlane(calibration, plane));
        double signedSum = 0, topSum = 0;
        int still = 0;
        for (int f = 0; f < scene.description.frameCount(); ++f) {
            std::vector<PersonTruth> truth;
            PhysicalObjs objects = run(scene, f, &truth);
            if (truth.empty() || truth[0].action != "wait" || objects.size() != 1)
                continue;
            ++still;
            adjustHeightFunc(&calibration, plane, objects);
            signedSum += (objects.front().getInformation3D().getHeight() - truth[0].height3D) / truth[0].height3D;
            topSum += objects.front().getBoundingBox2D().y - truth[0].boxY;
        }
        ASSERT_GT(still, 60);
        EXPECT_NEAR(signedSum / still, 0.0, 0.02);
        EXPECT_LE(std::fabs(topSum / still), 3.0);
    }
}

// The detection over a care-room scene, frame by frame while `more` holds.
struct CareRoom : Scene
{
    CareRoom(trainingScenes::Situation situation, double still, int number = trainingScenes::kHeldOutFirst)
        : Scene(sceneOf(situation, still, number))
    {
    }
    static QByteArray sceneOf(trainingScenes::Situation situation, double still, int number)
    {
        trainingScenes::CareRoomOptions options;
        options.stillSeconds = still;
        return trainingScenes::careRoomJson(situation, number, options);
    }
};

bool overlaps(const vyrDataPhysicalObject& o, const PersonTruth& p, double least = 0.3)
{
    return iou(o.getBoundingBox2D(), cv::Rect(p.boxX, p.boxY, p.boxW, p.boxH)) >= least;
}

// A person walks to a chair, sits down and keeps still there for 6 s, long
// after what keeps still becomes background (about two seconds). Their
// outline changes much while they sit down, and their legs lie close to the
// chair.
TEST_F(MustHold, PersonSeatedStillStaysOneObjectUnderOneIdentifier)
{
    CareRoom scene(trainingScenes::Situation::SeatedLong, 6.0);
    std::set<int> identifiers;
    int still = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        if (truth.empty() || truth[0].posture != "sitting" || truth[0].action != "wait") {
            if (still > 0)
                break; // standing up again
            continue;
        }
        ++still;
        ASSERT_EQ(objects.size(), 1u) << "frame " << f << ", seated still for " << still << " frames";
        EXPECT_TRUE(overlaps(objects.front(), truth[0])) << "frame " << f;
        identifiers.insert(objects.front().getId());
    }
    EXPECT_GT(still, 150);
    EXPECT_EQ(identifiers.size(), 1u);
}

// A person standing in view while the room is learnt walks away, mostly
// away from the camera (so that for a while they stand where the room learnt
// them): found in most frames soon after they move, and the place they stood
// at shows the room again.
TEST_F(MustHold, PersonPresentAtTheStartIsFoundAndLeavesNoGhost)
{
    CareRoom scene(trainingScenes::Situation::PresentAtStart, -1);
    cv::Rect start;
    int walking = 0, judged = 0, found = 0, afterLeaving = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        if (truth.empty())
            break;
        const PersonTruth& p = truth[0];
        const cv::Rect box(p.boxX, p.boxY, p.boxW, p.boxH);
        if (f == 0)
            start = box;
        walking += p.action == "walk";
        // A second after they began to move, while they are well in view.
        if (walking > 30 && p.visibleFraction > 0.5) {
            ++judged;
            found += std::count_if(objects.begin(), objects.end(),
                                   [&p](const vyrDataPhysicalObject& o) { return overlaps(o, p); }) == 1;
        }
        // A second after they left the place they stood at.
        afterLeaving = (box & start).area() > 0 ? 0 : afterLeaving + 1;
        if (afterLeaving > 30) {
            for (const vyrDataPhysicalObject& o : objects)
                EXPECT_EQ((o.getBoundingBox2D() & start).area(), 0) << "frame " << f << ": a ghost";
        }
    }
    EXPECT_GT(judged, 60);
    EXPECT_GE(4 * found, 3 * judged);
}

// A person in view and still from the first frame, standing, seated or
// lying, with the room's floor known: found while the room is learnt (by
// its last frame of learning) and on while still, as one object; walking
// off, they are not joined to the room behind; and once they have gone out
// of the place they were at, nothing is left there.
// Besides the first room of each posture: a person seated whose head the
// head-and-shoulder classifier is unsure of, and one lying whom it does not
// take for a head at all.
TEST_F(MustHold, PersonStillFromTheFirstFrameIsFoundStillAndLeavesNoGhost)
{
    using trainingScenes::Situation;
    const int first = trainingScenes::kHeldOutFirst;
    const std::pair<Situation, int> rooms[] = {
        {Situation::StillStartStanding, first}, {Situation::StillStartSeated, first},
        {Situation::StillStartLying, first},    {Situation::StillStartSeated, first + 5},
        {Situation::StillStartLying, first + 2},
        // Close before the room's wall: one region with it on the depth image.
        {Situation::StillStartStanding, 4002},
        // Standing beside a chair, lying against one: one region with it in
        // some frames of learning.
        {Situation::StillStartStanding, 5001}, {Situation::StillStartLying, 5002},
    };
    for (const auto& [situation, number] : rooms) {
        SCOPED_TRACE(std::string(trainingScenes::situationName(situation)) + " " + std::to_string(number));
        freshBridge();
        CareRoom scene(situation, 3.0, number);
        vyrAbstractDataCalibrationWithDepth calibration;
        std::vector<double> plane;
        ASSERT_TRUE(scene.groundPlane(calibration, plane));
        bridge().getDetector().setFloorPlane(plane);
        cv::Rect start;
        int still = 0, found = 0, awayFrames = 0, ghosts = 0, deepFrames = 0;
        for (int f = 0; f < scene.description.frameCount(); ++f) {
            std::vector<PersonTruth> truth;
            const PhysicalObjs objects = run(scene, f, &truth);
            const PersonTruth* p = truth.empty() ? nullptr : &truth[0];
            if (f == 0) {
                ASSERT_NE(p, nullptr);
                start = cv::Rect(p->boxX, p->boxY, p->boxW, p->boxH);
            }
            if (f + 1 == int(CDetectDepthObjs::kWarmUpFrames))
                EXPECT_TRUE(p && objects.size() == 1 && overlaps(objects.front(), *p))
                    << "the last frame of learning the room";
            if (p && p->action == "wait") {
                if (f >= 30) {
                    ++still;
                    found += objects.size() == 1 && overlaps(objects.front(), *p);
                }
                continue;
            }
            // Walking off, they are one body, not joined to the room behind
            // by the floor they uncover: no deeper than the tracker takes a
            // person to be (the sample configuration's 2.5 m).
            if (p && p->action == "walk" && p->visibleFraction > 0.9)
                deepFrames += std::any_of(objects.begin(), objects.end(), [p](const vyrDataPhysicalObject& o) {
                    return overlaps(o, *p) && o.getInformation3D().getDepth() > 2500;
                });
            // Away from where they were for half a second.
            const bool away = !p || p->visibleFraction == 0 ||
                              (cv::Rect(p->boxX, p->boxY, p->boxW, p->boxH) & start).area() == 0;
            awayFrames = away ? awayFrames + 1 : 0;
            if (awayFrames > 15)
                for (const vyrDataPhysicalObject& o : objects)
                    ghosts += (o.getBoundingBox2D() & start).area() > 0;
        }
        EXPECT_GT(still, 45);
        EXPECT_EQ(found, still);
        EXPECT_GT(awayFrames, 15);
        EXPECT_EQ(ghosts, 0);
        EXPECT_LE(deepFrames, 1) << "frames walking off joined to the room behind";
    }
}

// Furniture in view from the first frame, nobody in the room: nothing of it
// is held as a person while the room is learnt, so nothing is reported once
// the warm-up ends (the demo's room judged until its patient comes in).
// The demo's room of the 1.50 m patient (a bed 5.6 to 5.9 m from the camera, its foot seen under a table's top,
// a chair, a bin), a bed below the camera (its corner under it, cut by the
// image's bottom edge), a bed seen along its length, a table with a chair
// under it, and a cupboard and a column at the image's side edges.
TEST_F(MustHold, FurnitureInViewFromTheFirstFrameIsNeverAPerson)
{
    QFile demoRoom(VYR_SOURCE_DIR "/testdata/scenes/posture-patient-150.json");
    ASSERT_TRUE(demoRoom.open(QIODevice::ReadOnly));
    QJsonObject demo = QJsonDocument::fromJson(demoRoom.readAll()).object();
    demo["duration"] = 2.5;
    const char* highCorner = R"({ "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] })";
    const QString room = QString(kRoom).arg("[]").arg(2.5);
    const struct
    {
        const char* what;
        QByteArray json;
    } rooms[] = {
        {"the demo's room", QJsonDocument(demo).toJson()},
        {"a bed below the camera",
         QString(room)
             .arg(R"([{ "name": "bed", "type": "bed", "centre": [1.3, 0.8], "size": [2.0, 1.0, 0.5], "yaw": 180 }])")
             .arg(R"({ "name": "cam0", "position": [0.3, 0.3, 2.6], "lookAt": [3.0, 3.0, 0.4] })")
             .toUtf8()},
        {"a bed seen along its length",
         QString(room)
             .arg(R"([{ "name": "bed", "type": "bed", "centre": [3.2, 3.4], "size": [2.0, 0.9, 0.45], "yaw": 45 }])")
             .arg(highCorner)
             .toUtf8()},
        {"a table and a chair",
         QString(room)
             .arg(R"([{ "name": "table", "type": "table", "centre": [3.0, 2.8], "size": [1.4, 0.8, 0.75] },
                      { "name": "chair", "type": "chair", "centre": [3.0, 2.3], "yaw": 90 }])")
             .arg(highCorner)
             .toUtf8()},
        {"a cupboard and a column at the image's edges",
         QString(room)
             .arg(R"([{ "name": "cupboard", "type": "box", "centre": [0.6, 3.6], "size": [0.6, 1.0, 2.0] },
                      { "name": "column", "type": "box", "centre": [3.9, 0.8], "size": [0.4, 0.4, 2.8] }])")
             .arg(highCorner)
             .toUtf8()},
    };
    for (const auto& r : rooms) {
        SCOPED_TRACE(r.what);
        freshBridge();
        Scene scene(r.json);
        vyrAbstractDataCalibrationWithDepth calibration;
        std::vector<double> plane;
        ASSERT_TRUE(scene.groundPlane(calibration, plane));
        bridge().getDetector().setFloorPlane(plane);
        int reported = 0, empty = 0;
        for (int f = 0; f < scene.description.frameCount(); ++f) {
            std::vector<PersonTruth> truth;
            const bool any = !run(scene, f, &truth).empty();
            if (std::all_of(truth.begin(), truth.end(), [](const PersonTruth& p) { return p.visibleFraction == 0; })) {
                ++empty;
                reported += any;
            }
        }
        EXPECT_GT(empty, 10);
        EXPECT_EQ(reported, 0) << "frames with something reported while nobody is in view";
    }
}

// A person seated far from the camera (5.2 to 6 m) while another walks in
// front of them: before and after the walker passes, the seated person is
// found, and once the walker has gone on they are found under the
// identifier they had before (while the two touch in the image, they may be
// one object under the walker's).
TEST_F(MustHold, SeatedPersonStaysHeldWhenSomeoneWalksInFront)
{
    CareRoom scene(trainingScenes::Situation::SeatedWalkerPasses, 8.0);
    vyrAbstractDataCalibrationWithDepth calibration;
    std::vector<double> plane;
    ASSERT_TRUE(scene.groundPlane(calibration, plane));
    bridge().getDetector().setFloorPlane(plane);
    std::vector<int> identifiers; // in the order they were seen
    int judged = 0, found = 0, hidden = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        const auto seated = std::find_if(truth.begin(), truth.end(), [](const PersonTruth& p) { return p.id == 1; });
        if (seated == truth.end() || seated->posture != "sitting" || seated->action != "wait")
            continue;
        // A second after sitting down; judged while nobody hides them.
        if (seated->visibleFraction < 0.95) {
            ++hidden;
            continue;
        }
        ++judged;
        for (const vyrDataPhysicalObject& o : objects)
            if (overlaps(o, *seated)) {
                ++found;
                if (identifiers.empty() || identifiers.back() != o.getId())
                    identifiers.push_back(o.getId());
                break;
            }
    }
    EXPECT_GT(hidden, 0) << "the walker passes in front";
    EXPECT_GT(judged, 150);
    EXPECT_EQ(found, judged);
    ASSERT_FALSE(identifiers.empty());
    EXPECT_EQ(identifiers.back(), identifiers.front()) << ::testing::PrintToString(identifiers);
}

// A short person close below a steep camera (2.7 m up, 43 degrees down)
// shows only the head and shoulders, the rest cut by the image's bottom
// edge, and the camera sees the hair of their head, which keeps few of its
// readings: reported with a head point on their head within a few frames of
// their head coming whole into view, whether they walk up to the camera and
// turn away from it, or come into the image from below it head first.
TEST_F(MustHold, HeadAndShouldersBelowASteepCameraAreAPersonWithTheirHead)
{
    const char* camera = R"({ "name": "cam0", "position": [0.2, 2.5, 2.7], "lookAt": [1.66, 2.5, 1.34] })";
    const struct
    {
        const char* name;
        const char* people;
    } cases[] = {
        {"walks up and turns away",
         R"([{ "id": 1, "height": 1.45, "enter": 0.8, "start": [3.0, 2.3], "heading": 174,
               "actions": [ { "do": "walk", "to": [[1.15, 2.5]], "speed": 1.0 }, { "do": "turn", "heading": 10 },
                            { "do": "wait", "duration": 2 } ] }])"},
        {"comes in from below",
         R"([{ "id": 1, "height": 1.52, "enter": 0.8, "start": [0.45, 2.6], "heading": 0,
               "actions": [ { "do": "walk", "to": [[1.1, 2.6]], "speed": 0.7 }, { "do": "wait", "duration": 2 } ] }])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshBridge();
        Scene scene(c.people, 5.0, "[]", camera);
        vyrAbstractDataCalibrationWithDepth calibration;
        std::vector<double> plane;
        ASSERT_TRUE(scene.groundPlane(calibration, plane));
        bridge().getDetector().setFloorPlane(plane);
        const double fy = scene.description.cameras.at(0).fy;
        int cut = 0, headInView = -1;
        std::vector<int> withoutHead;
        double worst = 0;
        for (int f = 0; f < scene.description.frameCount(); ++f) {
            std::vector<PersonTruth> truth;
            const PhysicalObjs objects = run(scene, f, &truth);
            if (truth.empty())
                continue;
            const PersonTruth& p = truth[0];
            // The whole head in the image (a head's radius, 0.11 m, clear of
            // its bottom edge), the body cut by that edge.
            const double radius = fy * 110.0 / p.headCamera.z;
            if (!p.headInImage || p.headV + radius >= 479 || p.boxY + p.boxH < 479)
                continue;
            if (headInView < 0)
                headInView = f;
            // A few frames to be found once the head is in view.
            if (f < headInView + 5)
                continue;
            ++cut;
            const vyrDataPhysicalObject* found = nullptr;
            for (const vyrDataPhysicalObject& o : objects)
                if (overlaps(o, p))
                    found = &o;
            if (!found || found->getSkeleton().head.pos2d.x < 0) {
                withoutHead.push_back(f);
                continue;
            }
            const cv::Point3f h = found->getSkeleton().head.pos3d;
            worst = std::max(worst, double(std::hypot(h.x - p.headCamera.x, h.y - p.headCamera.y,
                                                      h.z - p.headCamera.z)));
        }
        EXPECT_GT(cut, 40) << "frames with the head and shoulders only in view";
        EXPECT_TRUE(withoutHead.empty()) << "not found with a head point in frames "
                                         << ::testing::PrintToString(withoutHead);
        EXPECT_LT(worst, 150.0) << "the head point lies on the head";
    }
}

// A person who raises an arm sideways, the hand above the head, keeps the
// head point on the head, turned any way to the camera: the hand is a small
// round end of the body, above it, but it is not the head.
TEST_F(MustHold, ARaisedHandIsNeverTheHead)
{
    const struct
    {
        const char* name;
        int raisedArm;
        int heading;
        const char* place;
    } cases[] = {
        {"hand high, back to the camera", 150, 40, "2.6, 2.5"},
        {"hand high, back half turned to the camera", 150, 0, "2.6, 2.5"},
        {"hand high, facing the camera", 150, 220, "2.6, 2.5"},
        {"hand high, facing the camera near it", 150, 225, "1.7, 1.75"},
        {"hand level with the head, back to the camera", 120, 40, "2.6, 2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshBridge();
        const QString people = QString(R"([{ "id": 1, "height": 1.70, "raisedArm": %1, "enter": 0.8, "start": [4.6, 4.2],
          "heading": 210, "actions": [ { "do": "walk", "to": [[%3]], "speed": 1.0 },
                                       { "do": "turn", "heading": %2 }, { "do": "wait", "duration": 60 } ] }])")
                                   .arg(c.raisedArm)
                                   .arg(c.heading)
                                   .arg(c.place);
        Scene scene(people.toUtf8().constData(), 7.0);
        vyrAbstractDataCalibrationWithDepth calibration;
        std::vector<double> plane;
        ASSERT_TRUE(scene.groundPlane(calibration, plane));
        bridge().getDetector().setFloorPlane(plane);
        int still = 0;
        std::vector<int> offHead;
        for (int f = 0; f < scene.description.frameCount(); ++f) {
            std::vector<PersonTruth> truth;
            const PhysicalObjs objects = run(scene, f, &truth);
            if (truth.size() != 1 || truth[0].action != "wait")
                continue;
            ++still;
            const PersonTruth& p = truth[0];
            const vyrDataPhysicalObject* found = nullptr;
            for (const vyrDataPhysicalObject& o : objects)
                if (overlaps(o, p))
                    found = &o;
            ASSERT_NE(found, nullptr) << "frame " << f;
            const cv::Point3f h = found->getSkeleton().head.pos3d;
            if (found->getSkeleton().head.pos2d.x < 0 ||
                std::hypot(h.x - p.headCamera.x, h.y - p.headCamera.y, h.z - p.headCamera.z) > 150.0)
                offHead.push_back(f);
        }
        EXPECT_GT(still, 30);
        EXPECT_TRUE(offHead.empty()) << "the head point lies off the head in frames " << ::testing::PrintToString(offHead);
    }
}

// Two people walk in side by side, 0.5 m apart, and stop together.
TEST_F(MustHold, TwoPeopleSideBySideAreTwoObjects)
{
    CareRoom scene(trainingScenes::Situation::SideBySide, -1);
    int checked = 0, both = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        if (truth.size() != 2 || truth[0].action != "wait" || truth[1].action != "wait") {
            if (checked > 0)
                break; // walking on
            continue;
        }
        ++checked;
        int matched = 0;
        for (const PersonTruth& p : truth)
            matched += std::count_if(objects.begin(), objects.end(),
                                     [&p](const vyrDataPhysicalObject& o) { return overlaps(o, p, 0.5); }) == 1;
        both += matched == 2;
    }
    EXPECT_GT(checked, 60);
    EXPECT_EQ(both, checked);
}

// A person walks in, lies down on the floor and stays there: the tracker,
// with the sample configuration, follows them under one identifier.
const char* kLieDown = R"([{ "id": 1, "height": 1.74, "enter": 0.8, "start": [3.8, 3.6], "heading": 210,
  "actions": [ { "do": "walk", "to": [[3.0, 2.9]], "speed": 1.0 },
               { "do": "lie", "at": [2.6, 2.6], "heading": 160, "duration": 2.5 }, { "do": "wait", "duration": 30 } ] }])";

TEST_F(MustHold, PersonLyingOnTheFloorIsTrackedWithTheSampleConfiguration)
{
    QString error;
    ASSERT_NE(vyrTest::loadPlugin(QStringLiteral(VYR_TRACKER_PLUGIN_FILE), &error), nullptr)
        << error.toStdString();
    auto tracker = vyrTest::createProcess<vyrAbstractProcessFrameToFrameTracker>(
        QStringLiteral("FrameToFrameTrackerProcessFrameToFrameTracker"));
    ASSERT_NE(tracker, nullptr);
    std::streambuf* out = std::cout.rdbuf(nullptr);
    tracker->setParameterFile("/paramTracking.txt", VYR_SAMPLE_CONFIG "/f2fTracking/");
    std::cout.rdbuf(out);
    Scene scene(kLieDown, 9.0);
    vyrAbstractDataCalibrationWithDepth calibration;
    std::vector<double> plane;
    ASSERT_TRUE(scene.groundPlane(calibration, plane));
    std::set<unsigned> identifiers;
    int lying = 0, tracked = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        PhysicalObjs objects = run(scene, f, &truth);
        adjustHeightFunc(&calibration, plane, objects);
        CSynchronizer stamp;
        stamp.setDateTime(scene.description.frameTime(f));
        stamp.setFrameNumber(unsigned(f));
        vyrDataImage colour;
        colour.setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)));
        std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> nodes;
        std::list<QSharedPointer<vyrDataActor>> actors;
        std::streambuf* trace = std::cout.rdbuf(nullptr);
        tracker->setSynchronizer(stamp);
        tracker->apply(colour, objects, nodes);
        tracker->applyLTT(nodes, actors);
        std::cout.rdbuf(trace);
        if (truth.empty() || truth[0].posture != "lying" || truth[0].action != "wait")
            continue;
        ++lying;
        const cv::Rect box(truth[0].boxX, truth[0].boxY, truth[0].boxW, truth[0].boxH);
        for (const auto& a : actors)
            if (iou(a->getBoundingBox2D(), box) > 0.5) {
                ++tracked;
                identifiers.insert(a->getIdent());
                break;
            }
    }
    EXPECT_GT(lying, 60);
    EXPECT_EQ(tracked, lying);
    EXPECT_EQ(identifiers.size(), 1u);
}

} // namespace
