// The trajectory and speed rebuilt for the demo's pictures from a run's
// positions alone.

#include "ActorHistory.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

CSynchronizer at(int millisecond)
{
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0)).addMSecs(millisecond));
    return stamp;
}

} // namespace

TEST(ActorHistory, EachPersonGetsItsOwnTrajectoryAndSpeed)
{
    struct Step
    {
        unsigned person;
        int millisecond;
        cv::Point3f position; // millimetres
        std::size_t points;   // the trajectory after the step
        double speed;         // metres per second
    };
    const Step steps[] = {
        {1, 0, {0, 0, 3000}, 1, 0.0},
        {1, 200, {100, 0, 3000}, 2, 0.0}, // the first two points give no speed yet
        {2, 200, {0, 0, 2000}, 1, 0.0},   // another person starts a trajectory of its own
        {1, 400, {400, 0, 3000}, 3, 1.5}, // 300 mm in 200 ms
        {1, 400, {900, 0, 3000}, 3, 0.0}, // a step of no time: no speed, the first point kept
        {2, 600, {0, 300, 2400}, 2, 0.0},
        {2, 1100, {0, 300, 2400}, 3, 0.0}, // standing still
    };
    ActorHistory history;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.person) + " at " + std::to_string(s.millisecond));
        vyrDataActor actor;
        actor.setIdent(s.person);
        actor.setCurrentPosition(s.position);
        history.follow(actor, at(s.millisecond));
        EXPECT_EQ(actor.getTrajectory().size(), s.points);
        EXPECT_NEAR(actor.getSpeed(), s.speed, 1e-9);
    }
}
