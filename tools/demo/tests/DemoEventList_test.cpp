// The demo's list of recognised events: every level, in time order, with the
// zones the event log names for each activity.

#include "DemoEventList.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two tests write small XML event logs into a temporary folder, read them back through
// DemoEventList::readLog and compare the exact text DemoEventList::describe returns. The first
// builds its events by hand with the helpers here and takes only the zones from the log, so it
// pins down ordering and zone lookup. The second takes events and zones from the same log, so it
// also covers parsing of times, levels and actors. Both also check that a log that cannot be read
// yields empty lists instead of a failure.
CSynchronizer at(int second)
{
    CSynchronizer s;
    // QTime accepts seconds from 0 to 59 only; a larger value would make the whole date and time
    // invalid.
    s.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, 0, second)));
    return s;
}

// Begin and end are seconds after 10:00:00, so 5 and 14 become 10:00:05 and 10:00:14. The actor is
// fixed at 1, which is why every line expected of these events says "actor 1".
QSharedPointer<vyrDataEvent> event(unsigned id, const std::string& name, const std::string& level, int begin,
                                   int end)
{
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setKIVId(id);
    e->setKIVName(name);
    e->setKIVAlarmLevel(level);
    e->setKIVBegin(at(begin));
    e->setKIVEnd(at(end));
    e->setInvolvedActorId(1);
    return e;
}

} // namespace

TEST(DemoEventList, EveryEventInTimeOrderWithLevelAndZone)
{
    // The folder and its contents are deleted when this object goes out of scope, so it is
    // declared before the file and outlives it.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("events.xml"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Activities 2 and 5 carry the ids of the two "InZone" events below, which is how a zone finds
    // its event. Activity 5 names no OBJECT, so its zone has to be found without one.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n"
               " <VYVideoFrame><ListActivities>\n"
               "  <Activity ID=\"2\" name=\"InZone\"><ListActivityPhysicalObjects>\n"
               "   <ActivityPhysicalObject type=\"OBJECT\" ID=\"1\" name=\"p\"/>\n"
               "   <ActivityPhysicalObject type=\"STATIC_ZONE\" ID=\"0\" name=\"entrance\"/>\n"
               "  </ListActivityPhysicalObjects></Activity>\n"
               "  <Activity ID=\"5\" name=\"InZone\"><ListActivityPhysicalObjects>\n"
               "   <ActivityPhysicalObject type=\"STATIC_ZONE\" ID=\"2\" name=\"chair area\"/>\n"
               "  </ListActivityPhysicalObjects></Activity>\n"
               " </ListActivities></VYVideoFrame>\n</Drasmund>\n");
    // Closing flushes the buffered text; readLog opens the file by its path and could otherwise
    // find it incomplete.
    file.close();

    // As the recognition hands them out: newest first, levels mixed.
    const std::list<QSharedPointer<vyrDataEvent>> events = {
        event(7, "Standing", "NOTURGENT", 12, 17), event(5, "InZone", "URGENT", 5, 14),
        event(4, "Sitting", "NOTURGENT", 7, 12),   event(6, "SitsThenStands", "URGENT", 7, 17),
        event(2, "InZone", "URGENT", 1, 2),
    };
    // Events 4, 6 and 7 have no activity in the log, hence the "-". Events 4 and 6 both begin at
    // second 7, and the one ending first, at 12, is expected first.
    EXPECT_EQ(DemoEventList::describe(events, DemoEventList::readLog(log).zones),
              "  10:00:01.000 to 10:00:02.000  InZone (URGENT) actor 1 zone entrance\n"
              "  10:00:05.000 to 10:00:14.000  InZone (URGENT) actor 1 zone chair area\n"
              "  10:00:07.000 to 10:00:12.000  Sitting (NOTURGENT) actor 1 zone -\n"
              "  10:00:07.000 to 10:00:17.000  SitsThenStands (URGENT) actor 1 zone -\n"
              "  10:00:12.000 to 10:00:17.000  Standing (NOTURGENT) actor 1 zone -\n");

    // Without a readable log the events are still listed.
    EXPECT_TRUE(DemoEventList::readLog(dir.filePath(QStringLiteral("none.xml"))).zones.empty());
    EXPECT_EQ(DemoEventList::describe({event(2, "InZone", "URGENT", 1, 2)}, {}),
              "  10:00:01.000 to 10:00:02.000  InZone (URGENT) actor 1 zone -\n");
}

TEST(DemoEventList, EventsOfARunAreReadBackFromItsLogWithTheirFinalEnd)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("events.xml"));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The log repeats an ongoing activity every frame with its end so far.
    const auto activity = [](int id, const char* name, const char* level, int actor, int begin, int end) {
        const auto time = [](const char* tag, int second) {
            // The second fills both places marked %2, and the milliseconds are fixed at 500, so 6
            // reads back as 10:00:06.500.
            return QStringLiteral("    <%1 frameID=\"%2\" timeYear=\"2014\" timeMonth=\"3\" timeDay=\"12\" "
                                  "timeHour=\"10\" timeMin=\"0\" timeSec=\"%2\" timeMs=\"500\"/>\n")
                .arg(QLatin1String(tag))
                .arg(second);
        };
        // Each arg call fills only the literal it is attached to, so %1 is the activity's id here
        // and the actor's in the last literal. The zone, with ID 0, stands before the OBJECT, so
        // the actor must be picked by type, not by position.
        return QStringLiteral("   <Activity ID=\"%1\" name=\"%2\" AType=\"%3\">\n").arg(id).arg(name).arg(level) +
               time("TimeStart", begin) + time("TimeEnd", end) +
               QStringLiteral("    <ListActivityPhysicalObjects>\n"
                              "     <ActivityPhysicalObject type=\"STATIC_ZONE\" ID=\"0\" name=\"centre\"/>\n"
                              "     <ActivityPhysicalObject type=\"OBJECT\" ID=\"%1\" name=\"p\"/>\n"
                              "    </ListActivityPhysicalObjects>\n   </Activity>\n")
                   .arg(actor);
    };
    // Activity 3 ends at 2 in the first frame and at 6 in the second: one event ending at 6.5
    // seconds is expected, not two. Activity 8 begins and ends at 3, so an event of no length must
    // still be listed.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n") +
                         QStringLiteral(" <VYVideoFrame><ListActivities>\n") +
                         activity(3, "InZone", "URGENT", 4, 1, 2) + activity(8, "Sitting", "NOTURGENT", 4, 3, 3) +
                         QStringLiteral(" </ListActivities></VYVideoFrame>\n <VYVideoFrame><ListActivities>\n") +
                         activity(3, "InZone", "URGENT", 4, 1, 6) +
                         QStringLiteral(" </ListActivities></VYVideoFrame>\n</Drasmund>\n");
    file.write(text.toUtf8());
    file.close();

    const DemoEventList::Log read = DemoEventList::readLog(log);
    EXPECT_EQ(DemoEventList::describe(read.events, read.zones),
              "  10:00:01.500 to 10:00:06.500  InZone (URGENT) actor 4 zone centre\n"
              "  10:00:03.500 to 10:00:03.500  Sitting (NOTURGENT) actor 4 zone centre\n");
    EXPECT_TRUE(DemoEventList::readLog(dir.filePath(QStringLiteral("none.xml"))).events.empty());

    // A log nested far deeper than the format goes reads as no log: the DOM
    // parser would overflow its stack.
    const QString deep = dir.filePath(QStringLiteral("deep.xml"));
    QFile deepFile(deep);
    ASSERT_TRUE(deepFile.open(QIODevice::WriteOnly));
    // The 50000 elements are opened and never closed, so each one lies a level deeper than the
    // last.
    deepFile.write("<Drasmund version=\"3.00\">" + QByteArray("<Activity ID=\"1\">").repeated(50000));
    deepFile.close();
    EXPECT_TRUE(DemoEventList::readLog(deep).events.empty());
}
