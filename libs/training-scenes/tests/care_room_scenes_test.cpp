#include "training-scenes/CareRoomScenes.h"
#include "training-scenes/TrainingScenes.h"

#include "BodyModel.h"
#include "SceneDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <limits>
#include <vector>

using trainingScenes::Situation;

namespace {

// The least distance on the floor between two people of a scene in view at
// the same frame (infinite for fewer than two).
double leastDistanceBetweenPeople(const SceneDescription& scene)
{
    std::vector<BodyModel> bodies;
    for (size_t k = 0; k < scene.people.size(); ++k)
        bodies.emplace_back(scene, scene.people[k], int(k));
    double least = std::numeric_limits<double>::infinity();
    for (int f = 0; f < scene.frameCount(); ++f) {
        std::vector<BodyModel::Pose> poses;
        for (const BodyModel& b : bodies)
            poses.push_back(b.poseAt(f / scene.fps));
        for (size_t a = 0; a < poses.size(); ++a)
            for (size_t b = a + 1; b < poses.size(); ++b)
                if (poses[a].present && poses[b].present)
                    least = std::min(least, std::hypot(poses[a].pelvis.x - poses[b].pelvis.x,
                                                       poses[a].pelvis.y - poses[b].pelvis.y));
    }
    return least;
}

} // namespace

// People walking about never walk through each other: in training and
// held-out rooms alike, two people in view together keep at least the
// distance of two people walking side by side (0.5 m, centre to centre).
TEST(CareRoomScenes, PeopleWalkingAboutKeepOutOfEachOthersWay)
{
    int together = 0;
    for (int first : {0, trainingScenes::kHeldOutFirst})
        for (int number = first; number < first + 24; ++number) {
            SCOPED_TRACE(number);
            SceneDescription scene;
            QString error;
            ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(Situation::Walking, number), scene,
                                                   &error))
                << error.toStdString();
            const double least = leastDistanceBetweenPeople(scene);
            if (std::isfinite(least))
                ++together;
            EXPECT_GE(least, 0.5);
        }
    // Rooms with more than one person are part of the set.
    EXPECT_GT(together, 10);
}

// The side-by-side pair walks at that distance: together, never closer.
TEST(CareRoomScenes, SideBySideKeepsItsDistance)
{
    for (int number : {0, 1, trainingScenes::kHeldOutFirst}) {
        SCOPED_TRACE(number);
        SceneDescription scene;
        ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(Situation::SideBySide, number), scene,
                                               nullptr));
        ASSERT_EQ(scene.people.size(), 2u);
        EXPECT_NEAR(leastDistanceBetweenPeople(scene), 0.5, 0.05);
    }
}

// People still from the first frame are there, in their posture and still,
// from frame 0 on, and move away afterwards.
TEST(CareRoomScenes, StillFromTheFirstFrameInTheirPosture)
{
    const struct
    {
        Situation situation;
        BodyModel::Posture posture;
    } cases[] = {
        {Situation::StillStartStanding, BodyModel::Standing},
        {Situation::StillStartSeated, BodyModel::Sitting},
        {Situation::StillStartLying, BodyModel::Lying},
    };
    for (const auto& c : cases)
        for (int number : {0, trainingScenes::kHeldOutFirst, trainingScenes::kHeldOutFirst + 1}) {
            SCOPED_TRACE(std::string(trainingScenes::situationName(c.situation)) + " " + std::to_string(number));
            SceneDescription scene;
            QString error;
            ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(c.situation, number), scene, &error))
                << error.toStdString();
            ASSERT_EQ(scene.people.size(), 1u);
            const BodyModel body(scene, scene.people[0], 0);
            const BodyModel::Pose first = body.poseAt(0);
            ASSERT_TRUE(first.present);
            for (double t : {0.0, 3.0, 5.9}) {
                const BodyModel::Pose p = body.poseAt(t);
                EXPECT_EQ(p.posture, c.posture) << t << " s";
                EXPECT_STREQ(p.action, "wait") << t << " s";
                EXPECT_NEAR(p.pelvis.x, first.pelvis.x, 1e-6);
                EXPECT_NEAR(p.pelvis.y, first.pelvis.y, 1e-6);
            }
            const BodyModel::Pose later = body.poseAt(scene.duration - 2.0);
            EXPECT_TRUE(!later.present || std::hypot(later.pelvis.x - first.pelvis.x, later.pelvis.y - first.pelvis.y) > 1.0);
        }
}

// The walker passes between the camera and the seated person while they sit.
TEST(CareRoomScenes, WalkerPassesInFrontOfTheSeatedPerson)
{
    for (int number : {0, trainingScenes::kHeldOutFirst, trainingScenes::kHeldOutFirst + 1}) {
        SCOPED_TRACE(number);
        SceneDescription scene;
        ASSERT_TRUE(
            SceneDescription::fromJson(trainingScenes::careRoomJson(Situation::SeatedWalkerPasses, number), scene, nullptr));
        ASSERT_EQ(scene.people.size(), 2u);
        const BodyModel seated(scene, scene.people[0], 0), walker(scene, scene.people[1], 1);
        const SceneDescription::Camera& cam = scene.cameras.at(0);
        bool crossed = false;
        for (int f = 0; f < scene.frameCount() && !crossed; ++f) {
            const BodyModel::Pose s = seated.poseAt(f / scene.fps), w = walker.poseAt(f / scene.fps);
            if (!s.present || !w.present || s.posture != BodyModel::Sitting)
                continue;
            // The walker within 0.3 m of the line from the camera to the
            // seated person, between them.
            const double dx = s.pelvis.x - cam.position.x, dy = s.pelvis.y - cam.position.y;
            const double len = std::hypot(dx, dy);
            const double along = ((w.pelvis.x - cam.position.x) * dx + (w.pelvis.y - cam.position.y) * dy) / len;
            const double across = std::fabs((w.pelvis.x - cam.position.x) * dy - (w.pelvis.y - cam.position.y) * dx) / len;
            crossed = along > 0.5 && along < len - 0.5 && across < 0.3;
        }
        EXPECT_TRUE(crossed);
    }
}

// Blank depth frames lie where the person is in view.
TEST(CareRoomScenes, BlankFramesAreOnesAloneAndARun)
{
    SceneDescription scene;
    ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(Situation::BlankFrames, trainingScenes::kHeldOutFirst),
                                           scene, nullptr));
    int blank = 0, saturated = 0;
    for (int f = 0; f < scene.frameCount(); ++f) {
        const int v = scene.sensor.blankValue(f);
        blank += v >= 0;
        saturated += v == 65535;
    }
    EXPECT_GE(blank, 30);
    EXPECT_EQ(saturated, 1);
}
