/*
 * Fills a MonitoringSettings from an OpenCV storage file, driven by a table that gives each key
 * its kind, the forms that read it, its messages, its range and its fallback.
 * retrieveApplicationParameters() opens the file and passes the rows of the given form to
 * readKey(). resetApplicationParameters() walks the same table to set the defaults; it belongs
 * before a read, because keys that are missing often leave the setting as it was. Apart from the
 * table, the code works out a run's output folder and reads the depth recording values from a text
 * file of words.
 */
#include "monitoring/ApplicationParameters.h"

#include "vyrConsoleWait.h"
#include "vyrStorageNodes.h"

#include <QDir>
#include <QFile>

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>


namespace {

using P = ApplicationParameter;

// Builds the row of a string key, with one message for all forms. The initialisers are positional,
// so a change to the fields of ApplicationParameter has to be followed in all three row builders.
P text(const char* key, unsigned forms, const char* message, P::Fallback fallback, std::string MonitoringSettings::*setting,
       const char* def = "")
{
    return P{key, P::Text, forms, message, message, fallback, setting, nullptr, nullptr, def, 0, 0, 0, false,
             nullptr};
}

// Builds the row of an integer key. Its default is fixed at 0 and is not held to the range, so
// after a reset dbConnectionPort is 0 although a value from the file must be at least 1.
P integer(const char* key, unsigned forms, const char* messageAR, const char* messageBX, P::Fallback fallback,
          int MonitoringSettings::*setting, int minimum = INT_MIN, int maximum = INT_MAX)
{
    return P{key, P::Integer, forms, messageAR, messageBX, fallback, nullptr, setting, nullptr, "", 0, minimum,
             maximum, false, nullptr};
}

// Builds the row of a flag, with the default stored as 1 or 0. `zeroIsValue` decides whether a
// written 0 is an answer or counts like a missing key; `accepted` is printed when the file
// switches the flag on.
P flag(const char* key, unsigned forms, const char* messageAR, const char* messageBX, P::Fallback fallback,
       bool MonitoringSettings::*setting, bool def, bool zeroIsValue = false, const char* accepted = nullptr)
{
    return P{key, P::Flag, forms, messageAR, messageBX, fallback, nullptr, nullptr, setting, "", def ? 1 : 0, 0, 0,
             zeroIsValue, accepted};
}

// The order of the rows is the order in which keys are read and their messages printed, whatever
// their order in the file.
std::vector<P> makeTable()
{
    // Rows with this mask are passed over for FormB and FormX, which leaves their settings as they
    // were.
    const unsigned AR = P::InA | P::InR;
    const unsigned All = P::InAll;
    return {
        text("PatientIdentification", AR,
             "Error at Retrieving Patient Identification parameter, value: SYSTEM value assumed", P::SetDefault,
             &MonitoringSettings::patientIdentification, "SYSTEM"),
        text("dbHost", All, "Error at Retrieving dbStorage parameter: dbHost", P::KeepDefault, &MonitoringSettings::dbHost),
        text("dbUser", All, "Error at Retrieving dbStorage parameter: dbUser", P::KeepDefault, &MonitoringSettings::dbUser),
        text("dbPassword", All, "Error at Retrieving dbStorage parameter: dbPassword", P::KeepDefault, &MonitoringSettings::dbPassword),
        text("dbName", All, "Error at Retrieving dbStorage parameter: dbName", P::KeepDefault, &MonitoringSettings::dbName),
        integer("dbConnectionPort", All, "Error at Retrieving dbStorage parameter: dbConnectionPort",
                "Error at Retrieving dbStorage parameter: dbConnectionPort", P::KeepDefault, &MonitoringSettings::dbConnectionPort, 1,
                65535),
        integer("EnableDbStorage", All, "Error at Retrieving dbStorage parameter: EnableDbStorage. Default value: false",
                "Error at Retrieving dbStorage parameter: EnableDbStorage", P::SetOff, &MonitoringSettings::enableDbStorage),
        flag("EnableEventStreaming", All,
             "Error at Retrieving Event Streaming parameter: EnableEventStreaming: Default value: false",
             "Error at Retrieving Event Streaming parameter: EnableEventStreaming", P::SetOff, &MonitoringSettings::enableEventStreaming,
             false),
        text("EventStreamingSocketConnectionURL", All,
             "Error at  Retrieving Event Streaming parameter: Socket Connection URL", P::KeepDefault,
             &MonitoringSettings::eventStreamingUrl),
        text("EventStreamingSocketConnectionPort", All,
             "Error at Retrieving Event Streaming parameter: Socket Connection Port", P::KeepDefault,
             &MonitoringSettings::eventStreamingPort),
        flag("EnableAdjustOfPhysicalObjectsByPlanEquation", All, nullptr, nullptr, P::SetOff,
             &MonitoringSettings::enableAdjustOfPhysicalObjectsByPlanEquation, false),
        flag("EnableEventSummaryGeneration", AR,
             "\nEvent Summary: Error at Retrieving the value for EventSummaryGeneration option, default = disabled",
             "\nEvent Summary: Error at Retrieving the value for EventSummaryGeneration option, default = disabled",
             P::SetOff, &MonitoringSettings::enableEventSummaryGeneration, false, false, "\nEventSummaryGeneration value:"),
        integer("ActorMinimumEventTimeForSummaryGeneration", All,
                "Event Summary: Error at Retrieving ActorMinimumEventTimeForSummaryGeneration",
                "Event Summary: Error at Retrieving ActorMinimumEventTimeForSummaryGeneration", P::KeepDefault,
                &MonitoringSettings::actorMinimumEventTimeForSummaryGeneration, 0, INT_MAX),
        flag("EnableEventSummaryMerge", All, "Event Summary: Error at Retrieving EventSummaryMerge option",
             "Event Summary: Error at Retrieving EventSummaryMerge option", P::KeepDefault, &MonitoringSettings::enableEventSummaryMerge,
             false),
        text("PathToStoreEventSummary", All, "Error at Retrieving Event Summary Parameter: PathToStoreEventSummary",
             P::KeepDefault, &MonitoringSettings::pathEventSummary),
        text("SummaryGenerationTriggerEvent", All,
             "Error at Retrieving Event Summary Parameter: SummaryGenerationTriggerEvent", P::KeepDefault,
             &MonitoringSettings::summaryGenerationTriggerEvent),
        text("PathToReadXML1", All, "Error at Retrieving XML1 source: PathToReadXML1", P::KeepDefault,
             &MonitoringSettings::pathToReadXML1),
        // Optional: without it the run's files stay in the configuration.
        text("PathToStoreOutputs", All, nullptr, P::KeepDefault, &MonitoringSettings::pathToStoreOutputs),
        // 0 switches the display off; only a missing value keeps it on.
        flag("ShowGUI", All, "GUI Parameter: Error at Retrieving ShowGUI option",
             "GUI Parameter: Error at Retrieving ShowGUI option", P::KeepDefault, &MonitoringSettings::showGUI, true, true),
        text("ListContextualZonesRemovedPlanComputation", AR,
             "Error at Retrieving List Contextual Zones Removed from PlanComputation: "
             "ListContextualZonesRemovedPlanComputation",
             P::KeepDefault, &MonitoringSettings::listContextualZonesRemovedPlanComputation),
        text("MessageFormat", AR, "MessageFormat: Error at Retrieving MessageFormat option:NOPATIENTID",
             P::SetDefault, &MonitoringSettings::messageFormat, "NOPATIENTID"),
        text("OutputFilesRollOver", All, nullptr, P::KeepDefault, &MonitoringSettings::outputFilesRollOver, "none"),
        integer("OutputFileMaxMegabytes", All, nullptr, nullptr, P::KeepDefault,
                &MonitoringSettings::outputFileMaxMegabytes, 0, INT_MAX),
        integer("OutputFilesKept", All, nullptr, nullptr, P::KeepDefault, &MonitoringSettings::outputFilesKept, 0,
                999),
        flag("saveAllFrames", P::InR, nullptr, nullptr, P::SetOff, &MonitoringSettings::saveAllFrames, true),
        flag("runFromXML1", P::InX,
             "runFromXML1 parameter: Error at Retrieving the value for runFromXML1 parameter, default = false",
             "runFromXML1 parameter: Error at Retrieving the value for runFromXML1 parameter, default = false",
             P::KeepDefault, &MonitoringSettings::runFromXML1, false, false, "\nrunFromXML1 parameter:"),
    };
}

unsigned formBit(MonitoringForm form)
{
    switch (form) {
    case MonitoringForm::FormA:
        return P::InA;
    case MonitoringForm::FormB:
        return P::InB;
    case MonitoringForm::FormR:
        return P::InR;
    case MonitoringForm::FormX:
        return P::InX;
    }
    // Reached only by a value outside the enumerators, which is then treated as FormA. Without a
    // default label the compiler can warn when a new enumerator has no case.
    return P::InA;
}

// An integer read the way every integer and flag key is read: integers as
// they are, reals rounded to the nearest integer (ties to even), any other
// present node as INT_MAX. False for a missing key.
bool readInteger(const cv::FileNode& node, int& value)
{
    if (node.empty() || node.isNone())
        return false;
    if (node.isInt()) {
        value = int(node);
    } else if (node.isReal()) {
        // With ties to even, 2.5 becomes 2 and 3.5 becomes 4. A flag written as 0.4 becomes 0 and
        // so counts as not set.
        const double real = std::nearbyint(double(node));
        // The limits are tested before the cast, since converting a double outside the int range
        // is undefined. NaN needs its own test because it compares false with both limits.
        if (std::isnan(real) || real >= double(INT_MAX))
            value = INT_MAX;
        else if (real <= double(INT_MIN))
            value = INT_MIN;
        else
            value = int(real);
    } else {
        // Text under such a key is therefore nonzero: it switches a flag on, and for
        // dbConnectionPort it lies above the maximum and is refused.
        value = INT_MAX;
    }
    return true;
}

// FormA and FormR share one wording, FormB and FormX the other. A null message means the fallback
// is applied without a word.
void printMessage(const P& p, MonitoringForm form)
{
    const bool ar = form == MonitoringForm::FormA || form == MonitoringForm::FormR;
    const char* message = ar ? p.messageAR : p.messageBX;
    if (message)
        std::cout << std::endl << message;
}

// Applies one row to the settings: a usable value is stored, a missing one prints the message and
// takes the row's fallback, and an integer out of range is refused with the old value kept.
void readKey(const cv::FileNode& root, const P& p, MonitoringForm form, MonitoringSettings& s)
{
    // A file whose top level is no map of keys holds none of them.
    const cv::FileNode node = root.isMap() ? root[p.key] : cv::FileNode();
    if (p.kind == P::Text) {
        // A number written without quotes is not a string node, so for a text key it counts as
        // missing, just like an empty string.
        const std::string value = node.isString() ? std::string(node) : std::string();
        if (!value.empty()) {
            // p.text is a pointer to a member of MonitoringSettings, so this writes the setting
            // that the row names.
            s.*p.text = value;
            return;
        }
        printMessage(p, form);
        // With KeepDefault nothing is assigned, and the setting keeps what it held before the
        // call.
        if (p.fallback == P::SetDefault)
            s.*p.text = p.textDefault;
        return;
    }

    int value = 0;
    const bool present = readInteger(node, value);
    if (p.kind == P::Flag) {
        // Any nonzero value switches the flag on, negative ones included.
        if (present && value != 0) {
            s.*p.flag = true;
            if (p.acceptedMessage)
                std::cout << p.acceptedMessage << 1 << std::endl;
        } else if (present && p.zeroIsValue) {
            // A written 0 is taken silently here; ShowGUI is the one row that asks for it.
            s.*p.flag = false;
        } else {
            // For the other flags a written 0 arrives here together with the missing key. A
            // KeepDefault flag such as EnableEventSummaryMerge that was already on thus stays on.
            printMessage(p, form);
            // SetOff does not look at the row's default: saveAllFrames is true after a reset, yet
            // a FormR file without the key turns it off.
            if (p.fallback == P::SetOff)
                s.*p.flag = false;
            else if (p.fallback == P::SetDefault)
                s.*p.flag = p.integerDefault != 0;
        }
        return;
    }

    // A written 0 counts as missing even where the range includes 0, as for OutputFilesKept, and
    // so leaves an earlier value in place.
    if (!present || value == 0) {
        printMessage(p, form);
        if (p.fallback == P::SetOff)
            s.*p.integer = 0;
        else if (p.fallback == P::SetDefault)
            s.*p.integer = p.integerDefault;
        return;
    }
    // A value outside the range is refused, not moved to the nearest limit: a port of 70000 leaves
    // the previous port.
    if (value < p.minimum || value > p.maximum) {
        std::cout << std::endl
                  << p.key << ": value " << value << " OUT OF RANGE " << p.minimum << ":" << p.maximum
                  << ", value " << s.*p.integer << " kept";
        return;
    }
    s.*p.integer = value;
}

} // namespace

const std::vector<ApplicationParameter>& applicationParameterTable()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<ApplicationParameter> table = makeTable();
    return table;
}

// Gives the folder for a run's files, with a slash at its end. With cfg "/etc/run", the name "out"
// gives "/etc/run/out/", while "/data/out" is absolute and gives "/data/out/".
std::string runOutputFolder(const std::string& cfg, const MonitoringSettings& settings)
{
    const std::string& named = settings.pathToStoreOutputs;
    // The empty name has to be tested first, because front() on an empty string is undefined.
    std::string folder = named.empty()            ? cfg + "/DescriptionBasedEventRecognition/"
                         : named.front() == '/' ? named
                                                : cfg + "/" + named;
    if (folder.back() != '/')
        folder += '/';
    // Only a folder named in the settings is created. If that fails, the message is the only sign,
    // and the path is returned all the same.
    if (!named.empty() && !QDir().mkpath(QFile::decodeName(folder.c_str())))
        std::cerr << "The output folder " << folder << " cannot be made" << std::endl;
    return folder;
}

// Covers the rows of all forms, not just those of the current one. Each row has exactly one of the
// three member pointers set, so one of these assignments runs per row.
void resetApplicationParameters(MonitoringSettings& s)
{
    for (const P& p : applicationParameterTable()) {
        if (p.text)
            s.*p.text = p.textDefault;
        if (p.integer)
            s.*p.integer = p.integerDefault;
        if (p.flag)
            s.*p.flag = p.integerDefault != 0;
    }
}

bool retrieveApplicationParameters(const std::string& path, MonitoringSettings& settings)
{
    // The form comes from the settings themselves, so settings.profile has to be filled in before
    // this call.
    return retrieveApplicationParameters(path, settings.profile.form, settings);
}

bool retrieveApplicationParameters(const std::string& path, MonitoringForm form, MonitoringSettings& settings)
{
    std::cout << std::endl << path;
    if (form == MonitoringForm::FormR)
        std::cout << std::endl;

    // A file that cannot be parsed, a file nested too deeply for the storage
    // reader among them, counts as not found.
    cv::FileStorage storage;
    vyrStorageNodes::OpenResult opened = vyrStorageNodes::OpenResult::Malformed;
    try {
        opened = vyrStorageNodes::open(storage, QFile::decodeName(path.c_str()));
    } catch (const std::exception&) {
        // OpenCV's own errors, and the standard ones its storage reader lets
        // out on some malformed files.
        opened = vyrStorageNodes::OpenResult::Malformed;
    }
    if (opened == vyrStorageNodes::OpenResult::Malformed)
        std::cerr << "appParameters.txt file not found.  ";
    // Leaving before the loop means that a file that cannot be opened changes no setting and
    // applies no fallback.
    if (opened != vyrStorageNodes::OpenResult::Opened || !storage.isOpened())
        return false;

    const unsigned bit = formBit(form);
    // A row of another form is not touched at all, not even by its fallback.
    for (const P& p : applicationParameterTable())
        if (p.forms & bit)
            readKey(storage.root(), p, form, settings);
    // True says that the file was opened; missing or refused keys show only in the printed
    // messages.
    return true;
}

namespace {

// A whole word of decimal digits with an optional sign; false otherwise.
bool decimalValue(const std::string& word, long long& value)
{
    std::size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    // An empty word and a lone sign end here, so word[0] below exists. Twelve digits at most keep
    // the sum under 10^12, which a long long holds without overflow.
    if (i == word.size() || word.size() - i > 12)
        return false;
    long long v = 0;
    for (std::size_t k = i; k < word.size(); ++k) {
        if (word[k] < '0' || word[k] > '9')
            return false;
        v = v * 10 + (word[k] - '0');
    }
    value = word[0] == '-' ? -v : v;
    return true;
}

// The value word after a recording key: taken when it is a number within
// [minimum, maximum], refused with a line naming the key otherwise.
void takeRecordingValue(std::istream& in, const char* key, int minimum, int maximum, int& setting,
                        const char* chosen)
{
    // When the file ends right after the key, the word stays empty and is reported as not being a
    // number.
    std::string word;
    in >> word;
    long long value = 0;
    if (!decimalValue(word, value)) {
        std::printf("%s: '%s' is not a number, %d kept\n", key, word.c_str(), setting);
        vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
        return;
    }
    // The test is made on the wide value, before the cast: 4294967297 would typically turn into 1
    // as an int and pass.
    if (value < minimum || value > maximum) {
        std::printf("OUT OF RANGE %d:%d: %s %lld refused, %d kept\n", minimum, maximum, key, value, setting);
        vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
        return;
    }
    setting = int(value);
    // `chosen` serves as the format itself, so it must contain one %d for the setting and no other
    // conversion.
    std::printf(chosen, setting);
}

} // namespace

// Both references come in holding the defaults. They keep them when the file or a key is absent or
// a value is refused.
void getDepthWriterPluginParameters(const std::string& cfg, int& bufferSize, int& cameraType)
{
    const std::string path = cfg + "/depthDataFlowWriter/parameters.txt";
    std::ifstream in(path);
    if (!in.is_open()) {
        std::printf(" - WARNING - \nYou did not provide video data writing parameters (file '%s' does not exist)\n"
                    "Default parameters will be used:\n - buffer size of %d\n - camera type %d (0 for kinect, 1 "
                    "for asus)\n",
                    path.c_str(), bufferSize, cameraType);
        std::printf("PRESS enter to continue");
        vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
        return;
    }
    std::printf(" - INFO - \nreading parameters in file '%s'\n", path.c_str());
    std::string word;
    // At most 100 words are looked at; values taken inside the loop are not counted, and unknown
    // words are skipped. When a key is repeated, the last accepted value stands.
    for (int words = 0; words < 100 && (in >> word); ++words) {
        // The call consumes the next word whatever it is. A key without a value therefore takes
        // the following key as its value, refuses it, and that second key is not seen by this
        // loop.
        if (word == "construct_buffer_size")
            takeRecordingValue(in, "construct_buffer_size", 1, 10000, bufferSize,
                               "you have chosen a buffer size of %d\n");
        else if (word == "construct_camera_type")
            takeRecordingValue(in, "construct_camera_type", 0, 1, cameraType,
                               "you have chosen camera type %d (0 for kinect, 1 for asus)\n");
    }
    // Without the flush these messages could stay in the buffer when the output goes to a file or
    // a pipe.
    std::fflush(stdout);
}
