#include "training-scenes/CareRoomScenes.h"
#include "training-scenes/TrainingScenes.h"

#include "BodyModel.h"
#include "SceneDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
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

namespace {

// Where each person of the scene stands still longest (three seconds at
// least): the horizontal distance from the camera; negative for a person
// who never stands still so long.
std::vector<double> standingDistances(const SceneDescription& scene)
{
    const Vec3& camera = scene.cameras.at(0).position;
    std::vector<double> out;
    for (size_t k = 0; k < scene.people.size(); ++k) {
        const BodyModel body(scene, scene.people[k], int(k));
        int run = 0, longest = 0;
        double at = -1;
        Vec3 last;
        for (int f = 0; f < scene.frameCount(); ++f) {
            const BodyModel::Pose pose = body.poseAt(f / scene.fps);
            if (!pose.present) {
                run = 0;
                continue;
            }
            const bool still = run > 0 && std::hypot(pose.pelvis.x - last.x, pose.pelvis.y - last.y) < 0.002;
            run = still ? run + 1 : 1;
            last = pose.pelvis;
            if (run > longest && run >= int(3 * scene.fps)) {
                longest = run;
                at = std::hypot(pose.pelvis.x - camera.x, pose.pelvis.y - camera.y);
            }
        }
        out.push_back(at);
    }
    return out;
}

} // namespace

// The situations made for one view each stage it in every room: a short
// person stopping close below a steep, high camera; a tall person standing
// far from the camera; two people standing close together near it; and a
// floor lamp of a person's height in the room of a walking person.
TEST(CareRoomScenes, SituationsOfOneViewStageIt)
{
    struct Case
    {
        Situation situation;
        size_t people;
        double lowest, highest; // people's heights, metres
        double nearest, farthest; // where they stand, metres from the camera
    };
    const Case cases[] = {
        {Situation::UnderCamera, 1, 1.40, 1.60, 0.85, 1.55},
        {Situation::TallFar, 1, 1.90, 2.00, 5.1, 5.9},
        {Situation::CloseTogether, 2, 1.40, 2.00, 1.7, 2.9},
    };
    for (const Case& c : cases)
        for (int number : {0, 1, 2, trainingScenes::kHeldOutFirst, trainingScenes::kHeldOutFirst + 1}) {
            SCOPED_TRACE(std::string(trainingScenes::situationName(c.situation)) + " " + std::to_string(number));
            SceneDescription scene;
            QString error;
            ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(c.situation, number), scene, &error))
                << error.toStdString();
            ASSERT_EQ(scene.people.size(), c.people);
            for (const SceneDescription::Person& p : scene.people) {
                EXPECT_GE(p.height, c.lowest);
                EXPECT_LE(p.height, c.highest);
            }
            for (double d : standingDistances(scene)) {
                EXPECT_GE(d, c.nearest);
                EXPECT_LE(d, c.farthest);
            }
            if (c.situation == Situation::UnderCamera) {
                EXPECT_GE(scene.cameras[0].position.z, 2.6);
                EXPECT_GE(scene.cameras[0].tilt, 40.0);
            }
            if (c.situation == Situation::CloseTogether)
                EXPECT_NEAR(leastDistanceBetweenPeople(scene), 0.5, 0.05);
        }
    for (int number : {0, trainingScenes::kHeldOutFirst}) {
        SceneDescription scene;
        ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(Situation::FloorLamp, number), scene,
                                               nullptr));
        const auto lamp = std::find_if(scene.furniture.begin(), scene.furniture.end(),
                                       [](const SceneDescription::Furniture& f) { return f.type == "floorlamp"; });
        ASSERT_NE(lamp, scene.furniture.end());
        EXPECT_GE(lamp->size.z, 1.5);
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

namespace {

// The first person's joints halfway through their longest wait.
BodyModel::Joints jointsWhileWaiting(const SceneDescription& scene)
{
    const BodyModel body(scene, scene.people.at(0), 0);
    int run = 0, longest = 0, middle = 0;
    for (int f = 0; f < scene.frameCount(); ++f) {
        const BodyModel::Pose pose = body.poseAt(f / scene.fps);
        run = pose.present && std::string(pose.action) == "wait" ? run + 1 : 0;
        if (run > longest) {
            longest = run;
            middle = f - run / 2;
        }
    }
    return body.joints(body.poseAt(middle / scene.fps));
}

} // namespace

// The situations of one person's shape stage it in every room, the person
// standing still 2 to 6 m from the camera: the feet 0.30 to 0.42 of the
// person's height apart; the right hand lifted out to the side; the back
// close to a wall-high cupboard's front, the body in front of it.
TEST(CareRoomScenes, ShapesOfOnePersonAreStaged)
{
    for (int number : {0, 1, 2, trainingScenes::kHeldOutFirst, trainingScenes::kHeldOutFirst + 1}) {
        SCOPED_TRACE(number);
        for (Situation situation : {Situation::WideStance, Situation::RaisedArm, Situation::NearWall}) {
            SCOPED_TRACE(trainingScenes::situationName(situation));
            SceneDescription scene;
            QString error;
            ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(situation, number), scene, &error))
                << error.toStdString();
            ASSERT_EQ(scene.people.size(), 1u);
            for (double d : standingDistances(scene)) {
                EXPECT_GE(d, 1.95);
                EXPECT_LE(d, 6.05);
            }
            const SceneDescription::Person& p = scene.people[0];
            const BodyModel::Joints j = jointsWhileWaiting(scene);
            const double feet = (j.ankle[0] - j.ankle[1]).norm();
            if (situation == Situation::WideStance) {
                EXPECT_GE(feet, 0.30 * p.height - 1e-6);
                EXPECT_LE(feet, 0.42 * p.height + 1e-6);
            } else {
                EXPECT_LT(feet, 0.25);
            }
            const double handOut = (j.hand[BodyModel::Right] - j.shoulder[BodyModel::Right]).dot(j.left);
            if (situation == Situation::RaisedArm)
                EXPECT_LT(handOut, -0.2);
            else
                EXPECT_GT(handOut, -0.15);
            if (situation == Situation::NearWall) {
                // The cupboard's front 0.05 to 0.15 m behind the back.
                const auto wall = std::find_if(scene.furniture.begin(), scene.furniture.end(),
                                               [](const SceneDescription::Furniture& f) { return f.name == "wardrobe"; });
                ASSERT_NE(wall, scene.furniture.end());
                EXPECT_GE(wall->size.z, 1.9);
                const double yaw = wall->yaw * 3.14159265358979323846 / 180.0;
                const Vec3 front(std::cos(yaw), std::sin(yaw), 0);
                const auto before = [&](const Vec3& q) { return (q - wall->centre).dot(front) - wall->size.x / 2; };
                EXPECT_GE(before(j.pelvis), 0.17 - 1e-6);
                EXPECT_LE(before(j.pelvis), 0.27 + 1e-6);
                for (const Vec3& q : {j.head, j.shoulder[0], j.shoulder[1], j.hand[0], j.hand[1], j.heel[0], j.heel[1]})
                    EXPECT_GT(before(q), 0.0);
                // Nor does the person walk through it.
                const Vec3 side(-front.y, front.x, 0);
                const BodyModel body(scene, p, 0);
                for (int f = 0; f < scene.frameCount(); ++f) {
                    const BodyModel::Pose pose = body.poseAt(f / scene.fps);
                    const Vec3 q = pose.pelvis - wall->centre;
                    EXPECT_FALSE(pose.present && std::fabs(q.dot(front)) < wall->size.x / 2 + 0.1 &&
                                 std::fabs(q.dot(side)) < wall->size.y / 2 + 0.1)
                        << "frame " << f;
                }
            }
        }
    }
}

namespace {

// The piece's footprint on the floor holds the point.
bool onFootprint(const SceneDescription::Furniture& piece, double x, double y)
{
    const double dx = x - piece.centre.x, dy = y - piece.centre.y;
    if (piece.type == "cylinder")
        return std::hypot(dx, dy) < piece.radius;
    const double a = piece.yaw * 3.14159265358979323846 / 180.0;
    const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
    return std::abs(u) < piece.size.x / 2 && std::abs(v) < piece.size.y / 2;
}

} // namespace

// People walk round the chairs, the columns and the bed, never through them,
// and nobody lies on the floor under one, in every situation, training and
// held-out rooms alike.
TEST(CareRoomScenes, NobodyWalksThroughTheFurniture)
{
    for (int k = 0; k < int(Situation::Count); ++k)
        for (int number : {0, 1, 2, 3, 4, 5, 6, 7, trainingScenes::kHeldOutFirst, trainingScenes::kHeldOutFirst + 1,
                           trainingScenes::kHeldOutFirst + 2}) {
            const Situation situation = Situation(k);
            SCOPED_TRACE(std::string(trainingScenes::situationName(situation)) + " " + std::to_string(number));
            SceneDescription scene;
            ASSERT_TRUE(SceneDescription::fromJson(trainingScenes::careRoomJson(situation, number), scene, nullptr));
            std::vector<BodyModel> bodies;
            for (size_t p = 0; p < scene.people.size(); ++p)
                bodies.emplace_back(scene, scene.people[p], int(p));
            int through = 0, lyingOn = 0;
            for (int f = 0; f < scene.frameCount(); f += 3)
                for (const BodyModel& b : bodies) {
                    const BodyModel::Pose pose = b.poseAt(f / scene.fps);
                    const bool walking = std::string(pose.action) == "walk";
                    if (!pose.present || (!walking && pose.posture != BodyModel::Lying))
                        continue;
                    const BodyModel::Joints j = b.joints(pose);
                    for (const SceneDescription::Furniture& piece : scene.furniture) {
                        if (piece.name != "chair" && piece.name != "column" && piece.name != "bed")
                            continue;
                        if (walking)
                            through += onFootprint(piece, pose.pelvis.x, pose.pelvis.y);
                        else
                            for (const Vec3& at : {j.head, j.chest, j.pelvis, j.knee[0], j.knee[1]})
                                lyingOn += onFootprint(piece, at.x, at.y);
                    }
                }
            EXPECT_EQ(through, 0);
            EXPECT_EQ(lyingOn, 0);
        }
}
