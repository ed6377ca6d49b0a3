// Initialisation (scene context made into constant agents, alarm level of
// the outputs, event-log head) and the agents of each frame.
#include "CS2DDPoint.h"
#include "CS3DDPoint.h"
#include "CS3DDPoints.h"
#include "CSDouble.h"
#include "CSEngine.h"
#include "CSInt.h"
#include "CSString.h"
#include "DescriptionBasedProcessEventRecognition.h"
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <utility>

namespace {

using Process = DescriptionBasedProcessEventRecognition;

// A scene-context file element by element.
std::string element(const std::string& semantic, const std::string& name, const std::string& shape,
                     const std::vector<cv::Point3d>& points, double height = 0.0, double radius = 0.0)
{
    // The arguments go into the XML unescaped, so a name with an ampersand or an angle bracket
    // would make the file malformed. Numbers get the stream's default six significant digits,
    // enough for values such as 1.2 to read back as the same double.
    std::ostringstream out;
    out << "  <_>\n    <semantic>" << semantic << "</semantic>\n    <name>\"" << name << "\"</name>\n"
        << "    <height>" << height << "</height>\n    <shape>" << shape << "</shape>\n    <radius>" << radius
        << "</radius>\n    <isClosed>1</isClosed>\n";
    // Without points the whole points element is left out instead of being written empty; the
    // Shelf element of the first test relies on this.
    if (!points.empty()) {
        out << "    <points>\n";
        for (const cv::Point3d& p : points)
            out << "      <_><x>" << p.x << "</x><y>" << p.y << "</y><z>" << p.z << "</z></_>\n";
        out << "    </points>\n";
    }
    out << "  </_>\n";
    return out.str();
}

std::string contextFile(const std::string& elements)
{
    // The argument must be a run of complete entries from element(), joined in the order in which
    // the identifiers are expected.
    return "<?xml version=\"1.0\"?>\n<opencv_storage>\n<contextList>\n" + elements + "</contextList>\n</opencv_storage>\n";
}

// An initialised process whose files are in `dir`: the parameter file with
// the overrides, and no description files unless the overrides name them.
struct Initialised {
    // Owns the process, so the end of an Initialised also runs the process's destructor, which
    // closes a started event log. Tests that read the finished log put the object in an inner
    // block for this reason.
    std::unique_ptr<Process> process;
    // Standard output and standard error of init() alone; what later frames print has to be
    // captured by the test itself.
    std::string out;
    std::string err;
};

// Writes the parameter file, then runs init() on a new process with both output streams captured.
// Google Test allows one capture per stream at a time, so a test must not call this while its own
// capture is open.
Initialised initialise(const std::string& dir, const evr::Entries& overrides)
{
    // These names lead to files and an operator folder that do not exist in a fresh folder, so a
    // test starts with no scenario model unless it supplies the pieces.
    evr::Entries changes = {{"scenarioRecognitionObjectDescription", "\"none.txt\""},
                            {"scenarioRecognitionOperatorDescription", "\"none.txt\""},
                            {"scenarioRecognitionModelFileName", "\"none.list\""},
                            {"OperatorPluginPath", "\"" + dir + "/no-operators\""},
                            {"VYRContext", "\"context.xml\""}};
    // The overrides follow the defaults because the later entry for a key has to win. The four
    // entries of roomDescriptions() replace the first four defaults in this way, while the context
    // file stays context.xml.
    changes.insert(changes.end(), overrides.begin(), overrides.end());
    const std::string parameters = evr::writeParameters(dir + "/parameters.xml", evr::roomParameters(dir, changes));
    Initialised i;
    i.process.reset(new Process);
    i.process->setParameterFile(parameters);
    i.process->setCommonFilePath(dir);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    i.process->init();
    i.out = testing::internal::GetCapturedStdout();
    i.err = testing::internal::GetCapturedStderr();
    return i;
}

// The room's description files and operators, named so that any common
// folder finds them; the operator folder comes last.
evr::Entries roomDescriptions()
{
    // The order matters beyond this function: a later test cuts off the last entry with room.end()
    // - 1 to get the room without its operators.
    return {{"scenarioRecognitionObjectDescription", "\"" + evr::dataFolder() + "objects.txt\""},
            {"scenarioRecognitionOperatorDescription", "\"" + evr::dataFolder() + "operators.txt\""},
            {"scenarioRecognitionModelFileName", "\"" + evr::dataFolder() + "models.list\""},
            {"OperatorPluginPath", "\"" + evr::operatorFolder() + "\""}};
}

// Looks up in two steps, from the constant identifier to the agent's key and from the key to the
// agent, and gives null for an unknown identifier. Constant and mobile identifiers are separate
// sets: in one test below, 3 is both the scene agent and a person.
std::shared_ptr<CSAgent> constantAgent(CSEngine& engine, int id)
{
    const auto it = engine.m_constantAgentIds.find(id);
    if (it == engine.m_constantAgentIds.end())
        return nullptr;
    return engine.m_agents[it->second];
}

// Same two steps as constantAgent(), but through the identifiers that come from the actors.
std::shared_ptr<CSAgent> mobileAgent(CSEngine& engine, int id)
{
    const auto it = engine.m_mobileAgentIds.find(id);
    if (it == engine.m_mobileAgentIds.end())
        return nullptr;
    return engine.m_agents[it->second];
}

// The cast is not checked, so T has to be the attribute's real class. An attribute the agent lacks
// comes back as null, and the result does not own the value, so fetch it again after a frame
// instead of keeping it.
template <class T>
const T* value(CSAgent& agent, const std::string& attribute)
{
    return static_cast<const T*>(agent.get(attribute).get());
}

std::string name(CSAgent& agent)
{
    // A missing name becomes a visible text, so that a failed comparison prints it instead of
    // reading through a null pointer.
    const auto* s = value<CSString>(agent, "Name");
    return s ? s->m_value : std::string("<none>");
}

} // namespace

TEST(EventRecognitionInit, ContextElementsBecomeConstantAgents)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    // The six elements cover each shape handling in turn: a polygon zone, a circular object, a
    // circular zone, a wall with one point too many, an object without points and a wall with one
    // point too few.
    evr::writeFile(dir + "/context.xml",
                   contextFile(element("zone", "Square", "polygon", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}) +
                               element("object", "Lamp", "circle", {{3, 3, 0}}, 1.2, 0.3) +
                               element("zone", "Spot", "circle", {{1, 1, 0}}, 0.0, 0.5) +
                               element("wall", "East", "polygon", {{4, 0, 0}, {4, 4, 2}, {9, 9, 9}}, 2.5) +
                               element("object", "Shelf", "polygon", {}, 1.8) +
                               element("wall", "Stub", "polygon", {{0, 0, 0}}, 2.5)));
    Initialised i = initialise(dir, {});
    // The reference is valid only while i keeps its process, which owns the engine here.
    CSEngine& engine = *i.process->getEngine();

    // Every element is printed; the zone circle and the one-point wall make no agent.
    EXPECT_NE(i.out.find("zone\nSquare\nobject\nLamp\nzone\nSpot\nwall\nEast\nobject\nShelf\nwall\nStub\n"),
              std::string::npos)
        << i.out;
    // Four of the six elements become agents, and the camera is the fifth.
    ASSERT_EQ(engine.m_agents.size(), 5u);
    // Listed in identifier order, so the index is the identifier. Elements that make no agent use
    // up no number: East is the fourth element but gets 2, because Spot was passed over, and the
    // camera follows the last agent with 4.
    const std::vector<std::pair<std::string, std::string> > expected = {
        {"Zone", "Square"}, {"Equipment", "Lamp"}, {"Wall", "East"}, {"Equipment", "Shelf"}, {"Camera", "Cam"}};
    for (int id = 0; id < 5; ++id) {
        auto agent = constantAgent(engine, id);
        ASSERT_NE(agent, nullptr) << id;
        EXPECT_EQ(agent->m_className, expected[id].first) << id;
        EXPECT_EQ(value<CSString>(*agent, "Type")->m_value, expected[id].first) << id;
        EXPECT_EQ(name(*agent), expected[id].second) << id;
        EXPECT_TRUE(agent->m_constant);
    }

    CSAgent& square = *constantAgent(engine, 0);
    const auto* vertices = value<CS3DDPoints>(square, "Vertices");
    ASSERT_EQ(vertices->m_points.size(), 4u);
    EXPECT_EQ(vertices->m_points[2], CS3DDPoint(2, 2, 0));
    // The expected position agrees with the mean of the four corners: x is (0 + 2 + 2 + 0) / 4 = 1
    // and y is (0 + 0 + 2 + 2) / 4 = 1.
    EXPECT_EQ(*value<CS3DDPoint>(square, "Position"), CS3DDPoint(1, 1, 0));

    CSAgent& lamp = *constantAgent(engine, 1);
    EXPECT_EQ(value<CSDouble>(lamp, "Height")->m_value, 1.2);
    EXPECT_EQ(value<CSDouble>(lamp, "Radius")->m_value, 0.3);
    EXPECT_EQ(*value<CS3DDPoint>(lamp, "Position"), CS3DDPoint(3, 3, 0));

    CSAgent& wall = *constantAgent(engine, 2);
    EXPECT_EQ(*value<CS3DDPoint>(wall, "StartPoint"), CS3DDPoint(4, 0, 0));
    EXPECT_EQ(*value<CS3DDPoint>(wall, "EndPoint"), CS3DDPoint(4, 4, 2));
    // Halfway between the first two points: (4 + 4) / 2 = 4, (0 + 4) / 2 = 2 and (0 + 2) / 2 = 1.
    // The third point, 9 9 9, has no part in the wall, or this value would move.
    EXPECT_EQ(*value<CS3DDPoint>(wall, "Position"), CS3DDPoint(4, 2, 1));
    EXPECT_EQ(value<CSDouble>(wall, "Height")->m_value, 2.5);

    // A polygon without points: no vertices and a position of 0/0.
    CSAgent& shelf = *constantAgent(engine, 3);
    EXPECT_TRUE(value<CS3DDPoints>(shelf, "Vertices")->m_points.empty());
    // NaN is unequal even to itself, so this needs isnan() and not a comparison with an expected
    // point.
    EXPECT_TRUE(std::isnan(value<CS3DDPoint>(shelf, "Position")->m_x));
    EXPECT_EQ(value<CSDouble>(shelf, "Height")->m_value, 1.8);
}

TEST(EventRecognitionInit, ContextInAFolderWithANonAsciiName)
{
    // The test builds its path from raw UTF-8 bytes, which name the same folder for Qt and for the
    // standard streams only when Qt encodes file names as UTF-8 too.
    if (QFile::encodeName(QString::fromUtf8("\xc3\xa9")) != QByteArray("\xc3\xa9"))
        GTEST_SKIP() << "file names are not UTF-8 here";
    QTemporaryDir folder;
    // The hexadecimal escape ends at the j because that is no hexadecimal digit. A following
    // letter from a to f would be taken into the escape and change the byte.
    const std::string dir = folder.path().toStdString() + "/S\xc3\xa9jour";
    // decodeName() turns the bytes into the QString that stands for the same file name, so the
    // folder created here is the one writeFile() opens below.
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(dir.c_str())));
    evr::writeFile(dir + "/context.xml", contextFile(element("zone", "Door", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})));
    Initialised i = initialise(dir, {});
    EXPECT_EQ(i.out.find("ERROR reading the Context XML file"), std::string::npos) << i.out;
    CSEngine& engine = *i.process->getEngine();
    // The Door zone and the camera. Without the zone the camera would be alone, with identifier 0.
    ASSERT_EQ(engine.m_agents.size(), 2u);
    ASSERT_NE(constantAgent(engine, 0), nullptr);
    EXPECT_EQ(name(*constantAgent(engine, 0)), "Door");
    ASSERT_NE(constantAgent(engine, 1), nullptr);
    EXPECT_EQ(constantAgent(engine, 1)->m_className, "Camera");
}

TEST(EventRecognitionInit, BadContextFileLeavesOnlyTheCamera)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    // Cut off inside the first entry, so the file exists and can be opened but cannot be parsed.
    evr::writeFile(dir + "/context.xml", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<contextList>\n  <_>");
    const std::string parameters = evr::writeParameters(
        dir + "/parameters.xml", evr::roomParameters(dir, {{"VYRContext", "\"context.xml\""}}));

    // Through the plug-in, as the programs use it.
    auto process = evr::createProcess();
    ASSERT_NE(process, nullptr);
    process->setParameterFile(parameters);
    process->setCommonFilePath(dir);
    testing::internal::CaptureStdout();
    process->init();
    const std::string out = testing::internal::GetCapturedStdout();
    // The failure is reported on standard output and init() carries on, which is why a frame can
    // still be run below.
    EXPECT_NE(out.find("ERROR reading the Context XML file.Check the filename!\n"), std::string::npos) << out;

    // Actors and time stamp are the input of a frame and must be set before
    // performEventRecognition() reads them.
    process->setActors({});
    process->setSynchronizer(evr::stamp(1, 10, 0, 0, 0));
    testing::internal::CaptureStdout();
    process->performEventRecognition();
    testing::internal::GetCapturedStdout();
    const std::string block = process->generateEventListStorageStream();
    // A frame without actors or events still gives a whole block, with the object list as an empty
    // element and the activity list as an opening and a closing tag. The numbers are not padded
    // with zeros. The caller of stamp() passes no date, so the date fields must match what that
    // helper sets.
    EXPECT_EQ(block,
              " <VYVideoFrame frameID=\"1\" timeYear=\"2014\" timeMonth=\"3\" timeDay=\"5\" timeHour=\"10\" "
              "timeMin=\"0\" timeSec=\"0\" timeMs=\"0\">\n  <ListMobileObjects/>\n  <ListActivities>\n"
              "  </ListActivities>\n </VYVideoFrame>\n");
}

// The camera is added after the context elements whether or not the file could be read. With no
// element before it, it takes the first identifier, where the six-element test above expects 4.
TEST(EventRecognitionInit, CameraAgentTakesIdentifierZeroWithoutContext)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    Initialised i = initialise(dir, {}); // context.xml does not exist
    EXPECT_NE(i.out.find("ERROR reading the Context XML file.Check the filename!\n"), std::string::npos);
    CSEngine& engine = *i.process->getEngine();
    ASSERT_EQ(engine.m_agents.size(), 1u);
    auto camera = constantAgent(engine, 0);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->m_className, "Camera");
    EXPECT_EQ(name(*camera), "Cam");
}

TEST(EventRecognitionInit, AlarmLevelOfTheOutputs)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    // The last name is not one of the four graded ones: it gets level 0, the same as NOTURGENT,
    // yet it must still be entered in the engine's table under its own name.
    const std::vector<std::pair<std::string, int> > cases = {
        {"NOTURGENT", 0}, {"URGENT", 1}, {"VERYURGENT", 2}, {"SUPERURGENT", 3}, {"SEVERE", 0}};
    for (const auto& c : cases) {
        // A new process for each case, so that an entry made for an earlier name cannot satisfy
        // the check on the table.
        Initialised i = initialise(dir, {{"XML3AlarmLevel", "\"" + c.first + "\""}});
        EXPECT_EQ(i.process->getXML3Level(), c.second) << c.first;
        // Refers into the engine of i, so it must not be used past this pass of the loop.
        const auto& levels = i.process->getEngine()->m_levelAlarm;
        ASSERT_EQ(levels.count(c.first), 1u) << c.first;
        EXPECT_EQ(levels.at(c.first), c.second) << c.first;
    }
}

TEST(EventRecognitionInit, TraceWithoutAndWithDebug)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    evr::writeFile(dir + "/context.xml", contextFile(element("zone", "Door", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})));

    Initialised quiet = initialise(dir, {});
    // rfind() with position 0 can match only at the start of the text, so a result of 0 means that
    // the output begins with this string. The same idiom is used for the error texts further down.
    EXPECT_EQ(quiet.out.rfind("\nDescriptionBasedProcessEventRecognition::init()OperatorPath:" + dir +
                                  "/no-operators\nzone\nDoor\n",
                              0),
              0u)
        << quiet.out;

    Initialised loud = initialise(dir, {{"debug", "\"true\""}});
    const std::string rule(41, '_');
    EXPECT_NE(loud.out.find(rule + "\nDebug mode On: Extendable KIV\nBegin Init()\n"), std::string::npos) << loud.out;
    // The common folder was set without a slash at its end, so this path also shows that the
    // separator is put in when the names are joined.
    EXPECT_NE(loud.out.find("\nreadOperatorAgent:" + dir + "/none.txt"), std::string::npos) << loud.out;
    EXPECT_NE(loud.out.find("\nFile:" + dir + "/context.xml"), std::string::npos) << loud.out;
    // Each agent is listed with its identifier and class: the one zone gets 0 and the camera 1.
    EXPECT_NE(loud.out.find("Agents\n0 Zone\n1 Camera\nEnd Init()\n" + rule + "\n"), std::string::npos) << loud.out;
}

TEST(EventRecognitionInit, EventLogHeadOnlyWhenEnabled)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    const std::string log = dir + "/events.xml";

    // Disabled: an existing file is neither emptied nor extended, a missing one not created.
    evr::writeFile(log, "keep\n");
    {
        // The inner block ends the process before the file is read, so the check covers the
        // destructor as well as the frame.
        Initialised i = initialise(dir, {{"saveXML3File", "\"false\""}});
        i.process->setSynchronizer(evr::stamp(1, 10, 0, 0, 0));
        testing::internal::CaptureStdout();
        i.process->performEventRecognition();
        testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(evr::readFile(log), "keep\n");
    QFile::remove(QString::fromStdString(log));
    {
        Initialised i = initialise(dir, {{"saveXML3File", "\"false\""}});
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(log)));

    // Enabled but never initialised (for instance a program that stops
    // before init): the destructor leaves an earlier run's log alone.
    evr::writeFile(log, "earlier run\n</Drasmund>\n");
    {
        Process p;
        // The setters stand in for a parameter file; the log is enabled and named, but init() and
        // with it the start of a log never happen.
        p.setParamSaveXML3File(true);
        p.setParamXML3FileName(log);
    }
    EXPECT_EQ(evr::readFile(log), "earlier run\n</Drasmund>\n");

    // Enabled: the log is emptied when the first frame is written, with the
    // head before it. A run that ends before its first frame (a missing or
    // empty input, a start after the stop) leaves the earlier log as it was.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n";
    evr::writeFile(log, "old content\n");
    {
        // The room's descriptions are needed here: without a scenario model the log would be left
        // alone for that reason, and the check would show nothing about the first frame.
        Initialised i = initialise(dir, roomDescriptions());
        // Read twice, here after init() and once more after the destructor, because either of them
        // could touch the file.
        EXPECT_EQ(evr::readFile(log), "old content\n");
    }
    EXPECT_EQ(evr::readFile(log), "old content\n");
    {
        Initialised i = initialise(dir, roomDescriptions());
        i.process->setSynchronizer(evr::stamp(1, 10, 0, 0, 0));
        testing::internal::CaptureStdout();
        i.process->performEventRecognition();
        testing::internal::GetCapturedStdout();
        // Read while the process is still alive, so the head and the first frame must have reached
        // the file without waiting for the destructor.
        const std::string started = evr::readFile(log);
        EXPECT_EQ(started.substr(0, head.size()), head);
        EXPECT_NE(started.find("<VYVideoFrame"), std::string::npos) << started;
    }
    const std::string ended = evr::readFile(log);
    // The closing tag has 11 characters and the newline makes 12. On a log shorter than that the
    // subtraction wraps round and substr() throws, which fails the test as well.
    EXPECT_EQ(ended.substr(ended.size() - 12), "</Drasmund>\n");
}

TEST(EventRecognitionInit, EventLogIsEmptiedOnlyForAConfigurationThatCanRun)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    const std::string log = dir + "/events.xml";
    const std::string lost = dir + "/no-such-folder/events.xml";
    const std::string earlier = "earlier run\n</Drasmund>\n";
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n";
    const evr::Entries room = roomDescriptions();

    const struct {
        const char* name;
        // The third case takes the room without its last entry, so the folder named by
        // initialise(), which does not exist, remains in force as the operator folder.
        evr::Entries overrides;
        // Where the process is told to write. It differs from log only in the last case, whose
        // parent folder is missing.
        std::string logFile;
        std::string logAfter; // "" : no file
        // Looked for as a part of the text. When empty, the error stream must not mention the
        // event log at all.
        std::string message;  // on the standard error stream
    } cases[] = {
        {"the room", room, log, head, ""},
        {"no model list", {}, log, earlier,
         "The event log " + log + " is left as it was: this configuration has no scenario model to recognise.\n"},
        {"no operators", {room.begin(), room.end() - 1}, log, earlier,
         "is left as it was"},
        {"a folder that does not exist", room, lost, "",
         "The event log " + lost + " cannot be written: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        // Restored for each case, since the first one replaces the file with a log of its own.
        evr::writeFile(log, earlier);
        evr::Entries overrides = c.overrides;
        // Added last so that it wins over the log name from the room's parameters.
        overrides.push_back({"XML3FileName", "\"" + c.logFile + "\""});
        {
            Initialised i = initialise(dir, overrides);
            // An empty message is found in every text, so this line proves nothing for the first
            // case; the check under c.message.empty() covers it.
            EXPECT_NE(i.err.find(c.message), std::string::npos) << c.name << ": " << i.err;
            // A configuration without a scenario model, or whose log cannot
            // be written, is refused: the program does not start.
            const bool runs = c.logAfter != earlier && c.logFile != lost;
            // Of the four cases only the room runs. Two expect the earlier log back and the last
            // one writes to the lost folder, so each of these must report a configuration error.
            EXPECT_EQ(i.process->configurationError().empty(), runs)
                << c.name << ": " << i.process->configurationError();
            if (c.message.empty()) {
                EXPECT_EQ(i.err.find("event log"), std::string::npos) << c.name << ": " << i.err;
            }
            // A frame and the end of the run add nothing to a log this run did not start.
            i.process->setSynchronizer(evr::stamp(1, 10, 0, 0, 0));
            // Recognition is run even for a refused configuration, to show that a caller who
            // ignores the error still does not damage the earlier log.
            testing::internal::CaptureStdout();
            i.process->performEventRecognition();
            testing::internal::GetCapturedStdout();
        }
        // The case with the missing folder has no log to read back.
        if (c.logFile == log) {
            const std::string after = evr::readFile(log);
            // Only the beginning is compared, because a log that was started goes on with the
            // frame and the closing tag. For the refused cases the whole file is compared below.
            EXPECT_EQ(after.substr(0, c.logAfter.size()), c.logAfter) << c.name;
            if (c.logAfter == earlier) {
                EXPECT_EQ(after, earlier) << c.name;
            }
        }
        // Neither the file nor the folder above it may be created on the way.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(lost))) << c.name;
    }
}

TEST(EventRecognitionInit, ConfigurationThatCannotRunIsRefusedNamingItsFile)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();

    // No parameter file: named where it is reported, and refused.
    const std::string absent = dir + "/absent.xml";
    // Built by hand because initialise() writes a parameter file each time, and this case needs
    // there to be none.
    Process missing;
    missing.setParameterFile(absent);
    missing.setCommonFilePath(dir + "/");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    missing.init();
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("\nConfiguration file " + absent + " is not found. Assuming Default Values\n"),
              std::string::npos)
        << out;
    // The defaults are assumed and init() runs to its end, but the missing file must still show up
    // as a configuration error.
    EXPECT_NE(missing.configurationError().find(absent), std::string::npos) << missing.configurationError();

    // The first cause is named: a description file that cannot be opened,
    // a value that is not finite, a zone that encloses no floor, a model
    // list that gives no scenario model.
    const std::string triangle = element("zone", "Door", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // The room runs as it stands, so the one changed value is the sole cause of the refusal. The
    // storage format spells infinity as .Inf, while the message prints it as inf.
    evr::Entries sitting = roomDescriptions();
    sitting.push_back({"PersonSittingMaxHeight", ".Inf"});
    const struct
    {
        const char* what;
        std::string context;
        evr::Entries overrides;
        // Works as a switch: any text here makes the loop write both files, whatever the text
        // says.
        std::string emptyFiles; // written empty before the set-up: "none.txt" and "none.list"
        std::string refusal;    // empty: accepted
    } cases[] = {
        {"description files missing", triangle, {}, "", "the scenario description file " + dir + "/none.txt: No such file or directory"},
        {"model list without models", triangle, {}, "none", dir + "/none.list gives no scenario model"},
        {"sitting height infinite", triangle, sitting, "",
         "parameters.xml was refused: PersonSittingMaxHeight = inf"},
        {"zone of two vertices", element("zone", "Door", "polygon", {{0, 0, 0}, {1, 0, 0}}), roomDescriptions(), "",
         "context.xml was refused: zone \"Door\": 2 vertices, a zone needs at least 3 to enclose any floor"},
        {"room", triangle, roomDescriptions(), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        evr::writeFile(dir + "/context.xml", contextFile(c.context));
        // Files from an earlier case have to go, since the first case needs them missing and the
        // second creates them. The result is ignored because there is often nothing to remove.
        std::remove((dir + "/none.txt").c_str());
        std::remove((dir + "/none.list").c_str());
        if (!c.emptyFiles.empty()) {
            evr::writeFile(dir + "/none.txt", "");
            evr::writeFile(dir + "/none.list", "");
        }
        Initialised i = initialise(dir, c.overrides);
        // Searched for anywhere in the text and not just at its start, because the second case
        // also lacks its operators, and that cause is named ahead of the model list.
        const std::string& error = i.process->configurationError();
        if (c.refusal.empty())
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
    // Readable but empty descriptions and no operator: the missing operators
    // are the first cause, named first, then the model list they leave
    // without a scenario model.
    evr::writeFile(dir + "/none.txt", "");
    // The loop's last case left both files removed, so they are written again here. They stay in
    // place for the two set-ups that follow.
    evr::writeFile(dir + "/none.list", "");
    Initialised none = initialise(dir, {});
    EXPECT_EQ(none.process->configurationError().rfind("no operator plug-in in " + dir +
                                                           "/no-operators (the folder does not exist), so ",
                                                       0),
              0u)
        << none.process->configurationError();
    EXPECT_NE(none.process->configurationError().find(dir + "/none.list"), std::string::npos)
        << none.process->configurationError();
    // Operators, but a model list that gives no scenario model: the list alone.
    Initialised noModel = initialise(dir, {{"OperatorPluginPath", "\"" + evr::operatorFolder() + "\""}});
    // Having to stand at the start of the error shows that the complaint about the operators is
    // gone once their folder is given.
    EXPECT_EQ(noModel.process->configurationError().rfind("the scenario model list " + dir + "/none.list", 0), 0u)
        << noModel.process->configurationError();
    // The empty files are still in the folder, but the room's entries name other ones, so the
    // set-up is accepted.
    Initialised room = initialise(dir, roomDescriptions());
    EXPECT_EQ(room.process->configurationError(), "");
}

// The sample configuration of the monitoring programs recognises its
// scenario models wherever the folder is copied to, as "cp -r" copies it
// (links stay links).
TEST(EventRecognitionInit, SampleConfigurationRunsFromACopy)
{
    QTemporaryDir folder;
    const std::string copy = folder.path().toStdString() + "/recognition/";
    const std::string parameters = evr::copySampleConfiguration(copy);
    // An empty result means that the copy could not be made; going on would test a process without
    // its parameter file.
    ASSERT_NE(parameters, "");
    Process p;
    p.setParameterFile(parameters);
    p.setCommonFilePath(copy);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.init();
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // What init() wrote on the error stream is kept to explain a refusal.
    EXPECT_EQ(p.configurationError(), "") << err;
}

// --- Agents of a frame ---------------------------------------------------------

TEST(EventRecognitionFrame, PostureFromTheThreeDimensionalSize)
{
    // Not initialised on purpose: the classification needs no engine, just the default limits.
    Process p;
    struct Case {
        double height, width, depth;
        int posture;
    };
    // With width and depth at 0.5 the code changes with height alone: 1.3 still gives 201, 1.4
    // gives 301 and 1.5 gives 104, so the default limits lie between these values. A low body that
    // is longer in either direction gives 401, but 1.0 against 1.2 does not. Ordered comparisons
    // with NaN are false, which fits its ending with the code of the tallest case.
    const std::vector<Case> cases = {
        {1.0, 0.5, 0.5, 201}, {1.3, 0.5, 0.5, 201}, {1.4, 0.5, 0.5, 301}, {1.43, 0.5, 0.5, 301},
        {1.5, 0.5, 0.5, 104}, {0.5, 0.7, 0.3, 401}, {0.5, 0.3, 0.7, 401}, {1.0, 1.2, 1.2, 201},
        {0.0, 0.0, 0.0, 201}, {NAN, 0.5, 0.5, 104},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.performPostureRecognition(c.height, c.width, c.depth), c.posture)
            << c.height << " " << c.width << " " << c.depth;
    // Lowers the limit below the tested height. Under the defaults 1.0 and 1.3 both gave 201, so
    // 1.05 moves to 301 because of this call.
    p.setParamPersonSittingMax3dHeight(1.0);
    EXPECT_EQ(p.performPostureRecognition(1.05, 0.5, 0.5), 301);
}

TEST(EventRecognitionFrame, SceneAgentIsNeverTheCameraAgent)
{
    struct Case {
        std::string name;
        std::string context; // empty: no context file
        // The identifier expected for the camera. It is 1 in the second case too, since the
        // circular zone makes no agent and takes no number.
        int camera;
    };
    const std::vector<Case> cases = {
        {"every element an agent", element("zone", "A", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 1},
        {"an element without agent",
         element("zone", "A", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) +
             element("zone", "B", "circle", {{0, 0, 0}}, 0, 1),
         1},
        {"no context", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::string dir = folder.path().toStdString();
        if (!c.context.empty())
            evr::writeFile(dir + "/context.xml", contextFile(c.context));
        Initialised i = initialise(dir, {});
        Process& p = *i.process;
        CSEngine& engine = *p.getEngine();
        // Two frames, because the second must update the scene agent of the first and not add
        // another one.
        for (unsigned int frame = 1; frame <= 2; ++frame) {
            // The actor carries the camera's own number, so a mix-up of mobile and constant
            // identifiers would overwrite the camera and show in the checks below.
            p.setActors({evr::actor(c.camera, "PERSON", 100, 50, 41, 120, 1.5f, 2.5f, 0.9f, 1.6f, 0.5f, 0.4f)});
            p.setSynchronizer(evr::stamp(frame, 11, 30, static_cast<int>(frame), 0));
            testing::internal::CaptureStdout();
            EXPECT_TRUE(p.performEventRecognition());
            testing::internal::GetCapturedStdout();
        }
        auto camera = constantAgent(engine, c.camera);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_className, "Camera");
        EXPECT_EQ(name(*camera), "Cam");
        int scenes = 0;
        for (const auto& agent : engine.m_agents)
            if (agent.second->m_className == "Scene") {
                // Counted over all agents and not looked up by identifier, so a duplicate under
                // another number is noticed as well.
                ++scenes;
                EXPECT_NE(agent.second, camera);
                EXPECT_EQ(name(*agent.second), "Scene0");
            }
        EXPECT_EQ(scenes, 1);
    }
}

TEST(EventRecognitionFrame, ActorsBecomeMobileAgents)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    // Two elements but one agent, which makes the camera's identifier, 1, differ from the number
    // of elements, 2. The identifier of the scene agent checked below depends on that difference.
    evr::writeFile(dir + "/context.xml",
                   contextFile(element("zone", "A", "polygon", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}) +
                               element("zone", "B", "circle", {{0, 0, 0}}, 0, 1)));
    Initialised i = initialise(dir, {});
    Process& p = *i.process;
    CSEngine& engine = *p.getEngine();

    // Ident 3 comes first and last with different type, height and image data around two other
    // actors, which shows that a repeated ident updates the agent already made.
    p.setActors({evr::actor(3, "PERSON_HYBRID", 100, 50, 41, 120, 1.5f, 2.5f, 0.9f, 1.0f, 0.5f, 0.4f),
                 evr::actor(4, "CAR", 0, 0, 10, 10, 0, 0, 0, 1.5f, 3.0f, 2.0f),
                 evr::actor(5, "GROUP", 0, 0, 10, 10, 0, 0, 0, 1.7f, 1.0f, 1.0f),
                 evr::actor(3, "PERSON", 100, 50, 41, 120, 1.5f, 2.5f, 0.9f, 1.6f, 0.5f, 0.4f)});
    p.setSynchronizer(evr::stamp(42, 11, 30, 0, 0));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(p.performEventRecognition());
    testing::internal::GetCapturedStdout();

    // The scene agent takes the identifier after the camera's (1) and the
    // number of context elements (2).
    auto scene = constantAgent(engine, 3);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_className, "Scene");
    EXPECT_EQ(name(*scene), "Scene0");
    // Counts the actors handed in, not the agents made: the repeated ident is counted twice.
    EXPECT_EQ(value<CSInt>(*scene, "NumberOfActors")->m_value, 4);

    // The same ident twice: one agent, the second actor's values win.
    auto person = mobileAgent(engine, 3);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->m_className, "Person");
    EXPECT_FALSE(person->m_constant);
    EXPECT_EQ(person->m_lastFrame, 42);
    EXPECT_EQ(value<CSInt>(*person, "ID")->m_value, 3);
    // The middle of the box's lower edge. The box starts at 100, 50 and measures 41 by 120, so its
    // last pixels are 100 + 41 - 1 = 140 and 50 + 120 - 1 = 169, and halfway between 100 and 140
    // is 120.
    EXPECT_EQ(*value<CS2DDPoint>(*person, "Position2D"), CS2DDPoint(120, 169));
    EXPECT_EQ(value<CSInt>(*person, "XMin")->m_value, 100);
    EXPECT_EQ(value<CSInt>(*person, "XMax")->m_value, 140);
    EXPECT_EQ(value<CSInt>(*person, "YMin")->m_value, 50);
    EXPECT_EQ(value<CSInt>(*person, "YMax")->m_value, 169);
    // The actor holds floats, and 0.9f widened to double is not 0.9, so the expected value keeps
    // the suffix. 1.5 and 2.5 are exact in both types.
    EXPECT_EQ(*value<CS3DDPoint>(*person, "Position"), CS3DDPoint(1.5, 2.5, 0.9f));
    EXPECT_EQ(value<CSDouble>(*person, "Height")->m_value, 1.6f);
    EXPECT_EQ(value<CSDouble>(*person, "Width")->m_value, 0.5f);
    EXPECT_EQ(value<CSDouble>(*person, "Depth")->m_value, 0.4f);
    EXPECT_EQ(value<CSDouble>(*person, "Speed")->m_value, 0.0);
    // Follows from the second actor's height of 1.6. The first one's 1.0 would have given 201, so
    // a stale posture would be noticed.
    EXPECT_EQ(value<CSInt>(*person, "Posture")->m_value, 104);

    auto car = mobileAgent(engine, 4);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->m_className, "Mobile");
    // A posture is expected for persons only; other mobiles lack the attribute altogether, and
    // get() then gives null.
    EXPECT_EQ(car->get("Posture"), nullptr);
    auto group = mobileAgent(engine, 5);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_className, "Group");

    // An empty frame still updates the scene agent.
    p.setActors({});
    p.setSynchronizer(evr::stamp(43, 11, 30, 0, 40));
    testing::internal::CaptureStdout();
    p.performEventRecognition();
    testing::internal::GetCapturedStdout();
    // The agent is looked up afresh, and the 4 of the frame before must not linger.
    EXPECT_EQ(value<CSInt>(*constantAgent(engine, 3), "NumberOfActors")->m_value, 0);
    EXPECT_EQ(engine.m_currentTime->m_frameID, 43);
    EXPECT_EQ(engine.m_currentTime->m_ms, 40);
}

TEST(EventRecognitionInit, CopyHasNoEngineAndStaysUsable)
{
    QTemporaryDir folder;
    const std::string dir = folder.path().toStdString();
    // Debug is switched on in the original so that its being off in the copy tells something.
    Initialised i = initialise(dir, {{"debug", "\"true\""}});
    i.process->setSynchronizer(evr::stamp(9, 10, 0, 0, 0));
    i.process->setActors({evr::actor(1, "PERSON", 0, 0, 10, 10, 0, 0, 0, 1.7f, 0.5f, 0.5f)});

    // Copied while a stamp and an actor are pending, but before any frame has run.
    Process copy(*i.process);
    EXPECT_EQ(copy.getEngine(), nullptr);
    // The time stamp does come along, unlike the engine and the parameters.
    EXPECT_EQ(copy.getSynchronizer().getFrameNumber(), 9u);
    EXPECT_FALSE(copy.getParamDebug()); // parameters are not copied
    EXPECT_EQ(copy.getCommonFilePath(), "");
    testing::internal::CaptureStdout();
    // The copy must be initialised anew to get an engine. It has no parameter file or folder by
    // now, so this runs on the defaults.
    copy.init();
    EXPECT_TRUE(copy.performEventRecognition());
    testing::internal::GetCapturedStdout();
    // With no scenario model there is nothing to recognise, so the frame succeeds and the event
    // lists and the notification text stay empty.
    EXPECT_TRUE(copy.getCurrentFrameEvents().empty());
    EXPECT_TRUE(copy.getAllFramesEvents().empty());
    EXPECT_EQ(copy.generateEventListStreamToNotify(), "");
}
