// The detection with the committed models on generated scenes: nothing while
// the empty room is learnt, then the person who walks in as one "PERSON" at
// the true place; a small box is never a person; a person who stands still
// stays detected.

#include "CHarbor2VyrInterface.h"
#include "SceneGenerator.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <iostream>
#include <memory>

using namespace Harbor2Vyr;

namespace {

const char* kRoom = R"({
  "name": "must-hold", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": %2, "seed": 11,
  "room": { "size": [6.0, 5.0, 2.8] },
  "furniture": %3,
  "cameras": [ %4 ],
  "people": %1 })";

struct Scene
{
    SceneDescription description;
    std::unique_ptr<SceneGenerator> generator;

    // The usual camera high in a corner, or one at 0.3 m looking along the floor.
    Scene(const char* people, double duration, const char* furniture = "[]", bool low = false)
    {
        QString error;
        const char* camera = low ? R"({ "name": "cam0", "position": [0.3, 0.3, 0.3], "lookAt": [2.2, 2.0, 0.12] })"
                                 : R"({ "name": "cam0", "position": [0.25, 0.25, 2.4], "lookAt": [3.0, 3.2, 0.6] })";
        const QString json = QString(kRoom).arg(people).arg(duration).arg(furniture).arg(camera);
        if (!SceneDescription::fromJson(json.toUtf8(), description, &error))
            ADD_FAILURE() << error.toStdString();
        generator = std::make_unique<SceneGenerator>(description);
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
        if (truth.empty())
            EXPECT_TRUE(objects.empty()) << "frame " << f << ": no one is in the room yet";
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
            if (!fromAbove)
                EXPECT_TRUE(objects.empty()) << "frame " << f;
            for (const DepthObj& o : bridge().getLastDepthObjs())
                EXPECT_FALSE(o.isPerson) << "frame " << f;
        }
    }
}

const char* kStandStill = R"([{ "id": 1, "height": 1.70, "enter": 0.8, "start": [4.6, 4.2], "heading": 210,
  "actions": [ { "do": "walk", "to": [[3.0, 2.6]], "speed": 1.0 }, { "do": "wait", "duration": 60 } ] }])";

TEST_F(MustHold, PersonStandingStillIsNotAbsorbed)
{
    Scene scene(kStandStill, 14.0);
    int still = 0;
    for (int f = 0; f < scene.description.frameCount(); ++f) {
        std::vector<PersonTruth> truth;
        const PhysicalObjs objects = run(scene, f, &truth);
        if (truth.empty() || truth[0].action != "wait")
            continue;
        ++still;
        ASSERT_EQ(objects.size(), 1u) << "frame " << f << ", standing still for " << still << " frames";
        EXPECT_GT(iou(objects.front().getBoundingBox2D(),
                      cv::Rect(truth[0].boxX, truth[0].boxY, truth[0].boxW, truth[0].boxH)),
                  0.5);
    }
    EXPECT_GT(still, 200);
}

} // namespace
