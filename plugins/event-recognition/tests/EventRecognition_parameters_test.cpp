// The parameter file "EventRecognitionParameters.xml": defaults, values and
// the messages of missing or unusable keys.
#include "DescriptionBasedProcessEventRecognition.h"
#include "event-recognition-test-support/EventRecognitionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QTemporaryDir>

#include <functional>
#include <sstream>

namespace {

using Process = DescriptionBasedProcessEventRecognition;

// The value of a parameter as text, through its getter.
std::string valueOf(Process& p, const std::string& key)
{
    std::ostringstream out;
    if (key == "debug") out << p.getParamDebug();
    else if (key == "scenarioRecognitionObjectDescription") out << p.getParamScenarioRecognitionObjectDescription();
    else if (key == "scenarioRecognitionOperatorDescription") out << p.getParamScenarioRecognitionOperatorDescription();
    else if (key == "scenarioRecognitionModelFileName") out << p.getParamScenarioRecognitionModelFileName();
    else if (key == "OperatorPluginPath") out << p.getParamOperatorPluginPath();
    else if (key == "scenarioRecognitionMaximumScenarioLife") out << p.getParamScenarioRecognitionMaximumScenarioLife();
    else if (key == "constProlongation") out << p.getParamConstProlongation();
    else if (key == "constTimeSearch") out << p.getParamConstTimeSearch();
    else if (key == "historySize") out << p.getParamHistorySize();
    else if (key == "saveXML3File") out << p.getParamSaveXML3File();
    else if (key == "saveXML1File") out << p.getParamSaveXML1File();
    else if (key == "XML3AlarmLevel") out << p.getParamXML3AlarmLevel();
    else if (key == "XML3FileName") out << p.getParamXML3FileName();
    else if (key == "XML1FileName") out << p.getParamXML1FileName();
    else if (key == "PersonSittingMaxHeight") out << p.getParamPersonSittingMax3dHeight();
    else ADD_FAILURE() << "no getter for " << key;
    return out.str();
}

struct Read {
    std::string out;
    std::string err;
};

Read readParameters(Process& p, const std::string& path)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.readEngineParametersFromFile(path);
    Read r;
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

std::string missing(const std::string& key, const std::string& value)
{
    return "The parameter, " + key + ", is missing, default value is used: " + value + "\n";
}

} // namespace

TEST(EventRecognitionParameters, ConstructionValues)
{
    Process p;
    const std::vector<std::pair<std::string, std::string> > defaults = {
        {"debug", "0"},
        {"scenarioRecognitionObjectDescription", ""},
        {"scenarioRecognitionOperatorDescription", ""},
        {"scenarioRecognitionModelFileName", ""},
        {"OperatorPluginPath", ""},
        {"scenarioRecognitionMaximumScenarioLife", "3600"},
        {"constProlongation", "5"},
        {"constTimeSearch", "60"},
        {"historySize", "10"},
        {"saveXML3File", "0"},
        {"saveXML1File", "0"},
        {"XML3AlarmLevel", "NOTURGENT"},
        {"XML3FileName", ""},
        {"XML1FileName", ""},
        {"PersonSittingMaxHeight", "1.3"},
    };
    for (const auto& d : defaults)
        EXPECT_EQ(valueOf(p, d.first), d.second) << d.first;
    EXPECT_EQ(p.getParamBayesianRatio(), 1.0);
    EXPECT_EQ(p.getParamConfidencePrimitiveState(), 0.1);
    EXPECT_EQ(p.getParamConfidencePrimitiveEvent(), 0.7);
    EXPECT_EQ(p.getParamConfidenceCompositeState(), 0.7);
    EXPECT_EQ(p.getParamConfidenceCompositeEvent(), 0.7);
    EXPECT_EQ(p.identifier(), QStringLiteral("DescriptionBasedProcessEventRecognition"));
}

TEST(EventRecognitionParameters, KeysValuesAndMissingMessages)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string path = dir + "/EventRecognitionParameters.xml";

    struct Case {
        std::string key;
        std::string written; // as in the file; empty: the key is left out
        std::string stored;  // the getter's value afterwards ("" for keys without getter)
        std::string message; // the whole standard error output
    };
    const std::string noNotify = "The parameter, EventsToNotify, is missing, default value is used\n";
    const std::vector<Case> cases = {
        // Switches: exactly "true" sets them; empty or absent is missing.
        {"debug", "\"true\"", "1", ""},
        {"debug", "\"TRUE\"", "0", ""},
        {"debug", "\"\"", "0", missing("debug", "0")},
        {"debug", "", "0", missing("debug", "0")},
        {"saveXML3File", "\"yes\"", "0", ""},
        {"saveXML1File", "", "0", missing("saveXML1File", "0")},
        // Strings: absent, empty or not a string is missing.
        {"scenarioRecognitionModelFileName", "\"other.list\"", "other.list", ""},
        {"OperatorPluginPath", "5", "", missing("OperatorPluginPath", "")},
        {"XML3AlarmLevel", "", "NOTURGENT", missing("XML3AlarmLevel", "NOTURGENT")},
        {"XML1FileName", "\"\"", "", missing("XML1FileName", "")},
        // Integers: 0 is missing, reals round to the nearest (halves to even),
        // a value that is not a number is missing.
        {"constProlongation", "0", "5", missing("constProlongation", "5")},
        {"constProlongation", "", "5", missing("constProlongation", "5")},
        {"constTimeSearch", "-20", "-20", ""},
        {"historySize", "7.5", "8", ""},
        {"historySize", "6.5", "6", ""},
        {"historySize", "\"abc\"", "10", missing("historySize", "10")},
        {"historySize", "ten", "10", missing("historySize", "10")},
        {"scenarioRecognitionMaximumScenarioLife", "12.0", "12", ""},
        // The sitting height: a positive number.
        {"PersonSittingMaxHeight", "1.5", "1.5", ""},
        {"PersonSittingMaxHeight", "2", "2", ""},
        {"PersonSittingMaxHeight", "-1", "1.3", missing("PersonSittingMaxHeight", "1.3")},
        {"PersonSittingMaxHeight", "0", "1.3", missing("PersonSittingMaxHeight", "1.3")},
        {"PersonSittingMaxHeight", "\"tall\"", "1.3", missing("PersonSittingMaxHeight", "1.3")},
        {"PersonSittingMaxHeight", "", "1.3", missing("PersonSittingMaxHeight", "1.3")},
        // The scene context and the notified models have no getter and no value in the message.
        {"VYRContext", "", "", "The parameter, VYRContext, is missing, default value is used\n"},
        {"EventsToNotify", "", "", noNotify},
    };
    for (const Case& c : cases) {
        evr::writeParameters(path, evr::roomParameters(dir, {{c.key, c.written}}));
        Process p;
        const Read r = readParameters(p, path);
        EXPECT_EQ(r.out, "") << c.key << " = " << c.written;
        EXPECT_EQ(r.err, c.message) << c.key << " = " << c.written;
        if (c.key != "VYRContext" && c.key != "EventsToNotify") {
            EXPECT_EQ(valueOf(p, c.key), c.stored) << c.key << " = " << c.written;
        }
    }
}

TEST(EventRecognitionParameters, FileOfTheRoomSetsEveryValue)
{
    Process p;
    const Read r = readParameters(p, evr::dataFolder() + "EventRecognitionParameters.xml");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(p.getParamScenarioRecognitionObjectDescription(), "objects.txt");
    EXPECT_EQ(p.getParamScenarioRecognitionOperatorDescription(), "operators.txt");
    EXPECT_EQ(p.getParamScenarioRecognitionModelFileName(), "models.list");
    EXPECT_EQ(p.getParamOperatorPluginPath(), "plugins/operators");
    EXPECT_TRUE(p.getParamSaveXML3File());
    EXPECT_FALSE(p.getParamSaveXML1File());
    EXPECT_EQ(p.getParamXML3AlarmLevel(), "NOTURGENT");
    EXPECT_EQ(p.getParamXML3FileName(), "events.xml");
    EXPECT_EQ(p.getParamXML1FileName(), "mobiles.xml");
    // In millimetres, like the actors' sizes: a seated person is about 1.3 m
    // tall, a standing one 1.7 m.
    EXPECT_EQ(p.getParamPersonSittingMax3dHeight(), 1400.0);
}

TEST(EventRecognitionParameters, UnreadableFileKeepsEveryValue)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string truncated = dir + "/truncated.xml";
    evr::writeFile(truncated, "<?xml version=\"1.0\"?>\n<opencv_storage>\n<debug>\"true\"</deb");
    const std::string garbage = dir + "/garbage.xml";
    evr::writeFile(garbage, "\x01\x02 not a parameter file {{{ <<<");
    const std::string empty = dir + "/empty.xml";
    evr::writeFile(empty, "");
    // Nested far deeper than any parameter file: the storage reader would
    // overflow its stack.
    std::string nested;
    for (int i = 0; i < 50000; ++i)
        nested += "<_>";
    const std::string deep = dir + "/deep.xml";
    evr::writeFile(deep, "<?xml version=\"1.0\"?>\n<opencv_storage><debug>" + nested + "</debug></opencv_storage>\n");
    // Cut after an attribute's "=": OpenCV's own parser crashes on it.
    const std::string cut = dir + "/cut.xml";
    evr::writeFile(cut, "<?xml version=\"1.0\"?>\n<opencv_storage>\n<debug a=");
    // A document that starts indented: OpenCV's own parser loops for ever on it.
    const std::string indented = dir + "/indented.yml";
    evr::writeFile(indented, "%YAML:1.0\n -a\n-x -\n");

    // A file that is not there is "not found"; one that is there but cannot
    // be parsed is named, with the reason, on the standard error stream.
    const struct {
        std::string path;
        bool found;
        std::string reason;
    } cases[] = {
        {dir + "/absent.xml", false, ""},
        {truncated, true, "not a well-formed storage file"},
        {cut, true, "not a well-formed storage file"},
        {indented, true, "not a well-formed storage file"},
        {garbage, true, "Input file is invalid"},
        {empty, true, "the file is empty"},
        {deep, true, "nested deeper than 100 levels"},
        {dir, true, "it is a folder"},
    };
    for (const auto& c : cases) {
        Process p;
        p.setParamHistorySize(3); // set before reading: kept
        const Read r = readParameters(p, c.path);
        if (!c.found) {
            EXPECT_EQ(r.out, "\nConfiguration file " + c.path + " is not found. Assuming Default Values\n") << c.path;
            EXPECT_EQ(r.err, "") << c.path;
        } else {
            EXPECT_EQ(r.out, "") << c.path;
            const std::string head = "Configuration file " + c.path + " cannot be read: " + c.reason;
            const std::string tail = ". Assuming Default Values\n";
            EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
            ASSERT_GE(r.err.size(), head.size() + tail.size()) << r.err;
            EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_EQ(p.getParamHistorySize(), 3);
        EXPECT_FALSE(p.getParamDebug());
        EXPECT_EQ(p.getParamPersonSittingMax3dHeight(), 1.3);
    }
}

// A file whose top level is a list, not a map of keys, reads like a file
// without any of the keys.
TEST(EventRecognitionParameters, TopLevelListHoldsNoKey)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string list = dir + "/list.yml";
    evr::writeFile(list, "%YAML:1.0\n- debug\n- - 1\n");
    const std::string keyless = dir + "/keyless.yml";
    evr::writeFile(keyless, "%YAML:1.0\nUnrelated: 1\n");
    Process fromKeyless;
    const Read expected = readParameters(fromKeyless, keyless);
    Process fromList;
    const Read r = readParameters(fromList, list);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(fromList.getParamHistorySize(), fromKeyless.getParamHistorySize());
    EXPECT_EQ(fromList.getParamPersonSittingMax3dHeight(), fromKeyless.getParamPersonSittingMax3dHeight());
}
