#include "training-scenes/CareRoomScenes.h"
#include "training-scenes/TrainingScenes.h"

#include "BodyModel.h"
#include "SceneDescription.h"

#include <gtest/gtest.h>

#include <cmath>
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
