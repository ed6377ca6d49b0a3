/*
 * Configures a scenario-recognition engine from a parameter file and from the operator, object,
 * model and scene context files, and keeps the end of an XML event log in order. The constructor
 * stores defaults, the parameter file overrides those it names, and init() copies the result into
 * the shared engine, loads the description files and turns scene elements into engine agents.
 * Problems met while reading are collected in members and judged together near the end of init(),
 * where the first cause found becomes the configuration error. The event log is prepared last, and
 * closed by closeEventLog() or by the destructor. The setters only store a value, so a change
 * reaches the engine at the next init().
 */
#include "DescriptionBasedProcessEventRecognition.h"

#include "vyrStorageNodes.h"

#include "CS3DDPoint.h"
#include "CS3DDPoints.h"
#include "CSAgent.h"
#include "CSDouble.h"
#include "CSEngine.h"
#include "CSString.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "vyrContextCheck.h"
#include "vyrDataContext.h"
#include "vyrLog.h"
#include "vyrNestingDepth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The factory registration and identifier() share this constant, so both give the same type name.
const char* const TypeName = "DescriptionBasedProcessEventRecognition";
const char* const Rule = "_________________________________________";

const char* boolText(bool value)
{
    return value ? "1" : "0";
}

// A string value of the parameter file; absent, empty or not a string gives "".
std::string readString(const cv::FileNode& node)
{
    // An absent key and an empty value look the same to the caller, which is why the readers below
    // treat both as missing.
    if (node.empty() || !node.isString())
        return std::string();
    return static_cast<std::string>(node);
}

// An integer value of the parameter file; 0 when the key is absent, when its
// value is not a number or when a real does not fit an int. Reals are
// rounded to the nearest integer, halves to even.
int readInteger(const cv::FileNode& node)
{
    if (node.empty())
        return 0;
    if (node.isInt())
        return static_cast<int>(node);
    if (node.isReal()) {
        // The tie rule is that of the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
        const double value = std::nearbyint(static_cast<double>(node));
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined behaviour. Both int limits are exact as doubles, so the comparison
        // loses nothing at the edges.
        if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(value);
    }
    return 0;
}

// Why the storage reader refused a file, in words for the user. Its parse
// errors carry "<file>(<line>): <what>" where other errors carry the
// function's name.
std::string storageError(const cv::Exception& e, const std::string& path)
{
    // With the path "/a/p.xml" and the func text "/a/p.xml(12): Missing", cutting the path leaves
    // "(12): Missing". The closing mark is then found at index 3, so the line is the 2 characters
    // from index 1, "12", and the message starts at index 6.
    if (e.code == cv::Error::StsParseError) {
        std::string where = e.func;
        if (where.compare(0, path.size(), path) == 0)
            where.erase(0, path.size());
        const std::size_t close = where.find("): ");
        if (!where.empty() && where[0] == '(' && close != std::string::npos)
            return "parse error at line " + where.substr(1, close - 1) + ": " + where.substr(close + 3);
        // Reached when the text does not have the expected form; it is then passed on whole rather
        // than cut at a wrong place.
        return "parse error: " + where;
    }
    return e.err;
}

// Writes only the first half of the message, without a line end. The caller must append the value
// that stays in force and end the line.
void missing(const char* key)
{
    std::cerr << "The parameter, " << key << ", is missing, default value is used: ";
}

// The point of a context element in the engine's value type.
CS3DDPoint point(const cv::Point3d& p)
{
    return CS3DDPoint(p.x, p.y, p.z);
}

// The vertices of a polygon element and their mean (0/0 for no vertex).
void polygon(const ContextElement& element, std::shared_ptr<CS3DDPoints>& vertices,
             std::shared_ptr<CS3DDPoint>& mean)
{
    // Both results are new objects, so whatever the caller's pointers held before is released and
    // not changed.
    vertices = std::make_shared<CS3DDPoints>();
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    for (const cv::Point3d& p : element.points) {
        vertices->addPoint(point(p));
        x += p.x;
        y += p.y;
        z += p.z;
    }
    // The mean is that of the vertices, not the centre of the area: (0,0,0), (4,0,0), (4,2,0) and
    // (0,2,0) give (2,1,0), but a second vertex at one corner would pull it towards that corner.
    // The count is a double so that an empty polygon gives NaN instead of an integer division by
    // zero.
    const double n = static_cast<double>(element.points.size());
    mean = std::make_shared<CS3DDPoint>(x / n, y / n, z / n);
}

} // namespace

// Passed to the factory as the creation function; each call hands out a new object through a raw
// pointer.
mroAbstractProcess* createDescriptionBasedProcessEventRecognition()
{
    return new DescriptionBasedProcessEventRecognition;
}

// Ties the type name to the creation function and to the name of the base class it is filed under.
// The result is the factory's own answer.
bool DescriptionBasedProcessEventRecognition::registered()
{
    return mroAbstractProcessFactory::instance()->registerProcessType(
        QString::fromLatin1(TypeName), createDescriptionBasedProcessEventRecognition,
        QStringLiteral("vyrAbstractProcessEventRecognition"));
}

DescriptionBasedProcessEventRecognition::DescriptionBasedProcessEventRecognition()
    : vyrAbstractProcessEventRecognition(new DescriptionBasedProcessEventRecognitionPrivate),
      engine(std::make_shared<CSEngine>())
{
    // Set once here and not touched by init(), unlike the other engine settings.
    engine->m_confidenceLabel = true;
    // These values stay in force for each key that the parameter file leaves out. The Bayesian
    // ratio and the four confidences have no key in that file, so only their setters can change
    // them.
    setParamDebug(false);
    setParamScenarioRecognitionObjectDescription("");
    setParamScenarioRecognitionOperatorDescription("");
    setParamScenarioRecognitionModelFileName("");
    setParamOperatorPluginPath("");
    setParamScenarioRecognitionMaximumScenarioLife(3600);
    setParamConstProlongation(5);
    setParamConstTimeSearch(60);
    setParamHistorySize(10);
    setParamSaveXML3File(false);
    setParamXML3AlarmLevel("NOTURGENT");
    setParamXML3FileName("");
    setParamXML1FileName("");
    setParamPersonSittingMax3dHeight(1.3);
    setVyrContextFilename("");
    setParamEvensToNotify("");
    setParamBayesianRatio(1.0);
    setParamConfidencePrimitiveState(0.1);
    setParamConfidencePrimitiveEvent(0.7);
    setParamConfidenceCompositeState(0.7);
    setParamConfidenceCompositeEvent(0.7);
}

DescriptionBasedProcessEventRecognition::DescriptionBasedProcessEventRecognition(
    const DescriptionBasedProcessEventRecognition& other)
    : vyrAbstractProcessEventRecognition(new DescriptionBasedProcessEventRecognitionPrivate(
          *static_cast<const vyrAbstractProcessEventRecognitionPrivate*>(other.d_func())))
{
}

// Closes a log that was begun, so that the file on disk gets its closing element even when nobody
// called closeEventLog().
DescriptionBasedProcessEventRecognition::~DescriptionBasedProcessEventRecognition()
{
    // The end goes only to a log whose head this process wrote: a process
    // deleted before its first frame leaves an earlier run's log alone.
    if (!eventLog || !eventLog->started())
        return;
    // A failure is also stored as the output error, but that is lost with this object, so it is
    // printed below as well.
    closeEventLog();
    if (!eventLog->closed())
        std::cerr << "The event log " << m_xml3FileName << " lacks its end: " << eventLog->error() << std::endl;
}

DescriptionBasedProcessEventRecognition& DescriptionBasedProcessEventRecognition::operator=(
    const DescriptionBasedProcessEventRecognition& other)
{
    copy(other);
    return *this;
}

// Self-assignment returns at once. A different identifier is only logged, and by then the base
// part has already been copied.
void DescriptionBasedProcessEventRecognition::copy(const mroAbstractObject& other)
{
    if (&other == this)
        return;
    mroAbstractProcess::copy(other);
    if (other.identifier() != identifier()) {
        VYR_LOG(17) << "Copy can't be done at the vyrAbstractProcessAcquisitor level.";
    }
}

QString DescriptionBasedProcessEventRecognition::identifier() const
{
    return QString::fromLatin1(TypeName);
}

// Only stored: the file is opened by init(), so the path has to be set before that call.
void DescriptionBasedProcessEventRecognition::setParameterFile(const std::string& path)
{
    d_func()->parameterFile = path;
}

// The folder against which commonFile() resolves the operator, object, model and context files. It
// is read during init() and has to be set before it.
void DescriptionBasedProcessEventRecognition::setCommonFilePath(const std::string& directory)
{
    d_func()->commonFilePath = directory;
}

std::string DescriptionBasedProcessEventRecognition::getCommonFilePath() const
{
    return d_func()->commonFilePath;
}

// A relative name is joined to the common folder and an absolute one is kept: with the folder
// "/data", "m.txt" gives "/data/m.txt" while "/etc/m.txt" stays as it is. Names go in and come out
// in the local 8-bit encoding, ready for the file functions.
std::string DescriptionBasedProcessEventRecognition::commonFile(const std::string& name) const
{
    const QDir folder(QString::fromLocal8Bit(d_func()->commonFilePath.c_str()));
    return folder.filePath(QString::fromLocal8Bit(name.c_str())).toLocal8Bit().toStdString();
}

// The reference is to the member itself, so its content changes with the next
// setListContextualElements() or with an init() that accepts a context file. Copy the list to keep
// it.
const std::list<ContextElement>& DescriptionBasedProcessEventRecognition::getListContextualElements() const
{
    return contextualElements;
}

// A context file accepted by init() replaces this list. When that file cannot be read or is
// refused, the list set here stays and init() builds its agents from it.
void DescriptionBasedProcessEventRecognition::setListContextualElements(const std::list<ContextElement>& elements)
{
    contextualElements = elements;
}

// Ownership is shared with the caller, and the pointer is null for a copied process.
std::shared_ptr<CSEngine> DescriptionBasedProcessEventRecognition::getEngine() const
{
    return engine;
}

// Meaningful after init(), which looks the number up from the level name.
int DescriptionBasedProcessEventRecognition::getXML3Level() const
{
    return xml3Level;
}

// ---------------------------------------------------------------------------
// Parameter file

void DescriptionBasedProcessEventRecognition::readEngineParametersFromFile(std::string path)
{
    // Works in three stages: plain file checks, the storage reader, then key by key. The storage
    // stays closed whenever an earlier stage refuses the file, and that one condition decides
    // below whether any key is read.
    cv::FileStorage storage;
    // A file that cannot be read is not handed to the storage reader, which
    // would complain about it on the standard error stream.
    std::string reason;
    struct stat status;
    // Kept apart from the open test so that a file that is not there can be told from one that is
    // there but cannot be read.
    const bool exists = ::stat(path.c_str(), &status) == 0;
    std::ifstream probe(path.c_str());
    if (!probe.good()) {
        // errno still holds the cause of the failed open here; a library call placed in between
        // could overwrite it.
        reason = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        // Tested separately because opening a folder for reading can succeed on Linux, so the
        // stream alone does not reveal it.
        reason = "it is a folder";
    } else if (status.st_size == 0) {
        reason = "the file is empty";
    } else if (vyrNestingDepth::storage(std::string(std::istreambuf_iterator<char>(probe), {})) >
               vyrNestingDepth::maxDepth) {
        // The storage reader recurses once per level: a deep file would
        // overflow its stack.
        reason = "nested deeper than " + std::to_string(vyrNestingDepth::maxDepth) + " levels";
    } else {
        // The depth check has read the whole stream, so it is closed before the storage reader
        // opens the file afresh by name.
        probe.close();
        // An exception must not leave this function: it becomes a reason, and releasing the
        // storage makes the isOpened() test below take the path with default values.
        try {
            // Through the shared opener: OpenCV's own parser crashes on some
            // malformed XML files, which it refuses first.
            if (vyrStorageNodes::open(storage, QString::fromStdString(path)) == vyrStorageNodes::OpenResult::Malformed)
                reason = "not a well-formed storage file";
        } catch (const cv::Exception& e) {
            reason = storageError(e, path);
            storage.release();
        } catch (const std::exception& e) {
            reason = e.what();
            storage.release();
        }
    }
    // Cleared on each run, so a second init() with a corrected file does not report the problem of
    // the first.
    m_parameterFileProblem.clear();
    if (!storage.isOpened()) {
        if (!exists) {
            std::cout << "\nConfiguration file " << path << " is not found. Assuming Default Values" << std::endl;
            // The defaults stay in force, yet the problem is recorded too: checkConfiguration()
            // turns it into a configuration error that names the file.
            m_parameterFileProblem = "is not found";
        } else {
            // The opener can return without an open storage, an exception or the Malformed result;
            // this supplies a reason for that case.
            if (reason.empty())
                reason = "not an XML or YAML storage file";
            std::cerr << "Configuration file " << path << " cannot be read: " << reason
                      << ". Assuming Default Values" << std::endl;
            m_parameterFileProblem = "cannot be read: " + reason;
        }
        return;
    }

    // A file whose top level is no map of keys holds none of them.
    const cv::FileNode root = storage.root();
    // On a top level that is a list or a single value this yields an empty node, so each key is
    // treated as missing instead of being looked up in something that has no keys.
    auto keyed = [&root](const char* key) { return root.isMap() ? root[key] : cv::FileNode(); };

    // Switches: the exact text "true" sets them, any other text clears them.
    auto readSwitch = [&keyed](const char* key, bool current, void (DescriptionBasedProcessEventRecognition::*set)(bool),
                                 DescriptionBasedProcessEventRecognition* self) {
        // The comparison is exact, so "True" or "yes" switches off. A numeric value such as 1 is
        // not a string: it reads as empty and leaves the switch as it was.
        const std::string text = readString(keyed(key));
        if (text.empty()) {
            missing(key);
            std::cerr << boolText(current) << std::endl;
            return;
        }
        (self->*set)(text == "true");
    };
    auto readText = [&keyed](const char* key, const std::string& current,
                               void (DescriptionBasedProcessEventRecognition::*set)(std::string),
                               DescriptionBasedProcessEventRecognition* self) {
        const std::string text = readString(keyed(key));
        // The file can therefore not set a text to empty: an empty entry keeps the current value.
        if (text.empty()) {
            missing(key);
            std::cerr << current << std::endl;
            return;
        }
        (self->*set)(text);
    };
    auto readInt = [&keyed](const char* key, int current, void (DescriptionBasedProcessEventRecognition::*set)(int),
                            DescriptionBasedProcessEventRecognition* self) {
        const int value = readInteger(keyed(key));
        // Zero stands for "missing" here, so the file cannot set an integer parameter to 0: a
        // historySize of 0 or 0.4 keeps the current value, 10 after construction. Negative numbers
        // are passed on to the setter.
        if (value == 0) {
            missing(key);
            std::cerr << current << std::endl;
            return;
        }
        (self->*set)(value);
    };

    using P = DescriptionBasedProcessEventRecognition;
    // Each member is passed as the value to print when its key is missing, and the setter runs
    // only when the key gives a usable value.
    readSwitch("debug", m_debug, &P::setParamDebug, this);
    readText("scenarioRecognitionObjectDescription", m_objectDescription,
             &P::setParamScenarioRecognitionObjectDescription, this);
    readText("scenarioRecognitionOperatorDescription", m_operatorDescription,
             &P::setParamScenarioRecognitionOperatorDescription, this);
    readText("scenarioRecognitionModelFileName", m_modelFileName, &P::setParamScenarioRecognitionModelFileName, this);
    readText("OperatorPluginPath", m_operatorPluginPath, &P::setParamOperatorPluginPath, this);
    readInt("scenarioRecognitionMaximumScenarioLife", m_maximumScenarioLife,
            &P::setParamScenarioRecognitionMaximumScenarioLife, this);
    readInt("constProlongation", m_constProlongation, &P::setParamConstProlongation, this);
    readInt("constTimeSearch", m_constTimeSearch, &P::setParamConstTimeSearch, this);
    readInt("historySize", m_historySize, &P::setParamHistorySize, this);
    readSwitch("saveXML3File", m_saveXML3File, &P::setParamSaveXML3File, this);
    readSwitch("saveXML1File", getParamSaveXML1File(), &P::setParamSaveXML1File, this);
    readText("XML3AlarmLevel", m_xml3AlarmLevel, &P::setParamXML3AlarmLevel, this);
    readText("XML3FileName", m_xml3FileName, &P::setParamXML3FileName, this);
    readText("XML1FileName", m_xml1FileName, &P::setParamXML1FileName, this);

    // The sitting height: a positive number.
    const cv::FileNode height = keyed("PersonSittingMaxHeight");
    // NaN fails the comparison with 0 and falls to the default, whereas positive infinity passes
    // it. Either one is caught by the scan for numbers that are not finite at the end of this
    // function.
    if (!height.empty() && (height.isInt() || height.isReal()) && static_cast<double>(height) > 0.0) {
        setParamPersonSittingMax3dHeight(static_cast<double>(height));
    } else {
        missing("PersonSittingMaxHeight");
        std::cerr << m_personSittingMaxHeight << std::endl;
    }

    // Unlike the keys above, a missing context or notification entry is reported without printing
    // the value that stays in force.
    const std::string context = readString(keyed("VYRContext"));
    if (context.empty())
        std::cerr << "The parameter, VYRContext, is missing, default value is used" << std::endl;
    else
        setVyrContextFilename(context);

    const std::string notify = readString(keyed("EventsToNotify"));
    if (notify.empty())
        std::cerr << "The parameter, EventsToNotify, is missing, default value is used" << std::endl;
    else
        setParamEvensToNotify(notify);

    // A number that is not finite (the sitting height, a time window) would
    // decide every posture or event one way: the file is refused, naming it.
    if (root.isMap())
        for (cv::FileNodeIterator it = root.begin(); it != root.end(); ++it) {
            // The scan covers the top-level keys, including those this class does not read, but
            // does not go into nested maps or lists. Values already set stay set; the refusal
            // takes effect through m_parameterFileProblem. An infinite constTimeSearch gives "was
            // refused: constTimeSearch = inf", and only the first such key is named.
            const cv::FileNode node = *it;
            if (node.isReal() && !std::isfinite(static_cast<double>(node))) {
                std::ostringstream value;
                value << static_cast<double>(node);
                m_parameterFileProblem = "was refused: " + node.name() + " = " + value.str();
                break;
            }
        }
    storage.release();
}

// ---------------------------------------------------------------------------
// Initialisation

void DescriptionBasedProcessEventRecognition::init()
{
    // The order matters throughout: the parameter file decides the names of the other files, and
    // the engine settings are in place before the description files are read.
    std::cout << "\n" << TypeName << "::init()";
    readEngineParametersFromFile(d_func()->parameterFile);
    // A relative operator folder is found as the process plug-ins are, from
    // the program's location (or VYR_PLUGIN_PATH), whatever the working folder.
    const std::string operatorFolder =
        QFile::encodeName(mroPluginManager::instance()->locate(QFile::decodeName(m_operatorPluginPath.c_str())))
            .toStdString();
    std::cout << "OperatorPath:" << operatorFolder << std::endl;
    if (!engine)
        return; // a copied process has no engine to set up

    // setAllOperators() takes no argument, so the folder has to be stored in the engine before it
    // is called.
    engine->m_operatorPluginPath = operatorFolder;
    engine->setAllOperators();
    engine->m_debug = m_debug;
    engine->m_bayesianRatio = m_bayesianRatio;

    // The engine holds one threshold for each kind of event, addressed by these exact names.
    engine->setThresholdByEventType("PrimitiveState", m_confidencePrimitiveState);
    engine->setThresholdByEventType("PrimitiveEvent", m_confidencePrimitiveEvent);
    engine->setThresholdByEventType("CompositeState", m_confidenceCompositeState);
    engine->setThresholdByEventType("CompositeEvent", m_confidenceCompositeEvent);

    // The table has to be filled before the lookup below. On an empty table the lookup would add
    // the name with 0, and "URGENT" would give 0 instead of 1.
    engine->setLevelAlarm("NOTURGENT", 0);
    engine->setLevelAlarm("URGENT", 1);
    engine->setLevelAlarm("VERYURGENT", 2);
    engine->setLevelAlarm("SUPERURGENT", 3);
    // A level name the engine does not know is added with the lowest level.
    xml3Level = engine->m_levelAlarm[m_xml3AlarmLevel];

    if (m_debug)
        std::cout << Rule << "\nDebug mode On: Extendable KIV\nBegin Init()" << std::endl;

    // The parameters are whole numbers while the engine works with doubles, hence the explicit
    // conversions here and in the next line.
    engine->m_constProlongation = static_cast<double>(m_constProlongation);
    engine->setConstTimeSearch(static_cast<double>(m_constTimeSearch));
    engine->setHistorySize(m_historySize);

    const std::string operators = commonFile(m_operatorDescription);
    engine->readOperatorAgent(operators);
    if (m_debug)
        std::cout << "\nreadOperatorAgent:" << operators;

    const std::string objects = commonFile(m_objectDescription);
    engine->readAllObjects(objects);
    if (m_debug)
        std::cout << "\nreadAllObjects:" << objects << std::endl;
    // Passed on only after readAllObjects() has run, so the engine receives the type list as it
    // stands once the object description has been read.
    engine->setAllObjectTypes(CSAgent::m_allObjectTypes);

    const std::string models = commonFile(m_modelFileName);
    engine->read(models);
    if (m_debug)
        std::cout << "\nModels:" << models << std::endl;

    // The scenario container can still be null after the models were read, so it is tested here,
    // in checkConfiguration() and in prepareEventLog().
    if (engine->m_allScenarios) {
        engine->m_allScenarios->rewriteAgentOperator();
        if (m_debug)
            engine->m_allScenarios->print();
    }
    if (m_debug)
        std::cout << "Initialisation: Read the context" << std::endl;

    // These four calls depend on their order. The agents are built from the elements just read,
    // and the check needs the problems recorded by all the readers. The log comes last because
    // checkConfiguration() sets or clears the configuration error and would wipe out an error
    // reported by prepareEventLog().
    readContextualInformationFile(commonFile(m_vyrContextFilename));
    makeContextAgents();
    checkConfiguration(models);
    prepareEventLog();

    if (m_debug) {
        std::cout << "Agents" << std::endl;
        for (const auto& entry : engine->m_agents)
            std::cout << entry.first << " " << entry.second->m_className << std::endl;
        std::cout << "End Init()\n" << Rule << std::endl;
    }
}

// Reports one cause only, the first that applies, running from the parameter file to the models,
// because an earlier fault often explains the later ones. With no fault the error is set to an
// empty text, which clears that of a previous init(). The engine must not be null.
void DescriptionBasedProcessEventRecognition::checkConfiguration(const std::string& models)
{
    // This branch comes first because a refused parameter file can leave the other file names at
    // their defaults, so later complaints would only be consequences.
    if (!m_parameterFileProblem.empty())
        setConfigurationError("the event-recognition parameter file " + d_func()->parameterFile + " " +
                              m_parameterFileProblem);
    else if (!engine->m_unreadFiles.empty())
        setConfigurationError("the scenario description file " + engine->m_unreadFiles.front());
    else if (!m_contextProblem.empty())
        setConfigurationError(m_contextProblem);
    else if ((!engine->m_allScenarios || engine->m_allScenarios->m_scenariosByType.empty()) &&
             engine->m_operators.empty())
        // The models name operators: without any, none is read. The missing
        // operators are the cause to name first.
        setConfigurationError("no operator plug-in in " + engine->m_operatorPluginPath +
                              (QFileInfo(QFile::decodeName(engine->m_operatorPluginPath.c_str())).isDir()
                                   ? std::string()
                                   : std::string(" (the folder does not exist)")) +
                              ", so the scenario model list " + models + " gives no scenario model to recognise");
    else if (!engine->m_allScenarios || engine->m_allScenarios->m_scenariosByType.empty())
        setConfigurationError("the scenario model list " + models + " gives no scenario model to recognise");
    else
        setConfigurationError(std::string());
}

void DescriptionBasedProcessEventRecognition::prepareEventLog()
{
    // The log of a previous init() is dropped first, so each early return below leaves no log. The
    // other methods take a null pointer to mean that there is nothing to close.
    eventLog.reset();
    if (!m_saveXML3File)
        return;
    // A configuration that recognises nothing leaves the last run's log as
    // it was.
    if (!engine->m_allScenarios || engine->m_allScenarios->m_scenariosByType.empty()) {
        std::cerr << "The event log " << m_xml3FileName
                  << " is left as it was: this configuration has no scenario model to recognise." << std::endl;
        return;
    }
    // The second and third arguments are the opening and closing text around the frames. The root
    // element opened in one has to be closed in the other, so change them together.
    auto log = std::make_unique<vyrFrameLogFile>(
        m_xml3FileName, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Drasmund version=\"3.00\">\n",
        "</Drasmund>\n");
    // Writable without touching it: the file itself, or its folder when the
    // file is not there yet.
    const std::string reason = log->checkWritable();
    if (!reason.empty()) {
        std::cerr << "The event log " << m_xml3FileName << " cannot be written: " << reason << std::endl;
        // An error set by checkConfiguration() is kept as the more basic one; the log problem then
        // appears only on the standard error stream.
        if (configurationError().empty())
            setConfigurationError("the event log " + m_xml3FileName + " cannot be written: " + reason);
        return;
    }
    // Stored only once the check has passed, so a non-null pointer means that the target was found
    // writable at init().
    eventLog = std::move(log);
}

// Clears the output error first, so after the call an empty error means that the log was ended or
// that there was nothing to end.
void DescriptionBasedProcessEventRecognition::closeEventLog()
{
    setOutputError(std::string());
    if (!eventLog || !eventLog->started())
        return;
    if (eventLog->close())
        return;
    setOutputError("the event log " + m_xml3FileName + " could not be ended: " + eventLog->error());
}

void DescriptionBasedProcessEventRecognition::readContextualInformationFile(std::string fileName)
{
    if (m_debug)
        std::cout << "\nFile:" << fileName;
    vyrDataContext context;
    // The name is in the file system's encoding, as commonFile() builds it.
    m_contextProblem.clear();
    // A file that cannot be read is reported on the standard output only: m_contextProblem stays
    // empty, so it does not become a configuration error, and the elements held before are kept.
    if (context.read(QFile::decodeName(fileName.c_str()))) {
        // Elements with values that are not finite would blind the
        // scenarios' distances: none is taken.
        const std::string refusal = vyrContextCheck::elementRefusal(context.getContext());
        // The context is taken whole or not at all. On refusal the previous list stays in place
        // and the reason is handed to checkConfiguration().
        if (refusal.empty())
            contextualElements = context.getContext();
        else
            m_contextProblem = "the scene context " + fileName + " was refused: " + refusal;
    } else {
        std::cout << "ERROR reading the Context XML file.Check the filename!" << std::endl;
    }
}

void DescriptionBasedProcessEventRecognition::makeContextAgents()
{
    // Counts only the elements that become agents, so the numbers have no gaps: a polygon zone, an
    // element of unknown kind and a wall with two points give agents 0 and 1, and the camera gets
    // 2.
    int n = 0;
    for (const ContextElement& element : contextualElements) {
        // Printed for each element, including those skipped below.
        std::cout << element.semantic << std::endl;
        std::cout << element.name << std::endl;

        // The meaning and the shape together choose the class. A circle is accepted for objects
        // only, so a circular zone is skipped, as is a wall with fewer than two points.
        const bool polygonShape = element.shape == "polygon";
        std::string className;
        if (element.semantic == "zone" && polygonShape)
            className = "Zone";
        else if (element.semantic == "object" && (polygonShape || element.shape == "circle"))
            className = "Equipment";
        else if (element.semantic == "wall" && polygonShape && element.points.size() >= 2)
            className = "Wall"; // a wall needs its two end points
        else
            continue;

        // The attribute calls below use the index returned here rather than n itself.
        const int index = engine->getAgent(n, true);
        engine->setAgentType(index, "Type", std::make_shared<CSString>(className), 0);
        engine->setAgentAttribute(index, "Name", std::make_shared<CSString>(element.name), 0);
        if (className == "Wall") {
            const cv::Point3d start = element.points.front();
            // The size test made when "Wall" was chosen guarantees that this second point exists.
            // Further points of a wall are ignored.
            const cv::Point3d end = *std::next(element.points.begin());
            engine->setAgentAttribute(index, "StartPoint", std::make_shared<CS3DDPoint>(point(start)), 0);
            engine->setAgentAttribute(index, "EndPoint", std::make_shared<CS3DDPoint>(point(end)), 0);
            // The position is the midpoint of the two ends: (0,0,0) and (4,2,0) give (2,1,0).
            engine->setAgentAttribute(index, "Position",
                                      std::make_shared<CS3DDPoint>((start.x + end.x) * 0.5, (start.y + end.y) * 0.5,
                                                                   (start.z + end.z) * 0.5),
                                      0);
            engine->setAgentAttribute(index, "Height", std::make_shared<CSDouble>(element.height), 0);
        } else if (polygonShape) {
            std::shared_ptr<CS3DDPoints> vertices;
            std::shared_ptr<CS3DDPoint> mean;
            polygon(element, vertices, mean);
            engine->setAgentAttribute(index, "Vertices", vertices, 0);
            engine->setAgentAttribute(index, "Position", mean, 0);
            // Zones share the polygon handling but get no height; only equipment does.
            if (className == "Equipment")
                engine->setAgentAttribute(index, "Height", std::make_shared<CSDouble>(element.height), 0);
        } else { // object circle
            // Only objects can reach this branch, since zones and walls must be polygons. The
            // centre is given in the element, so no mean is needed.
            engine->setAgentAttribute(index, "Height", std::make_shared<CSDouble>(element.height), 0);
            engine->setAgentAttribute(index, "Radius", std::make_shared<CSDouble>(element.radius), 0);
            engine->setAgentAttribute(index, "Position", std::make_shared<CS3DDPoint>(point(element.center)), 0);
        }
        // Reached only by elements that were given a class; the "continue" above bypasses it,
        // which keeps the numbering dense.
        ++n;
    }

    // The camera takes the number after the last element and is made even when the list is empty,
    // where it becomes agent 0. It has a type and a name but no position.
    const int camera = engine->getAgent(n, true);
    engine->setAgentType(camera, "Type", std::make_shared<CSString>("Camera"), 0);
    engine->setAgentAttribute(camera, "Name", std::make_shared<CSString>("Cam"), 0);
}

// ---------------------------------------------------------------------------
// Parameters

bool DescriptionBasedProcessEventRecognition::getParamDebug() const { return m_debug; }
// Read directly by init() and the context reader for their own output, and copied to the engine by
// init(). A "debug" key in the parameter file overrides a value set earlier.
void DescriptionBasedProcessEventRecognition::setParamDebug(bool value) { m_debug = value; }

std::string DescriptionBasedProcessEventRecognition::getParamScenarioRecognitionObjectDescription() const
{
    return m_objectDescription;
}
// A name relative to the common folder, or an absolute one; the same holds for the operator
// description, the model list and the context file.
void DescriptionBasedProcessEventRecognition::setParamScenarioRecognitionObjectDescription(std::string value)
{
    m_objectDescription = value;
}

std::string DescriptionBasedProcessEventRecognition::getParamScenarioRecognitionOperatorDescription() const
{
    return m_operatorDescription;
}
void DescriptionBasedProcessEventRecognition::setParamScenarioRecognitionOperatorDescription(std::string value)
{
    m_operatorDescription = value;
}

std::string DescriptionBasedProcessEventRecognition::getParamScenarioRecognitionModelFileName() const
{
    return m_modelFileName;
}
void DescriptionBasedProcessEventRecognition::setParamScenarioRecognitionModelFileName(std::string value)
{
    m_modelFileName = value;
}

std::string DescriptionBasedProcessEventRecognition::getParamOperatorPluginPath() const
{
    return m_operatorPluginPath;
}
// Resolved by the plug-in manager and not by commonFile(), so the common folder has no influence
// on it.
void DescriptionBasedProcessEventRecognition::setParamOperatorPluginPath(std::string value)
{
    m_operatorPluginPath = value;
}

int DescriptionBasedProcessEventRecognition::getParamScenarioRecognitionMaximumScenarioLife() const
{
    return m_maximumScenarioLife;
}
void DescriptionBasedProcessEventRecognition::setParamScenarioRecognitionMaximumScenarioLife(int value)
{
    m_maximumScenarioLife = value;
}

int DescriptionBasedProcessEventRecognition::getParamConstProlongation() const { return m_constProlongation; }
void DescriptionBasedProcessEventRecognition::setParamConstProlongation(int value) { m_constProlongation = value; }

int DescriptionBasedProcessEventRecognition::getParamConstTimeSearch() const { return m_constTimeSearch; }
void DescriptionBasedProcessEventRecognition::setParamConstTimeSearch(int value) { m_constTimeSearch = value; }

int DescriptionBasedProcessEventRecognition::getParamHistorySize() const { return m_historySize; }
void DescriptionBasedProcessEventRecognition::setParamHistorySize(int value) { m_historySize = value; }

bool DescriptionBasedProcessEventRecognition::getParamSaveXML3File() const { return m_saveXML3File; }
// Looked at by prepareEventLog(), so switching it on after init() opens no log, and switching it
// off does not drop one already prepared.
void DescriptionBasedProcessEventRecognition::setParamSaveXML3File(bool value) { m_saveXML3File = value; }

bool DescriptionBasedProcessEventRecognition::getParamSaveXML1File() { return m_saveXML1File; }
void DescriptionBasedProcessEventRecognition::setParamSaveXML1File(bool value) { m_saveXML1File = value; }

std::string DescriptionBasedProcessEventRecognition::getParamXML3AlarmLevel() const { return m_xml3AlarmLevel; }
// Turned into a number once, in init(); a later change of the name leaves getXML3Level() as it
// was.
void DescriptionBasedProcessEventRecognition::setParamXML3AlarmLevel(std::string value) { m_xml3AlarmLevel = value; }

std::string DescriptionBasedProcessEventRecognition::getParamXML3FileName() const { return m_xml3FileName; }
// The log gets its file name at init(). A change after that alters the name shown in error
// messages but not the file being written.
void DescriptionBasedProcessEventRecognition::setParamXML3FileName(std::string value) { m_xml3FileName = value; }

std::string DescriptionBasedProcessEventRecognition::getParamXML1FileName() { return m_xml1FileName; }
void DescriptionBasedProcessEventRecognition::setParamXML1FileName(std::string value) { m_xml1FileName = value; }

double DescriptionBasedProcessEventRecognition::getParamPersonSittingMax3dHeight() const
{
    return m_personSittingMaxHeight;
}
// Stores the value unchecked; the test for a positive number is made only on the value from the
// parameter file.
void DescriptionBasedProcessEventRecognition::setParamPersonSittingMax3dHeight(double value)
{
    m_personSittingMaxHeight = value;
}

void DescriptionBasedProcessEventRecognition::setVyrContextFilename(std::string value) { m_vyrContextFilename = value; }
void DescriptionBasedProcessEventRecognition::setParamEvensToNotify(std::string value) { m_eventsToNotify = value; }

double DescriptionBasedProcessEventRecognition::getParamBayesianRatio() const { return m_bayesianRatio; }
// Copied to the engine by init() and, having no key in the parameter file, not overridden by it.
void DescriptionBasedProcessEventRecognition::setParamBayesianRatio(double value) { m_bayesianRatio = value; }

double DescriptionBasedProcessEventRecognition::getParamConfidencePrimitiveState() const
{
    return m_confidencePrimitiveState;
}
// The four confidence setters do not check their range. init() hands each value to the engine as
// the threshold of its event kind; this one starts at 0.1, the other three at 0.7.
void DescriptionBasedProcessEventRecognition::setParamConfidencePrimitiveState(double value)
{
    m_confidencePrimitiveState = value;
}

double DescriptionBasedProcessEventRecognition::getParamConfidencePrimitiveEvent() const
{
    return m_confidencePrimitiveEvent;
}
void DescriptionBasedProcessEventRecognition::setParamConfidencePrimitiveEvent(double value)
{
    m_confidencePrimitiveEvent = value;
}

double DescriptionBasedProcessEventRecognition::getParamConfidenceCompositeState() const
{
    return m_confidenceCompositeState;
}
void DescriptionBasedProcessEventRecognition::setParamConfidenceCompositeState(double value)
{
    m_confidenceCompositeState = value;
}

double DescriptionBasedProcessEventRecognition::getParamConfidenceCompositeEvent() const
{
    return m_confidenceCompositeEvent;
}
void DescriptionBasedProcessEventRecognition::setParamConfidenceCompositeEvent(double value)
{
    m_confidenceCompositeEvent = value;
}
