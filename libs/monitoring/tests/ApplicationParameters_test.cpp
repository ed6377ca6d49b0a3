/*
 * Tests the two settings readers on files written into temporary folders, then the run's output
 * folder and the sample configuration. The large table runs one file per case through
 * retrieveApplicationParameters in one program form and compares the settings, flattened to text,
 * and the exact console output. Its cases build on one file with every key and replace single
 * lines of it, so an expectation is the defaults plus the listed changes. Separate tests cover
 * damaged and deeply nested files and the word reader of the recording parameters. The sample
 * configuration must be installed beside the test program for its tests to pass.
 */
#include "monitoring/ApplicationParameters.h"
#include "monitoring/SampleConfiguration.h"

#include "ConsoleOutput.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// OpenCV's storage reader tells YAML from XML and JSON by the start of the content, and this line
// marks YAML. Alone it is a readable file without keys, which the Empty cases use.
const std::string Header = "%YAML:1.0\n";

// Every key of every form with a usable value.
const std::string AllGood = Header + R"(PatientIdentification: "P001"
dbHost: "127.0.0.1"
dbUser: "monitor"
dbPassword: "pw"
dbName: "rooms"
dbConnectionPort: 5432
EnableDbStorage: 1
EnableEventStreaming: 1
EventStreamingSocketConnectionURL: "127.0.0.1"
EventStreamingSocketConnectionPort: "5000"
EnableAdjustOfPhysicalObjectsByPlanEquation: 1
EnableEventSummaryGeneration: 1
ActorMinimumEventTimeForSummaryGeneration: 12
EnableEventSummaryMerge: 1
PathToStoreEventSummary: "summaries/"
SummaryGenerationTriggerEvent: "Leaves"
PathToReadXML1: "xml1.xml"
PathToStoreOutputs: "runs/"
ShowGUI: 1
ListContextualZonesRemovedPlanComputation: "bed,table"
MessageFormat: "PATIENTID"
saveAllFrames: 1
runFromXML1: 1
)";

// The settings as text, one "name=value" per setting, for comparison.
std::string settings(const MonitoringSettings& s)
{
    // A setting without a line here is invisible to the comparisons in these tests, so a new one
    // has to be added. Numbers go through std::to_string, which shows a bool as 0 or 1.
    std::string text;
    auto add = [&text](const char* name, const std::string& value) { text += std::string(name) + "=" + value + "\n"; };
    add("patient", s.patientIdentification);
    add("host", s.dbHost);
    add("user", s.dbUser);
    add("password", s.dbPassword);
    add("name", s.dbName);
    add("port", std::to_string(s.dbConnectionPort));
    add("storage", std::to_string(s.enableDbStorage));
    add("streaming", std::to_string(s.enableEventStreaming));
    add("url", s.eventStreamingUrl);
    add("streamPort", s.eventStreamingPort);
    add("adjust", std::to_string(s.enableAdjustOfPhysicalObjectsByPlanEquation));
    add("summary", std::to_string(s.enableEventSummaryGeneration));
    add("minTime", std::to_string(s.actorMinimumEventTimeForSummaryGeneration));
    add("merge", std::to_string(s.enableEventSummaryMerge));
    add("summaryPath", s.pathEventSummary);
    add("trigger", s.summaryGenerationTriggerEvent);
    add("xml1", s.pathToReadXML1);
    add("outputs", s.pathToStoreOutputs);
    add("gui", std::to_string(s.showGUI));
    add("zones", s.listContextualZonesRemovedPlanComputation);
    add("format", s.messageFormat);
    add("runFromXML1", std::to_string(s.runFromXML1));
    add("saveAll", std::to_string(s.saveAllFrames));
    return text;
}

// The settings after the defaults with the given changes applied.
std::string expected(const std::function<void(MonitoringSettings&)>& change)
{
    // Applying the change to the defaults also checks the settings a case does not name: they must
    // still hold their default after the reading.
    MonitoringSettings s;
    resetApplicationParameters(s);
    change(s);
    return settings(s);
}

// One run of the table. The name becomes part of the test's name, so GoogleTest needs it unique
// and made of letters, digits or underscores.
struct ParameterCase
{
    const char* name;
    MonitoringForm form;
    std::string file;
    std::function<void(MonitoringSettings&)> change; // applied to the defaults: the settings expected
    std::string printed;          // what the reader prints after the path line(s)
};

class ApplicationParametersTable : public testing::TestWithParam<ParameterCase>
{
};

TEST_P(ApplicationParametersTable, SettingsAndLines)
{
    const ParameterCase& c = GetParam();
    QTemporaryDir dir;
    const std::string path = dir.filePath("appParameters.txt").toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(path) << c.file;

    const std::string want = expected(c.change);
    MonitoringSettings s;
    resetApplicationParameters(s);
    bool opened = false;
    const auto out = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(path, c.form, s); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(settings(s), want);
    // Form R ends the path line with a line break, the other forms do not, because the messages
    // bring their own leading one. For R with a missing key the output therefore holds an empty
    // line after the path.
    const std::string pathLines = "\n" + path + (c.form == MonitoringForm::FormR ? "\n" : "");
    EXPECT_EQ(out.out, pathLines + c.printed);
    EXPECT_EQ(out.err, "");
    resetApplicationParameters(s);
}

// The keys every form reads, as the all-good file gives them.
void allOn(MonitoringSettings& s)
{
    // ShowGUI and saveAllFrames are absent here although the file sets both to 1: they are on by
    // default, so reading 1 changes nothing.
    s.dbHost = "127.0.0.1";
    s.dbUser = "monitor";
    s.dbPassword = "pw";
    s.dbName = "rooms";
    s.dbConnectionPort = 5432;
    s.enableDbStorage = 1;
    s.enableEventStreaming = true;
    s.eventStreamingUrl = "127.0.0.1";
    s.eventStreamingPort = "5000";
    s.enableAdjustOfPhysicalObjectsByPlanEquation = true;
    s.actorMinimumEventTimeForSummaryGeneration = 12;
    s.enableEventSummaryMerge = true;
    s.pathEventSummary = "summaries/";
    s.summaryGenerationTriggerEvent = "Leaves";
    s.pathToReadXML1 = "xml1.xml";
    s.pathToStoreOutputs = "runs/";
}

// The settings the all-good file gives forms A and R, and forms B and X.
void goodAR(MonitoringSettings& s)
{
    allOn(s);
    s.patientIdentification = "P001";
    s.enableEventSummaryGeneration = true;
    s.listContextualZonesRemovedPlanComputation = "bed,table";
    s.messageFormat = "PATIENTID";
}

// Holds no more than the shared keys: the file's patient, summary switch, zones and message format
// must leave no trace in the settings.
void goodBX(MonitoringSettings& s)
{
    allOn(s);
}

// The lines of an empty file, form by form.
const std::string EmptyA =
    "\nError at Retrieving Patient Identification parameter, value: SYSTEM value assumed"
    "\nError at Retrieving dbStorage parameter: dbHost"
    "\nError at Retrieving dbStorage parameter: dbUser"
    "\nError at Retrieving dbStorage parameter: dbPassword"
    "\nError at Retrieving dbStorage parameter: dbName"
    "\nError at Retrieving dbStorage parameter: dbConnectionPort"
    "\nError at Retrieving dbStorage parameter: EnableDbStorage. Default value: false"
    "\nError at Retrieving Event Streaming parameter: EnableEventStreaming: Default value: false"
    "\nError at  Retrieving Event Streaming parameter: Socket Connection URL"
    "\nError at Retrieving Event Streaming parameter: Socket Connection Port"
    "\n\nEvent Summary: Error at Retrieving the value for EventSummaryGeneration option, default = disabled"
    "\nEvent Summary: Error at Retrieving ActorMinimumEventTimeForSummaryGeneration"
    "\nEvent Summary: Error at Retrieving EventSummaryMerge option"
    "\nError at Retrieving Event Summary Parameter: PathToStoreEventSummary"
    "\nError at Retrieving Event Summary Parameter: SummaryGenerationTriggerEvent"
    "\nError at Retrieving XML1 source: PathToReadXML1"
    "\nGUI Parameter: Error at Retrieving ShowGUI option"
    "\nError at Retrieving List Contextual Zones Removed from PlanComputation: "
    "ListContextualZonesRemovedPlanComputation"
    "\nMessageFormat: Error at Retrieving MessageFormat option:NOPATIENTID";

// Shorter than the lines for A: the keys B does not read are missing, and the storage and
// streaming switches name no default value. Neither list mentions
// EnableAdjustOfPhysicalObjectsByPlanEquation, whose absence goes unreported.
const std::string EmptyB = "\nError at Retrieving dbStorage parameter: dbHost"
                           "\nError at Retrieving dbStorage parameter: dbUser"
                           "\nError at Retrieving dbStorage parameter: dbPassword"
                           "\nError at Retrieving dbStorage parameter: dbName"
                           "\nError at Retrieving dbStorage parameter: dbConnectionPort"
                           "\nError at Retrieving dbStorage parameter: EnableDbStorage"
                           "\nError at Retrieving Event Streaming parameter: EnableEventStreaming"
                           "\nError at  Retrieving Event Streaming parameter: Socket Connection URL"
                           "\nError at Retrieving Event Streaming parameter: Socket Connection Port"
                           "\nEvent Summary: Error at Retrieving ActorMinimumEventTimeForSummaryGeneration"
                           "\nEvent Summary: Error at Retrieving EventSummaryMerge option"
                           "\nError at Retrieving Event Summary Parameter: PathToStoreEventSummary"
                           "\nError at Retrieving Event Summary Parameter: SummaryGenerationTriggerEvent"
                           "\nError at Retrieving XML1 source: PathToReadXML1"
                           "\nGUI Parameter: Error at Retrieving ShowGUI option";

const std::string RunFromXml1Missing =
    "\nrunFromXML1 parameter: Error at Retrieving the value for runFromXML1 parameter, default = false";

// The lines of the all-good file but for one key.
std::string withOnly(const std::string& key, const std::string& value)
{
    // Searching for the line break before the key and the colon after it ties the match to a whole
    // key at the start of a line. The key must occur in AllGood: with npos, at + 1 wraps to 0 and
    // the header line would be replaced.
    std::string file = AllGood;
    const auto at = file.find("\n" + key + ":");
    const auto end = file.find('\n', at + 1);
    // For ShowGUI and 0 the line becomes "ShowGUI: 0". An empty value leaves a blank line, hence a
    // missing key, whereas a value of two quote characters keeps the key and gives it an empty
    // text.
    file.replace(at + 1, end - at - 1, value.empty() ? "" : key + ": " + value);
    return file;
}

// Printed although the value is usable; the other keys of forms A and R stay silent in that case.
const std::string SummaryOn = "\nEventSummaryGeneration value:1\n";
const std::string RunFromXml1On = "\nrunFromXML1 parameter:1\n";

// The cases built with withOnly start from goodAR or goodBX and then override what the altered
// line touches, so each also shows that no other setting moves.
INSTANTIATE_TEST_SUITE_P(
    Forms, ApplicationParametersTable,
    testing::Values(
        ParameterCase{"AllGoodA", MonitoringForm::FormA, AllGood,
                      goodAR,
                      SummaryOn},
        // B and X read neither the patient, the summary switch, the zones nor
        // the message format; X adds runFromXML1, R adds saveAllFrames.
        ParameterCase{"AllGoodB", MonitoringForm::FormB, AllGood,
                      goodBX,
                      ""},
        ParameterCase{"AllGoodX", MonitoringForm::FormX, AllGood,
                      [](MonitoringSettings& s) {
                          goodBX(s);
                          // The same line of the file stays without effect in the cases for A, B
                          // and R.
                          s.runFromXML1 = true;
                      },
                      RunFromXml1On},
        ParameterCase{"AllGoodR", MonitoringForm::FormR, AllGood,
                      goodAR,
                      SummaryOn},
        ParameterCase{"EmptyA", MonitoringForm::FormA, Header, [](MonitoringSettings&) {}, EmptyA},
        ParameterCase{"EmptyB", MonitoringForm::FormB, Header, [](MonitoringSettings&) {}, EmptyB},
        ParameterCase{"EmptyX", MonitoringForm::FormX, Header, [](MonitoringSettings&) {}, EmptyB + RunFromXml1Missing},
        // saveAllFrames prints nothing when missing and switches recording of
        // every frame off.
        ParameterCase{"EmptyR", MonitoringForm::FormR, Header, [](MonitoringSettings& s) { s.saveAllFrames = false; }, EmptyA},
        // 0.4 rounds to 0: the default-value line, storage off.
        ParameterCase{"StorageRoundedToZero", MonitoringForm::FormA, withOnly("EnableDbStorage", "0.4"),
                      [](MonitoringSettings& s) {
                          // For the storage switch a 0 counts like a missing key: the same message
                          // appears and 0 is stored. goodAR has set 1, so the expectation has to
                          // undo it.
                          goodAR(s);
                          s.enableDbStorage = 0;
                      },
                      "\nError at Retrieving dbStorage parameter: EnableDbStorage. Default value: false" + SummaryOn},
        ParameterCase{"StorageFive", MonitoringForm::FormB, withOnly("EnableDbStorage", "5"),
                      [](MonitoringSettings& s) {
                          // The switch is held as an integer and keeps the file's number; 5 does
                          // not become 1.
                          goodBX(s);
                          s.enableDbStorage = 5;
                      },
                      ""},
        ParameterCase{"StorageRealRoundsToEven", MonitoringForm::FormB, withOnly("EnableDbStorage", "2.5"),
                      [](MonitoringSettings& s) {
                          // OpenCV converts a real number with cvRound, where a tie goes to the
                          // even neighbour: 2.5 gives 2, while 3.5 would give 4.
                          goodBX(s);
                          s.enableDbStorage = 2;
                      },
                      ""},
        // Any other node counts as the largest integer: storage on.
        ParameterCase{"StorageText", MonitoringForm::FormB, withOnly("EnableDbStorage", "\"yes\""),
                      [](MonitoringSettings& s) {
                          goodBX(s);
                          s.enableDbStorage = 2147483647;
                      },
                      ""},
        // A port written as a number is not text.
        ParameterCase{"StreamPortAsNumber", MonitoringForm::FormB,
                      withOnly("EventStreamingSocketConnectionPort", "5000"),
                      [](MonitoringSettings& s) {
                          // The streaming port is a text setting, and an unquoted 5000 is stored
                          // as an integer node. It is treated like a missing key, with the same
                          // message.
                          goodBX(s);
                          s.eventStreamingPort = "";
                      },
                      "\nError at Retrieving Event Streaming parameter: Socket Connection Port"},
        ParameterCase{"ShowGuiOff", MonitoringForm::FormB, withOnly("ShowGUI", "0"),
                      [](MonitoringSettings& s) {
                          // A 0 is a valid answer and prints nothing; in the next case the missing
                          // key is reported and the default, on, stays.
                          goodBX(s);
                          s.showGUI = false;
                      },
                      ""},
        ParameterCase{"ShowGuiMissing", MonitoringForm::FormB, withOnly("ShowGUI", ""),
                      goodBX,
                      "\nGUI Parameter: Error at Retrieving ShowGUI option"},
        ParameterCase{"DatabasePortOutOfRange", MonitoringForm::FormB, withOnly("dbConnectionPort", "70000"),
                      [](MonitoringSettings& s) {
                          // 70000 exceeds 65535 and is refused. The 0 that stays is the default,
                          // itself outside the range, so it cannot be mistaken for a port read
                          // from the file.
                          goodBX(s);
                          s.dbConnectionPort = 0;
                      },
                      "\ndbConnectionPort: value 70000 OUT OF RANGE 1:65535, value 0 kept"},
        ParameterCase{"DatabasePortAsText", MonitoringForm::FormB, withOnly("dbConnectionPort", "\"5432\""),
                      [](MonitoringSettings& s) {
                          // Text turns into the largest integer, as in StorageText. Here the upper
                          // bound of 65535 catches it, which explains the number in the message.
                          goodBX(s);
                          s.dbConnectionPort = 0;
                      },
                      "\ndbConnectionPort: value 2147483647 OUT OF RANGE 1:65535, value 0 kept"},
        ParameterCase{"NegativeSummaryTime", MonitoringForm::FormB,
                      withOnly("ActorMinimumEventTimeForSummaryGeneration", "-3"),
                      [](MonitoringSettings& s) {
                          // The range runs from 0 to the largest integer, so only negative numbers
                          // fall outside it.
                          goodBX(s);
                          s.actorMinimumEventTimeForSummaryGeneration = 0;
                      },
                      "\nActorMinimumEventTimeForSummaryGeneration: value -3 OUT OF RANGE 0:2147483647, value 0 kept"},
        // An empty patient or message format sets the default again.
        ParameterCase{"EmptyPatientAndFormat", MonitoringForm::FormA,
                      withOnly("MessageFormat", "\"\"").replace(AllGood.find("\"P001\""), 6, "\"\""),
                      [](MonitoringSettings& s) {
                          // The offset of the patient text comes from AllGood but is used on the
                          // changed copy; that works because the patient line lies before the
                          // replaced MessageFormat line. goodBX leaves patient and format at their
                          // defaults, and the two lines below add what else form A reads.
                          goodBX(s);
                          s.enableEventSummaryGeneration = true;
                          s.listContextualZonesRemovedPlanComputation = "bed,table";
                      },
                      "\nError at Retrieving Patient Identification parameter, value: SYSTEM value assumed" +
                          SummaryOn + "\nMessageFormat: Error at Retrieving MessageFormat option:NOPATIENTID"}),
    [](const testing::TestParamInfo<ParameterCase>& info) { return std::string(info.param.name); });

// A value made before the file is read holds the settings' defaults.
TEST(ApplicationParameters, NewSettingsHoldTheDefaults)
{
    // The constructor and resetApplicationParameters must give the same values; a default changed
    // in only one of the two places fails here.
    EXPECT_EQ(settings(MonitoringSettings()), expected([](MonitoringSettings&) {}));
    MonitoringSettings read;
    // Moves settings away from their defaults first, with runFromXML1 and saveAllFrames added
    // because goodAR leaves them alone, so that the reset has something to undo.
    goodAR(read);
    read.runFromXML1 = true;
    read.saveAllFrames = false;
    resetApplicationParameters(read);
    EXPECT_EQ(settings(read), settings(MonitoringSettings()));
}

TEST(ApplicationParameters, UnreadableFileKeepsEveryDefault)
{
    QTemporaryDir dir;
    const std::string missing = dir.filePath("appParameters.txt").toStdString();
    const std::string malformed = dir.filePath("malformed.txt").toStdString();
    std::ofstream(malformed) << "%YAML:1.0\nkey: [1, 2\n  : :\n";
    const std::string defaults = expected([](MonitoringSettings&) {});

    MonitoringSettings s;
    resetApplicationParameters(s);
    // Starts as true, so the false expected below has to come from the reader.
    bool opened = true;
    auto out = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(missing, MonitoringForm::FormA, s); });
    EXPECT_FALSE(opened);
    // A missing file prints its path alone, unlike an empty one, which also gives the lines for
    // its missing keys.
    EXPECT_EQ(out.out, "\n" + missing);
    EXPECT_EQ(settings(s), defaults);

    // Malformed files: one that OpenCV refuses with its own error, one (a
    // key without name) on which its reader throws a standard exception,
    // XML cut after an attribute's "=", on which its reader crashes.
    const std::string emptyKey = dir.filePath("emptyKey.txt").toStdString();
    std::ofstream(emptyKey) << "%YAML:1.0\n---\nx:\n   format: 3\n   : [ 0, 1 ]\n";
    const std::string cut = dir.filePath("cut.txt").toStdString();
    std::ofstream(cut) << "<?xml version=\"1.0\"?>\n<opencv_storage>\n<ShowGUI a=";
    // A document that starts indented, on which OpenCV's reader loops for ever.
    const std::string indented = dir.filePath("indented.txt").toStdString();
    std::ofstream(indented) << "%YAML:1.0\n -a\n-x -\n";
    // A NUL byte, on which its reader loops for ever too.
    const std::string withNul = dir.filePath("nul.txt").toStdString();
    // The length 27 counts the NUL: 10 characters for the first line, 6 for the second, 11 for the
    // third. Built from the plain literal, the string would end after 13.
    std::ofstream(withNul) << std::string("%YAML:1.0\n# a\0b\nShowGUI: 1\n", 27);
    // The settings are not reset between the files, so a value left behind by a refused file would
    // show in the comparison of that round.
    for (const std::string& file : {malformed, emptyKey, cut, indented, withNul}) {
        SCOPED_TRACE(file);
        out = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(file, MonitoringForm::FormA, s); });
        EXPECT_FALSE(opened);
        // The message carries the fixed name appParameters.txt, whatever the file is called, and
        // it says "not found" for damaged files too.
        EXPECT_EQ(out.err, "appParameters.txt file not found.  ");
        EXPECT_EQ(settings(s), defaults);
    }

    // Nested far deeper than any parameter file, in each storage form: refused
    // before the storage reader could overflow its stack.
    const auto repeat = [](const std::string& piece, int times) {
        std::string text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // In order: YAML lists nested by dashes, YAML brackets, XML elements and JSON brackets. The
    // brackets and the inner XML elements are never closed; the depth check comes before the
    // parsing, so the nesting alone decides.
    const std::string deepFiles[] = {
        Header + "PatientIdentification:\n  " + repeat("- ", 50000) + "1\n",
        Header + "PatientIdentification: " + repeat("[", 200000) + "\n",
        "<?xml version=\"1.0\"?>\n<opencv_storage><a>" + repeat("<_>", 50000) + "</a></opencv_storage>\n",
        "{\"PatientIdentification\": " + repeat("[", 200000) + "}\n",
    };
    for (const std::string& text : deepFiles) {
        const std::string deep = dir.filePath("deep.txt").toStdString();
        std::ofstream(deep) << text;
        out = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(deep, MonitoringForm::FormA, s); });
        EXPECT_FALSE(opened) << text.substr(0, 40);
        // The path line comes first, then the refusal, which names the path again.
        EXPECT_EQ(out.out, "\n" + deep + "\n" + deep + ": nested deeper than 100 levels; not read\n");
        EXPECT_EQ(out.err, "appParameters.txt file not found.  ");
        EXPECT_EQ(settings(s), defaults);
    }
}

// A file whose top level is a list, not a map of keys, reads like a file
// without any of the keys.
TEST(ApplicationParameters, TopLevelListHoldsNoKey)
{
    QTemporaryDir dir;
    const std::string list = dir.filePath("list.txt").toStdString();
    const std::string keyless = dir.filePath("keyless.txt").toStdString();
    // The key's name stands here as a list item, followed by a nested list, so a reader that took
    // items for keys would be caught.
    std::ofstream(list) << "%YAML:1.0\n- PatientIdentification\n- - 1\n";
    std::ofstream(keyless) << "%YAML:1.0\nUnrelated: 1\n";
    MonitoringSettings s;
    resetApplicationParameters(s);
    bool opened = false;
    // The file with an unrelated key supplies the expected settings and messages, which saves a
    // second copy of the message texts.
    const auto fromKeyless = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(keyless, MonitoringForm::FormA, s); });
    ASSERT_TRUE(opened);
    const std::string keylessSettings = settings(s);
    resetApplicationParameters(s);
    opened = false;
    const auto fromList = vyrTest::ConsoleOutput::of([&] { opened = retrieveApplicationParameters(list, MonitoringForm::FormA, s); });
    EXPECT_TRUE(opened);
    EXPECT_EQ(settings(s), keylessSettings);
    // Both outputs begin with a line break and the path. Cutting the path's length plus 1 removes
    // them, which is needed because the two file names differ.
    EXPECT_EQ(fromList.out.substr(list.size() + 1), fromKeyless.out.substr(keyless.size() + 1));
    EXPECT_EQ(fromList.err, fromKeyless.err);
    resetApplicationParameters(s);
}

TEST(ApplicationParameters, ProgramFormSelectsTheKeys)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("appParameters.txt").toStdString();
    std::ofstream(path) << AllGood;
    MonitoringSettings s;
    resetApplicationParameters(s);
    s.profile.form = MonitoringForm::FormX;
    vyrTest::ConsoleOutput::of([&] { retrieveApplicationParameters(path, s); });
    EXPECT_TRUE(s.runFromXML1);
    // The file says P001, but form X does not read the key, so the default SYSTEM stays.
    EXPECT_EQ(s.patientIdentification, "SYSTEM");
    resetApplicationParameters(s);
}

// The two numbers are the values expected after the reading. In printed, %s stands for the path,
// which is known only once the temporary folder exists.
struct RecordingCase
{
    const char* name;
    const char* file; // nullptr: no file
    int bufferSize, cameraType;
    const char* printed;
};

class RecordingParameters : public testing::TestWithParam<RecordingCase>
{
};

TEST_P(RecordingParameters, ValuesAndLines)
{
    const RecordingCase& c = GetParam();
    QTemporaryDir dir;
    const std::string cfg = dir.path().toStdString();
    const std::string path = cfg + "/depthDataFlowWriter/parameters.txt";
    if (c.file) {
        QDir(dir.path()).mkdir("depthDataFlowWriter");
        std::ofstream(path) << c.file;
    }
    // The reader changes these in place, so 1 and 1 are what a refused or missing value must leave
    // behind.
    int bufferSize = 1, cameraType = 1;
    const auto out = vyrTest::ConsoleOutput::of([&] { getDepthWriterPluginParameters(cfg, bufferSize, cameraType); });
    EXPECT_EQ(bufferSize, c.bufferSize);
    EXPECT_EQ(cameraType, c.cameraType);
    std::string printed = c.printed;
    const auto at = printed.find("%s");
    if (at != std::string::npos)
        printed.replace(at, 2, path);
    EXPECT_EQ(out.out, printed);
}

// The file is read as words: a keyword takes the following word as its value, and unknown words
// are passed over, so a hash sign is just one more word and does not hide the rest of its line.
// Accepted are 1 to 10000 for the buffer and 0 or 1 for the camera; a refused value leaves the
// caller's number in place.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordingParameters,
    testing::Values(
        RecordingCase{"Missing", nullptr, 1, 1,
                      " - WARNING - \nYou did not provide video data writing parameters (file '%s' does not "
                      "exist)\nDefault parameters will be used:\n - buffer size of 1\n - camera type 1 (0 for "
                      "kinect, 1 for asus)\nPRESS enter to continue"},
        RecordingCase{"Both", "construct_buffer_size 300\nconstruct_camera_type 0\n", 300, 0,
                      " - INFO - \nreading parameters in file '%s'\nyou have chosen a buffer size of 300\nyou have "
                      "chosen camera type 0 (0 for kinect, 1 for asus)\n"},
        RecordingCase{"OtherWordsSkipped", "# recording\nconstruct_camera_type 0 note", 1, 0,
                      " - INFO - \nreading parameters in file '%s'\nyou have chosen camera type 0 (0 for kinect, 1 "
                      "for asus)\n"},
        RecordingCase{"BufferZeroRefused", "construct_buffer_size 0", 1, 1,
                      " - INFO - \nreading parameters in file '%s'\nOUT OF RANGE 1:10000: construct_buffer_size 0 "
                      "refused, 1 kept\n"},
        RecordingCase{"CameraTwoRefused", "construct_camera_type 2", 1, 1,
                      " - INFO - \nreading parameters in file '%s'\nOUT OF RANGE 0:1: construct_camera_type 2 "
                      "refused, 1 kept\n"},
        RecordingCase{"NotANumber", "construct_buffer_size big", 1, 1,
                      " - INFO - \nreading parameters in file '%s'\nconstruct_buffer_size: 'big' is not a number, 1 "
                      "kept\n"}),
    [](const testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

// The 99 fillers place the camera keyword exactly at the limit. With a limit of 99 the camera type
// would stay 1, with 101 the buffer size would become 50. The value after a keyword is taken along
// with it and does not count by itself.
TEST(RecordingParameters, OnlyTheFirstHundredWordsAreRead)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("depthDataFlowWriter");
    std::string words;
    for (int i = 0; i < 99; ++i)
        words += "filler ";
    // Word 100 is the camera type with its value; the buffer size is word 101.
    std::ofstream(dir.filePath("depthDataFlowWriter/parameters.txt").toStdString())
        << words << "construct_camera_type 0 construct_buffer_size 50";
    int bufferSize = 1, cameraType = 1;
    vyrTest::ConsoleOutput::of([&] { getDepthWriterPluginParameters(dir.path().toStdString(), bufferSize, cameraType); });
    EXPECT_EQ(cameraType, 0);
    EXPECT_EQ(bufferSize, 1);
}

} // namespace

namespace {

// The sample configuration is a plain folder: copied anywhere, by any means,
// it holds every file its programs read (no link into the source tree).
// Where a run writes the files it keeps beside its configuration: made
// when named, the configuration's own folder for the recognition when not.
TEST(RunOutputFolder, NamedFolderOrTheConfigurationsRecognitionFolder)
{
    QTemporaryDir dir;
    const std::string cfg = dir.path().toStdString();
    // The setting, the folder it must lead to, and whether that folder exists afterwards.
    struct Case
    {
        std::string setting, folder;
        bool made;
    };
    // An empty setting gives the recognition folder, which is not created. A relative one goes
    // below the configuration folder, an absolute one stays as it is; both are created, including
    // the parent in runs/today, and a missing final slash is added.
    const Case cases[] = {
        {"", cfg + "/DescriptionBasedEventRecognition/", false},
        {"output/", cfg + "/output/", true},
        {"runs/today", cfg + "/runs/today/", true},
        {cfg + "/elsewhere", cfg + "/elsewhere/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        MonitoringSettings s;
        s.pathToStoreOutputs = c.setting;
        // The call itself creates the folder, so the check for its existence has to follow it.
        EXPECT_EQ(runOutputFolder(cfg, s), c.folder);
        EXPECT_EQ(QDir(QString::fromStdString(c.folder)).exists(), c.made);
    }
}

TEST(SampleConfiguration, HoldsNoLinks)
{
    // The recursive iterator does not follow links to folders by default, so such a link turns up
    // as an entry of its own and is caught.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sampleConfigurationFolder()))
        EXPECT_FALSE(entry.is_symlink()) << entry.path();
}

// The usage texts name the sample configuration where it is installed beside
// the running program (the build tree mirrors the installed one: tests/ beside
// bin/), never the source tree the program was built from.
TEST(SampleConfiguration, NamedBesideTheRunningProgram)
{
    namespace fs = std::filesystem;
    // On Linux this link leads to the running test program. For a program /b/tests/t the two
    // parent steps give /b, and the expected folder is /b/share/vyr/config-example/ with its final
    // slash.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string folder = sampleConfigurationFolder();
    EXPECT_EQ(folder, (program.parent_path().parent_path() / "share/vyr/config-example/").string());
    EXPECT_TRUE(fs::is_regular_file(fs::path(folder) / "appParameters.txt"));
    const std::string hint = sampleConfigurationHint();
    EXPECT_EQ(hint, "A sample configuration folder (see its README.md): " + folder + "\n");
    EXPECT_EQ(hint.find("programs/monitoring/config-example"), std::string::npos);
}

// The sample configuration gives every key of every form a usable value; the
// only lines printed are those of the switches it leaves off (storage,
// streaming, XML input) and of the empty database password.
TEST(SampleConfiguration, EveryKeyReadsWithoutErrorLine)
{
    // The folder the programs' usage texts name.
    const std::string cfg = sampleConfigurationFolder();
    EXPECT_NE(sampleConfigurationHint().find(cfg), std::string::npos);
    // The two texts cover the same three keys and differ in wording only: A and R name the default
    // value of the two switches.
    const std::string offAR = "\nError at Retrieving dbStorage parameter: dbPassword"
                              "\nError at Retrieving dbStorage parameter: EnableDbStorage. Default value: false"
                              "\nError at Retrieving Event Streaming parameter: EnableEventStreaming: Default value: "
                              "false";
    const std::string offBX = "\nError at Retrieving dbStorage parameter: dbPassword"
                              "\nError at Retrieving dbStorage parameter: EnableDbStorage"
                              "\nError at Retrieving Event Streaming parameter: EnableEventStreaming";
    struct Case
    {
        MonitoringForm form;
        std::string printed;
    };
    // A and R also report the summary switch, which the sample turns on; X adds the runFromXML1
    // line that a file without the key gives as well.
    const Case cases[] = {{MonitoringForm::FormA, offAR + SummaryOn},
                          {MonitoringForm::FormB, offBX},
                          {MonitoringForm::FormR, offAR + SummaryOn},
                          {MonitoringForm::FormX, offBX + RunFromXml1Missing}};
    for (const Case& c : cases) {
        MonitoringSettings s;
        resetApplicationParameters(s);
        const std::string path = cfg + "appParameters.txt";
        const auto out = vyrTest::ConsoleOutput::of([&] { EXPECT_TRUE(retrieveApplicationParameters(path, c.form, s)); });
        EXPECT_EQ(out.out, "\n" + path + (c.form == MonitoringForm::FormR ? "\n" : "") + c.printed);
        // These values are those of the sample's appParameters.txt; whoever changes them there has
        // to change them here.
        EXPECT_EQ(s.summaryGenerationTriggerEvent, "SitsThenStands");
        EXPECT_EQ(s.eventStreamingPort, "5000");
        EXPECT_EQ(s.dbConnectionPort, 5432);
        EXPECT_TRUE(s.showGUI);
    }

    // The start values differ from the 300 and 1 expected below, so a match proves that both were
    // read from the file and accepted.
    int bufferSize = 1, cameraType = 0;
    const auto out = vyrTest::ConsoleOutput::of([&] { getDepthWriterPluginParameters(cfg, bufferSize, cameraType); });
    EXPECT_EQ(out.out.find("OUT OF RANGE"), std::string::npos);
    EXPECT_EQ(bufferSize, 300);
    EXPECT_EQ(cameraType, 1);
}

} // namespace
