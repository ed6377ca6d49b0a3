// The walking test's truth of a scene: attempts between the start and the
// end zone, their distance, time, steps and strides.

#include "SceneDescription.h"
#include "WalkingTruth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 4 m there and back at 1 m/s in steps of 0.5 m (a strike every 0.5 s, the
// first at 0.25 s), between the zones of the walking-test room.
SceneDescription thereAndBack()
{
    SceneDescription scene;
    QString error;
    EXPECT_TRUE(SceneDescription::fromFile(VYR_TESTDATA_DIR "/walking/there-and-back.json", scene, &error))
        << error.toStdString();
    return scene;
}

// The distance between the ankles at a strike of thereAndBack(): 0.5 m along
// the walk, 2 x 0.085 x 1.7 / 1.75 m across.
const double kStepInSpace = std::hypot(0.5, 0.17 * 1.7 / 1.75);

TEST(WalkingTruth, AttemptsRunFromTheZoneLeftToTheZoneReached)
{
    const SceneDescription scene = thereAndBack();
    const std::vector<WalkingTruth::Attempt> attempts = WalkingTruth::attempts(scene, 0, "walk_start", "walk_end");
    ASSERT_EQ(attempts.size(), 2u);

    // Out: x = 1.45 + t, last in walk_start at frame 16 (x 1.983), first in
    // walk_end at frame 107 (x 5.017). Back: the turn ends at 5 s, x = 5.45 -
    // (t - 5): last in walk_end at 5.45 s, frame 163; first in walk_start at
    // 8.45 s, frame 254.
    const struct
    {
        bool first;
        int exit, entry;
    } expected[] = {{true, 16, 107}, {false, 163, 254}};
    for (int k = 0; k < 2; ++k) {
        const WalkingTruth::Attempt& a = attempts[size_t(k)];
        EXPECT_EQ(a.first, expected[k].first) << k;
        EXPECT_EQ(a.exitFrame, expected[k].exit) << k;
        EXPECT_EQ(a.entryFrame, expected[k].entry) << k;
        const double seconds = (expected[k].entry - expected[k].exit) / 30.0;
        EXPECT_NEAR(a.seconds, seconds, 0.001) << k;
        EXPECT_NEAR(a.distance, seconds * 1.0, 1e-6) << k;
        // Strikes 0.5 s apart strictly after the exit: six of them, one
        // metre between strikes of the same foot; at each strike the ankles
        // are a step apart along the walk and the feet's spacing across it
        // (0.165 m for this body).
        EXPECT_EQ(a.steps, 6) << k;
        ASSERT_EQ(a.strides.size(), 4u) << k;
        for (double s : a.strides)
            EXPECT_NEAR(s, 1.0, 1e-9) << k;
        ASSERT_EQ(a.stepLengths.size(), 6u) << k;
        for (double s : a.stepLengths)
            EXPECT_NEAR(s, kStepInSpace, 0.001) << k;
    }

    const std::vector<WalkingTruth::Task> tasks = WalkingTruth::tasks(attempts);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_NEAR(tasks[0].distance, attempts[0].distance + attempts[1].distance, 1e-9);
    EXPECT_EQ(tasks[0].steps, 12);
    EXPECT_NEAR(tasks[0].strideLength, 2 * kStepInSpace, 0.002);
    EXPECT_NEAR(tasks[0].footStrideLength, 1.0, 1e-9);
    EXPECT_NEAR(tasks[0].speed(), 1.0, 1e-3); // frame times are stamped to the millisecond
}

TEST(WalkingTruth, NoAttemptsWithoutBothZones)
{
    const SceneDescription scene = thereAndBack();
    EXPECT_TRUE(WalkingTruth::attempts(scene, 0, "walk_start", "elsewhere").empty());
    EXPECT_TRUE(WalkingTruth::attempts(scene, 3, "walk_start", "walk_end").empty());
}

TEST(WalkingTruth, ZoneBordersAreInside)
{
    SceneDescription::Zone square;
    square.points = {Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(10, 10, 0), Vec3(0, 10, 0)};
    const struct
    {
        double x, y;
        bool in;
    } cases[] = {{5, 5, true}, {10, 5, true}, {0, 0, true}, {5, 10, true}, {15, 5, false}, {-0.001, 5, false}};
    for (const auto& c : cases)
        EXPECT_EQ(WalkingTruth::inZone(square, c.x, c.y), c.in) << c.x << "," << c.y;
}

} // namespace
