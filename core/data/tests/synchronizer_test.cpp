// Frame stamps, trajectories and the plain 3-D records.

#include "BoundingBox3D.h"
#include "CSynchronizer.h"
#include "Information3D.h"
#include "Position2d3d.h"
#include "SkeletonStructure.h"
#include "vyrTrajectory.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>

namespace {

// Puts the process in a time zone for one test, and back afterwards.
class TimeZoneGuard
{
public:
    // m_had is needed besides m_previous because qgetenv() returns an empty array both for an
    // unset variable and for an empty one. Both members are filled before the body overwrites TZ.
    explicit TimeZoneGuard(const char* zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library keeps its own zone data, and tzset() makes it read TZ again. Without the
        // call, later conversions could still use the earlier zone.
        tzset();
    }
    // Runs on every way out of the scope, including the return made by a failed ASSERT. A variable
    // that was unset is removed again rather than left empty, since glibc reads an empty TZ as UTC
    // but a missing one as the system zone.
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_previous;
};

// The frame number defaults to 0 for tests in which only the time matters.
CSynchronizer stamp(const QDateTime& dateTime, unsigned int frame = 0)
{
    CSynchronizer s;
    s.setDateTime(dateTime);
    s.setFrameNumber(frame);
    return s;
}

// Local date-time (the tests run in Europe/Paris).
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Built during static initialisation, in the zone the process starts with; no TimeZoneGuard is
// active at that moment.
const QDateTime kT = local(2026, 5, 4, 10, 20, 30, 400);

// Frame numbers take no part in the comparison: frame 9 sorts before frame 1 when its time is one
// millisecond earlier, and frames 5 and 6 at the same time are equal.
TEST(Synchronizer, OrderAndEqualityFollowTheDateTimeOnly)
{
    struct Case
    {
        const char* name;
        CSynchronizer a;
        CSynchronizer b;
        bool less;    // a < b
        bool greater; // b < a
        bool equal;   // a == b
    } cases[] = {
        {"same time, frames 5 and 6", stamp(kT, 5), stamp(kT, 6), false, false, true},
        {"one millisecond later", stamp(kT, 9), stamp(kT.addMSecs(1), 1), true, false, false},
        {"earlier time, higher frame", stamp(kT, 100), stamp(kT.addSecs(-1), 1), false, true, false},
        {"two default stamps", CSynchronizer(), CSynchronizer(), false, false, true},
        {"same instant, other time spec", stamp(kT), stamp(kT.toUTC()), false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In each row exactly one of less, greater and equal is true. The trajectories further
        // down are keyed by stamps, so ordering and equality must agree in this way.
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.b < c.a, c.greater);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Synchronizer, FieldsComeFromTheLocalDateTime)
{
    const CSynchronizer s = stamp(kT, 12);
    EXPECT_EQ(s.getYear(), 2026);
    // Months count from 1, so May is 5, unlike tm_mon in the C library, which counts from 0.
    EXPECT_EQ(s.getMonth(), 5);
    EXPECT_EQ(s.getDay(), 4);
    EXPECT_EQ(s.getHour(), 10);
    EXPECT_EQ(s.getMinute(), 20);
    EXPECT_EQ(s.getSecond(), 30);
    EXPECT_EQ(s.getMillisecond(), 400);
    EXPECT_EQ(s.getFrameNumber(), 12u);
    EXPECT_EQ(s.getDateTime(), kT);
    EXPECT_EQ(s.toMSecsSinceEpoch(), kT.toMSecsSinceEpoch());

    CSynchronizer copy;
    copy = s;
    EXPECT_EQ(copy.getFrameNumber(), 12u);
    EXPECT_EQ(copy.getDateTime(), kT);

    CSynchronizer fresh;
    // A default stamp carries no time at all, not the current one. Frame number 0 does not reveal
    // this, because stamp() also gives 0 to stamps with a time; the null date-time does.
    EXPECT_TRUE(fresh.getDateTime().isNull());
    EXPECT_EQ(fresh.getFrameNumber(), 0u);
}

TEST(Synchronizer, DurationsAcrossDaylightSavingChangesUseAbsoluteTime)
{
    // Must come before the cases: local() gives clock readings whose instants depend on the zone
    // in force, and the expected durations hold only where the clocks change on these dates.
    const TimeZoneGuard paris("Europe/Paris");
    struct Case
    {
        const char* name;
        QDateTime from;
        QDateTime to;
        qint64 msecs;
    } cases[] = {
        // Clocks go from 02:00 to 03:00 on 29 March 2026: 200 ms pass,
        // although the local clock reads one hour more.
        {"spring forward", local(2026, 3, 29, 1, 59, 59, 900), local(2026, 3, 29, 3, 0, 0, 100), 200},
        // Clocks go from 03:00 back to 02:00 on 25 October 2026: the local
        // clock reads 01:30 to 03:30, but three hours pass.
        {"fall back", local(2026, 10, 25, 1, 30, 0, 0), local(2026, 10, 25, 3, 30, 0, 0), 3 * 3600 * 1000},
        {"no change", local(2026, 6, 1, 12, 0, 0, 0), local(2026, 6, 1, 12, 0, 1, 250), 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CSynchronizer a = stamp(c.from), b = stamp(c.to);
        EXPECT_EQ(a.msecsTo(b), c.msecs);
        // The sign follows the direction: positive towards a later stamp, negative towards an
        // earlier one.
        EXPECT_EQ(b.msecsTo(a), -c.msecs);
        // The result must keep its fraction: 200 ms are 0.2 s, where an integer division would
        // give 0.
        EXPECT_DOUBLE_EQ(a.secondsTo(b), c.msecs / 1000.0);
        EXPECT_TRUE(a < b);
    }
}

// --- trajectory -------------------------------------------------------------

TEST(Trajectory, InsertKeepsTheFirstPointOfAMillisecond)
{
    vyrTrajectory t;
    insert(stamp(kT, 5), cv::Point3f(1, 1, 1), t);
    // This stamp compares equal to the first despite its other frame number, so the key is already
    // taken and the call changes nothing.
    insert(stamp(kT, 6), cv::Point3f(2, 2, 2), t);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t.begin()->second, cv::Point3f(1, 1, 1));
    // The stored stamp is kept together with the point: frame 5 stays and is not updated to 6.
    EXPECT_EQ(t.begin()->first.getFrameNumber(), 5u);

    // Inserted out of order, iteration is in time order.
    insert(stamp(kT.addMSecs(-1), 4), cv::Point3f(0, 0, 0), t);
    insert(stamp(kT.addMSecs(1), 7), cv::Point3f(3, 3, 3), t);
    // Frame 6 is absent because its point was not taken above. The rest lie at -1, 0 and +1 ms
    // around kT, which gives frames 4, 5, 7 although 5 was inserted first.
    unsigned int expected[] = {4, 5, 7};
    int i = 0;
    for (const auto& entry : t)
        EXPECT_EQ(entry.first.getFrameNumber(), expected[i++]);
}

// The stamp t2 is in both trajectories, and the point (9, 9, 9) already in a must win over (2, 0,
// 0) from b. The stamp t1 is new to a and is added.
TEST(Trajectory, MergeKeepsEntriesAlreadyPresent)
{
    const CSynchronizer t1 = stamp(kT, 1), t2 = stamp(kT.addSecs(1), 2);
    vyrTrajectory a{{t2, cv::Point3f(9, 9, 9)}};
    const vyrTrajectory b{{t1, cv::Point3f(1, 0, 0)}, {t2, cv::Point3f(2, 0, 0)}};
    vyrTrajectory& result = (a += b);
    // The operator returns its left operand itself, not a copy, so further merges can be chained
    // onto it.
    EXPECT_EQ(&result, &a);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a.at(t1), cv::Point3f(1, 0, 0));
    EXPECT_EQ(a.at(t2), cv::Point3f(9, 9, 9));

    // Here the source and the target are the same container. Every stamp is already present, so
    // the merge must leave it unchanged.
    const vyrTrajectory before = a;
    a += a;
    EXPECT_EQ(a, before);
}

// --- plain records ------------------------------------------------------------

TEST(Records, DefaultsAndRoundTrips)
{
    // Declaring the record const also checks, at compile time, that its getters can be called on a
    // const object.
    const Information3D info;
    EXPECT_EQ(info.getHeight(), 0.0f);
    EXPECT_EQ(info.getWidth(), 0.0f);
    EXPECT_EQ(info.getDepth(), 0.0f);
    for (const cv::Point3f& p : {info.getPosition(), info.getHighestPosition(), info.getLowestPosition(),
                                 info.getCentroidPosition()})
        EXPECT_EQ(p, cv::Point3f(0, 0, 0));

    // The values all differ, so a setter or getter that touches the wrong field shows up. 1.5, 0.5
    // and 0.25 are exact in binary, which makes comparing with == sound.
    Information3D set;
    set.setHeight(1.5f);
    set.setWidth(0.5f);
    set.setDepth(0.25f);
    set.setPosition(cv::Point3f(1, 2, 3));
    set.setHighestPosition(cv::Point3f(4, 5, 6));
    set.setLowestPosition(cv::Point3f(7, 8, 9));
    set.setCentroidPosition(cv::Point3f(10, 11, 12));
    EXPECT_EQ(set.getHeight(), 1.5f);
    EXPECT_EQ(set.getWidth(), 0.5f);
    EXPECT_EQ(set.getDepth(), 0.25f);
    EXPECT_EQ(set.getPosition(), cv::Point3f(1, 2, 3));
    EXPECT_EQ(set.getHighestPosition(), cv::Point3f(4, 5, 6));
    EXPECT_EQ(set.getLowestPosition(), cv::Point3f(7, 8, 9));
    EXPECT_EQ(set.getCentroidPosition(), cv::Point3f(10, 11, 12));

    const SkeletonStructure skeleton;
    for (const Position2d3d& p : {skeleton.head, skeleton.leftShoulder, skeleton.rightShoulder}) {
        // An unset image point is (-1, -1), which no pixel has, whereas (0, 0) would be a real
        // one. The 3-D point starts at the origin instead.
        EXPECT_EQ(p.pos2d, cv::Point(-1, -1));
        EXPECT_EQ(p.pos3d, cv::Point3f(0, 0, 0));
    }
    for (double c : skeleton.bodyPlane)
        EXPECT_EQ(c, 0.0);

    const BoundingBox3D box;
    EXPECT_EQ(box.x1 + box.y1 + box.z1 + box.x2 + box.y2 + box.z2, 0.0f);
}

} // namespace
