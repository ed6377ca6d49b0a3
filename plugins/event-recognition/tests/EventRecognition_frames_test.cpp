// End to end: the plug-in loaded by the plug-in manager, the process created
// by its type name, the room's description files and a few frames of actors;
// the event log, storage text, notification lines and event lists are
// compared with the golden files of the room.
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include "mroAbstractProcessFactory.h"
#include "mroLogger.h"
#include "mroPlugin.h"
#include "mroPluginManager.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Frame {
    unsigned int number;
    int hour, minute, second, millisecond;
    std::list<QSharedPointer<const vyrDataActor> > actors;
};

// Person 7 sits in the armchair, stands up there and walks to the table;
// person 12 lies on the bed from 10:04:07.250; an object of another type
// passes by; then the room is empty.
std::vector<Frame> roomFrames()
{
    using evr::actor;
    const auto sitting7 = actor(7, "PERSON", 100, 50, 41, 120, 1000, 1000, 600, 1.0f, 0.5f, 0.5f);
    const auto standingInChair7 = actor(7, "PERSON", 102, 20, 40, 170, 1100, 900, 900, 1.7f, 0.5f, 0.4f);
    const auto standingAtTable7 = actor(7, "PERSON_HYBRID", 300, 30, 40, 168, 2500, 1700, 900, 1.68f, 0.5f, 0.4f);
    const auto lying12 = actor(12, "PERSON_DEFAULT", 400, 300, 180, 50, 4000, 3000, 500, 0.5f, 1.9f, 0.8f);
    const auto object20 = actor(20, "UNKNOWN", 10, 10, 30, 30, 2000, 500, 300, 0.6f, 0.4f, 0.4f);
    return {
        {290, 10, 4, 5, 0, {sitting7}},
        {295, 10, 4, 5, 500, {sitting7}},
        {300, 10, 4, 7, 250, {standingInChair7, lying12}},
        {305, 10, 4, 8, 0, {standingAtTable7, lying12, object20}},
        {310, 10, 4, 9, 0, {lying12}},
        {315, 10, 4, 9, 500, {}},
    };
}

// The golden file's text; on a difference the actual text is left in the
// working folder for inspection.
void expectGolden(const std::string& name, const std::string& actual)
{
    const std::string golden = evr::readFile(evr::dataFolder() + "golden/" + name);
    if (golden != actual)
        evr::writeFile(name + ".actual", actual);
    EXPECT_EQ(golden, actual) << "golden file " << name << " differs; see " << name << ".actual";
}

} // namespace

TEST(EventRecognitionRoom, FramesGiveTheGoldenLogNotificationsAndEventLists)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string parameters = evr::writeParameters(dir + "/EventRecognitionParameters.xml", evr::roomParameters(dir));

    auto process = evr::createProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile(parameters);
    process->setCommonFilePath(evr::dataFolder());

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    process->init();
    const std::string trace = testing::internal::GetCapturedStdout();
    const std::string warnings = testing::internal::GetCapturedStderr();
    // The description files are read without a complaint.
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(trace.rfind("\nDescriptionBasedProcessEventRecognition::init()OperatorPath:" + evr::operatorFolder() + "\n", 0),
              0u)
        << trace;
    EXPECT_NE(trace.find("zone\nArmchair\nzone\nBed & nightstand\nobject\nTable\nzone\nRug\nwall\nNorth wall\n"),
              std::string::npos)
        << trace;

    std::ostringstream transcript;
    std::string storage;
    for (const Frame& frame : roomFrames()) {
        process->setActors(frame.actors);
        process->setSynchronizer(evr::stamp(frame.number, frame.hour, frame.minute, frame.second, frame.millisecond));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(process->performEventRecognition());
        testing::internal::GetCapturedStdout();

        const std::string block = process->generateEventListStorageStream();
        EXPECT_EQ(block, process->generateEventListStorageStream()) << "the storage text changes without a frame";
        storage += block;
        transcript << "== frame " << frame.number << "\n-- notify\n"
                   << process->generateEventListStreamToNotify() << "-- current\n"
                   << evr::describe(process->getCurrentFrameEvents()) << "-- all\n"
                   << evr::describe(process->getAllFramesEvents());
    }
    const std::string logBeforeEnd = evr::readFile(dir + "/events.xml");
    process.reset(); // ends the event log

    const std::string log = evr::readFile(dir + "/events.xml");
    expectGolden("room_events.xml", log);
    expectGolden("room_frames.txt", transcript.str());
    // The storage text is the log's frame blocks, the head and end apart.
    EXPECT_EQ(logBeforeEnd,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n" + storage);
    EXPECT_EQ(log, logBeforeEnd + "</Drasmund>\n");
}

TEST(EventRecognitionRoom, OngoingEventRunsOnAcrossClockChanges)
{
    // Person 7 sits in the armchair, one frame a second, from 3 s before a
    // clock change of Europe/Paris to 3 s after it. The stamps are instants;
    // their wall-clock fields jump by an hour either way.
    struct Case {
        std::string name;
        qint64 changeUtcMs;
    };
    const std::vector<Case> cases = {
        {"spring, 2014-03-30 02:00 CET to 03:00 CEST", 1396141200000LL},
        {"autumn, 2014-10-26 03:00 CEST to 02:00 CET", 1414285200000LL},
    };
    const auto sitting7 = evr::actor(7, "PERSON", 100, 50, 41, 120, 1000, 1000, 600, 1.0f, 0.5f, 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string dir = folder.path().toStdString();
        auto process = evr::createProcess();
        ASSERT_NE(process, nullptr);
        process->setParameterFile(
            evr::writeParameters(dir + "/EventRecognitionParameters.xml", evr::roomParameters(dir)));
        process->setCommonFilePath(evr::dataFolder());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        process->init();
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();

        for (int step = 0; step <= 6; ++step) {
            SCOPED_TRACE("frame " + std::to_string(step));
            CSynchronizer stamp;
            stamp.setDateTime(QDateTime::fromMSecsSinceEpoch(c.changeUtcMs + (step - 3) * 1000LL));
            stamp.setFrameNumber(static_cast<unsigned int>(100 + step));
            process->setActors({sitting7});
            process->setSynchronizer(stamp);
            testing::internal::CaptureStdout();
            EXPECT_TRUE(process->performEventRecognition());
            testing::internal::GetCapturedStdout();

            // One InZone record of person 7 all along, as long as the frames.
            int inZone = 0;
            for (const auto& e : process->getCurrentFrameEvents())
                if (e->getKIVName() == "InZone") {
                    ++inZone;
                    EXPECT_EQ(e->getKIVId(), 0u);
                    EXPECT_DOUBLE_EQ(e->getKIVDuration(), step);
                }
            EXPECT_EQ(inZone, 1);
        }
    }
}

TEST(EventRecognitionPlugin, RegistersItsProcessTypeOnce)
{
    ASSERT_NE(evr::createProcess(), nullptr); // loads the plug-ins
    mroPlugin* plugin = nullptr;
    for (mroPlugin* p : mroPluginManager::instance()->plugins())
        if (p->name() == QStringLiteral("DescriptionBasedProcessEventRecognitionPlugin"))
            plugin = p;
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->types(), QStringList() << QStringLiteral("DescriptionBasedProcessEventRecognition"));
    EXPECT_TRUE(plugin->description().isEmpty());
    EXPECT_TRUE(plugin->tags().isEmpty());
    EXPECT_TRUE(plugin->uninitialize());

    auto process = evr::createProcess();
    EXPECT_EQ(process->identifier(), QStringLiteral("DescriptionBasedProcessEventRecognition"));
    EXPECT_TRUE(mroAbstractProcessFactory::instance()->types().contains(
        QStringLiteral("DescriptionBasedProcessEventRecognition")));

    // A second registration fails: logged at level 17, and still a success.
    QStringList entries;
    const int level = mroLogger::instance()->level();
    mroLogger::instance()->setLevel(17);
    const int sink = mroLogger::instance()->addSink([&entries](int l, const QString& text) {
        if (l == 17)
            entries << text;
    });
    EXPECT_TRUE(plugin->initialize());
    mroLogger::instance()->removeSink(sink);
    mroLogger::instance()->setLevel(level);
    EXPECT_EQ(entries, QStringList() << QStringLiteral("Unable to register DescriptionBasedProcessEventRecognition type"));
}

TEST(EventRecognitionRoom, DebugTraceOfAFrame)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string parameters = evr::writeParameters(dir + "/EventRecognitionParameters.xml",
                                                        evr::roomParameters(dir, {{"debug", "\"true\""}}));
    auto process = evr::createProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile(parameters);
    process->setCommonFilePath(evr::dataFolder());
    testing::internal::CaptureStdout();
    process->init();
    testing::internal::GetCapturedStdout();

    process->setActors({evr::actor(7, "PERSON", 100, 50, 41, 120, 1000, 1000, 600, 1.0f, 0.5f, 0.5f),
                        evr::actor(20, "UNKNOWN", 10, 10, 30, 30, 2000, 500, 300, 0.6f, 0.4f, 0.4f)});
    process->setSynchronizer(evr::stamp(290, 10, 4, 5, 0));
    testing::internal::CaptureStdout();
    process->performEventRecognition();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string rule(41, '_');
    EXPECT_EQ(out.rfind(rule + "\nDebug mode On: Extendable KIV\nBegin Apply()\nScene ID:6", 0), 0u) << out;
    EXPECT_NE(out.find("Person 7\nMobile 20\n"), std::string::npos) << out;
    // The recognised instances of the frame, then the end of the step.
    EXPECT_NE(out.find("0 InZone [290 290] ["), std::string::npos) << out;
    EXPECT_NE(out.find("1]\n\tp 7 | z 0 | \n"), std::string::npos) << out;
    EXPECT_NE(out.find("End Apply()\n" + rule + "\n"), std::string::npos) << out;
}
