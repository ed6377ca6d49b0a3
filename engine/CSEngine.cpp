/*
 * Loads the engine's setup from description files and turns it into a checked set of scenario
 * models. read parses the main file, whose entries pull in scenario files and engine files; the
 * engine files supply constants, the wanted model names and the interesting object names. It then
 * selects models, drops those whose operators fail the check, warns about undefined or cyclic
 * components, fills in constants and builds the model tree. Thresholds, alarm levels and operators
 * must therefore be set before read, while chooseConstantObjects needs both the agents and the
 * names that read collected.
 */
#include "CSEngine.h"
#include "CSOperatorLoader.h"

#include "CParserTool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <istream>
#include <memory>

int CSEngine::m_historySize = 1;
std::map<int, CSSharedPtr<CSTimeStamp>> CSEngine::h_currentTime;

namespace {

bool holds(std::string const& text, char const* part)
{
    return text.find(part) != std::string::npos;
}

bool holds(std::string const& text, char c)
{
    return text.find(c) != std::string::npos;
}

// The directory part of a path, with its last "/"; empty without one.
std::string directoryOf(std::string const& path)
{
    // "conf/main.txt" gives "conf/". A bare "main.txt" gives an empty directory, so included names
    // are then opened relative to the working directory.
    std::size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The names of a list (A)(B) ...: each "(" starts a name that ends at the
// next ")"; text between the groups is ignored.
std::vector<std::string> parenthesisedNames(std::string const& text)
{
    // For "(Ab) x (C)" the first group spans 0 to 3 and gives "Ab"; the search resumes at 4, finds
    // the group from 7 to 9 and gives "C". A last group without ")" is dropped.
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (true) {
        std::size_t const open = text.find('(', pos);
        if (open == std::string::npos)
            break;
        std::size_t const close = text.find(')', open + 1);
        if (close == std::string::npos)
            break;
        names.push_back(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return names;
}

// Reads the header of a block (joined lines up to one holding ",").
// Returns true once the header is complete.
bool joinHeader(std::string& header, std::string const& line)
{
    header += line;
    return holds(line, ',');
}

// Walks the blocks of a description file. A block starts at a line holding
// keyword and no "#", goes on with its header (see joinHeader; a header
// holding "}" closes the block at once), then hands each of its lines to
// entryLine, with last true for the line holding the "}" that closes it. A
// file that ends inside a block is reported (path names it); the rest of the
// block is then ignored.
void forEachBlockLine(std::istream& file, std::string const& path, char const* keyword,
                      std::function<void(std::string const& line, bool last)> const& entryLine)
{
    // The state lives across lines because a header and its entries may each take several lines; a
    // file may hold several blocks, since closing one returns to Outside.
    enum class State { Outside, Header, Entries } state = State::Outside;
    std::string header;
    std::string line;
    while (std::getline(file, line)) {
        stripLineEnd(line);
        if (state == State::Outside) {
            if (holds(line, '#') || !holds(line, keyword))
                continue;
            state = State::Header;
            header.clear();
        }
        // There is no else before this test: the line that opens the block is also the first line
        // of its header, so a single line holding the keyword and a "," completes it. Whatever
        // follows the "," on that line belongs to the header and never reaches entryLine.
        if (state == State::Header) {
            if (joinHeader(header, line))
                state = holds(header, '}') ? State::Outside : State::Entries;
            continue;
        }

        bool const last = holds(line, '}');
        // Inside a block, lines with "#" are passed on too, so each callback decides for itself
        // what to do with them.
        entryLine(line, last);
        if (last)
            state = State::Outside;
    }
    if (state != State::Outside)
        std::cerr << "Error reading file: " << path << ". The file ends before the end of the " << keyword
                  << " block; the rest of the block is ignored." << std::endl;
}

} // namespace

CSEngine::CSEngine()
    : m_allScenarios(nullptr), m_nextAgentIndex(0), m_nextInstanceId(0), m_constProlongation(5.0),
      m_constTimeSearch(60.0), m_bayesianRatio(1.0), m_debug(false), m_candidatesChecked(0), m_indexValid(false),
      m_nextPosition(0), m_firstOldPosition(0)
{
}

CSEngine::~CSEngine()
{
    // The engine owns the model set through a raw pointer, so it must be released by hand;
    // deleting null does nothing.
    delete m_allScenarios;
    m_allScenarios = nullptr;
    m_recognisedScenarios.clear();
    m_componentAgents.clear();
    m_componentBindings.clear();
    m_agents.clear();
    m_currentTime.reset();
}

void CSEngine::setAllScenarios(CSAllScenarios* scenarios)
{
    // Takes ownership of scenarios. The test keeps a call with the set already held from deleting
    // it and then storing a dangling pointer.
    if (scenarios != m_allScenarios)
        delete m_allScenarios;
    m_allScenarios = scenarios;
}

void CSEngine::readAllObjects(std::string path)
{
    if (readable(path))
        CSAgent::readAllObjects(path);
}

bool CSEngine::readable(std::string const& path)
{
    // errno is cleared first so that a value left by an earlier call is not reported as the
    // reason; if opening fails without setting it, the fixed text is used. Each failure is kept in
    // m_unreadFiles for the caller, and nothing is printed here.
    errno = 0;
    std::ifstream file(path.c_str());
    if (file.is_open())
        return true;
    m_unreadFiles.push_back(path + ": " + (errno != 0 ? std::strerror(errno) : "it cannot be opened"));
    return false;
}

void CSEngine::setAllObjectTypes(std::map<std::string, std::vector<std::string>> types)
{
    m_objectTypes = std::move(types);
}

void CSEngine::setConstTimeSearch(double seconds)
{
    // The value is held twice, here and in a static of CSScenarioInstance, so it must be changed
    // through this setter to keep both equal. The static is shared by every engine in the process.
    m_constTimeSearch = seconds;
    CSScenarioInstance::m_const_TimeSearch = seconds;
}

void CSEngine::setHistorySize(int size)
{
    // Both statics must change together, as the engine and the agents each hold their own copy of
    // the size.
    m_historySize = size;
    CSAgent::m_historySize = size;
}

void CSEngine::setThresholdByEventType(std::string kind, double threshold)
{
    m_thresholdByEventType[kind] = threshold;
}

void CSEngine::setLevelAlarm(std::string levelName, int level)
{
    m_levelAlarm[levelName] = level;
}

// ---------------------------------------------------------------------------
// Description files

void CSEngine::read(std::string path)
{
    if (m_debug)
        std::cout << "Initialisation: Read the scenario models";
    // Starts from a fresh set, so models and constants loaded earlier are discarded. The lists of
    // used models and interesting objects are not cleared and keep growing over repeated calls.
    setAllScenarios(new CSAllScenarios());

    std::string const directory = directoryOf(path);
    std::ifstream file(path.c_str());
    // If the file can't be read, the failure is recorded and the steps below still run, on an
    // empty model set.
    if (readable(path))
        forEachBlockLine(file, path, "List", [&](std::string const& line, bool) {
            if (holds(line, '#'))
                return;
            std::string const entry = withoutCharacters(line, " \t");
            std::size_t const open = entry.find('(');
            if (open == std::string::npos)
                return;
            std::string const keyword = entry.substr(0, open);
            // For "includeEngine(e.txt)" open is 13 and close is 19, so the name is the 5
            // characters "e.txt". Without a ")" the name runs to the end of the entry.
            std::size_t const close = entry.find(')', open + 1);
            std::string const name =
                entry.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
            if (keyword == "includeScenario") {
                if (readable(directory + name))
                    m_allScenarios->read(directory + name, m_thresholdByEventType, m_levelAlarm);
            } else if (keyword == "includeEngine")
                readEngine(directory + name);
        });

    if (m_debug)
        std::cout << "\nInitialisation: Choose the scenario models";
    chooseScenarioModels();
    if (m_debug)
        std::cout << "\nInitialisation: Check the constraints of the scenario models";
    // Runs before the component check, so that a component naming a model dropped here is reported
    // as undefined.
    checkScenarioModelsConstraints();
    if (m_debug)
        std::cout << "\nInitialisation: Check the components of the scenario models";
    checkScenarioModels();
    if (m_debug)
        std::cout << "\nInitialisation: Give the value of the constants in the constraints";
    // Waits until every include has been read, because the constants may come from an engine file
    // listed after the scenarios that use them.
    m_allScenarios->fillConstraintsConstants();
    m_allScenarios->classifyConstraints();
    if (m_debug)
        std::cout << "\nInitialisation: Create the tree model of the scenarios";
    m_allScenarios->createModelTree();
    if (m_debug)
        std::cout << std::endl;
}

void CSEngine::readEngine(std::string path)
{
    std::ifstream file(path.c_str());
    if (!file.is_open()) {
        // Called only to record why the file could not be opened.
        readable(path);
        return;
    }
    std::string const directory = directoryOf(path);

    auto processEntry = [&](std::string const& entry) {
        std::size_t const open = entry.find('(');
        if (open == std::string::npos)
            return;
        std::string const keyword = entry.substr(0, open);
        // The last ")" is taken because a value may itself hold groups: "UsedModels((A)(B))" has
        // open at 10 and close at 17, which leaves "(A)(B)" for parenthesisedNames. A first ")"
        // would cut it to "(A".
        std::size_t const close = entry.rfind(')');
        std::string const value = close == std::string::npos || close < open
                                      ? entry.substr(open + 1)
                                      : entry.substr(open + 1, close - open - 1);
        if (keyword == "EnvVars") {
            readEnvVars(directory + value);
        } else if (keyword == "UsedModels") {
            for (std::string const& name : parenthesisedNames(value))
                m_usedModels.push_back(name);
        } else if (keyword == "InterestedObjects") {
            for (std::string const& name : parenthesisedNames(value))
                m_interestedObjects.push_back(name);
        }
    };

    // An entry runs over lines until its parentheses balance or the block
    // closes.
    std::string entry;
    int opens = 0;
    int closes = 0;
    forEachBlockLine(file, path, "Engine", [&](std::string const& text, bool last) {
        std::string line = withoutCharacters(text, "\t");
        removeBeginSpaces(line);
        if (!holds(line, '#'))
            entry += line;
        if (!line.empty()) {
            opens += countOf(line, '(');
            closes += countOf(line, ')');
        }
        // With "UsedModels(", "(A)" and ")" on three lines the counts go 1/0, 2/1, 2/2, and the
        // joined entry is processed at the third. Requiring opens > 0 keeps a line without
        // parentheses from ending an entry at 0/0; the closing line flushes whatever is pending.
        if ((opens > 0 && opens == closes) || last) {
            processEntry(entry);
            entry.clear();
            opens = closes = 0;
        }
    });
}

void CSEngine::readEnvVars(std::string path)
{
    std::ifstream file(path.c_str());
    if (!file.is_open()) {
        readable(path);
        return;
    }
    // Lets constants be loaded before any model set exists; a later read replaces that set and its
    // constants.
    if (m_allScenarios == nullptr)
        m_allScenarios = new CSAllScenarios();

    forEachBlockLine(file, path, "EnvVars", [&](std::string const& line, bool) {
        if (holds(line, '#'))
            return;
        // A tab separates the name from the value as a blank does; blanks
        // before the name are skipped.
        std::string entry = line;
        blanksForTabs(entry);
        std::size_t const open = entry.find('(');
        if (open == std::string::npos)
            return;
        std::string rest = entry.substr(open + 1);
        removeBeginSpaces(rest);
        // For "(SPEED 1.5)" rest is "SPEED 1.5)", nameEnd is 5 and close is 9, so the value is the
        // 3 characters from 6, "1.5". A name followed directly by ")" leaves the value text empty.
        std::size_t const nameEnd = rest.find_first_of(" )");
        std::string const name = rest.substr(0, nameEnd);
        std::string value;
        if (nameEnd != std::string::npos && rest[nameEnd] == ' ') {
            std::size_t const close = rest.find(')', nameEnd);
            value = withoutCharacters(
                rest.substr(nameEnd + 1, close == std::string::npos ? std::string::npos : close - nameEnd - 1), " ");
        }
        // A name given again overwrites the earlier value.
        m_allScenarios->m_constants[name] = decimalValue(value);
    });
}

// ---------------------------------------------------------------------------
// Operators

void CSEngine::setAllOperators()
{
    CSOperatorLoader::loadOperators(m_operatorPluginPath, m_operators, m_debug);
}

void CSEngine::readOperatorAgent(std::string path)
{
    // The result is not needed: the call records an unreadable path, and the loader is run either
    // way.
    readable(path);
    CSOperatorLoader::readOperatorAgent(path, m_operators);
}

// ---------------------------------------------------------------------------
// Model selection and checking

void CSEngine::rebuildKindLists()
{
    if (m_allScenarios == nullptr)
        return;
    auto& kinds = m_allScenarios->m_scenariosByType;
    // Drops the models whose m_used is false and then the kinds left without models, so a kind
    // found in this table has at least one used model. erase returns the next entry, hence no
    // increment in that branch.
    for (auto kind = kinds.begin(); kind != kinds.end();) {
        std::vector<CSSharedPtr<CSScenario>> kept;
        for (CSSharedPtr<CSScenario> const& model : kind->second)
            if (model->m_used)
                kept.push_back(model);
        if (kept.empty()) {
            kind = kinds.erase(kind);
        } else {
            kind->second.swap(kept);
            ++kind;
        }
    }
}

void CSEngine::chooseScenarioModels()
{
    if (m_allScenarios == nullptr)
        return;
    // One name, one model: the kinds of every model of each name.
    std::map<std::string, std::vector<std::string>> kindsByName;
    // A kind is listed once per model, so two models of one name within the same kind are also
    // caught, with that kind shown twice.
    for (auto const& kind : m_allScenarios->m_scenariosByType)
        for (auto const& model : kind.second)
            kindsByName[model->m_scenarioName].push_back(kind.first);
    for (auto const& entry : kindsByName) {
        if (entry.second.size() < 2)
            continue;
        std::string kinds;
        for (std::string const& kind : entry.second)
            kinds += (kinds.empty() ? "" : ", ") + kind;
        std::cerr << "Warning: the scenario model name " << entry.first << " is given to " << entry.second.size()
                  << " models (" << kinds << "): only one of them is used" << std::endl;
    }
    // Only the first model with a wanted name is marked, in the table's own order; the search then
    // stops. A name without a model gives a warning and nothing more.
    for (std::string const& name : m_usedModels) {
        bool found = false;
        for (auto& kind : m_allScenarios->m_scenariosByType) {
            for (auto& model : kind.second)
                if (model->m_scenarioName == name) {
                    model->m_used = true;
                    found = true;
                    break;
                }
            if (found)
                break;
        }
        if (!found)
            std::cerr << "Warning: the scenario model: " << name << " does not exist!" << std::endl;
    }
    rebuildKindLists();
}

void CSEngine::checkScenarioModelsConstraints()
{
    if (m_allScenarios == nullptr)
        return;
    for (auto& kind : m_allScenarios->m_scenariosByType)
        for (auto& model : kind.second)
            for (CConstraint* constraint : model->m_constraints)
                if (!constraint->checkOperator(m_operators)) {
                    std::cerr << "\t in scenario model " << model->m_scenarioName << ". It will not be used!"
                              << std::endl;
                    // One failing constraint rules the whole model out, so its remaining
                    // constraints are not checked.
                    model->m_used = false;
                    break;
                }
    // Must wait until the loops end, because it erases from the very containers they walk.
    rebuildKindLists();
}

void CSEngine::checkScenarioModels()
{
    if (m_allScenarios == nullptr)
        return;
    auto const& kinds = m_allScenarios->m_scenariosByType;
    for (auto const& kind : kinds)
        for (auto const& model : kind.second)
            for (CComponent const* component : model->m_components) {
                bool defined = false;
                // Kind and name must both match: a model of the right name under another kind
                // still counts as undefined. The model using it is warned about but kept.
                auto list = kinds.find(component->m_kind);
                if (list != kinds.end())
                    for (auto const& other : list->second)
                        if (other->m_scenarioName == component->m_modelName) {
                            defined = true;
                            break;
                        }
                if (!defined)
                    std::cerr << "Warning: the component " << component->m_modelName
                              << " is not defined but it is used in the scenario " << model->m_scenarioName
                              << std::endl;
            }

    // Models that refer to each other in a cycle: a depth-first walk over
    // the components, each cycle named once, from the model met first.
    std::map<std::string, std::vector<std::string>> parts;
    for (auto const& kind : kinds)
        for (auto const& model : kind.second)
            for (CComponent const* component : model->m_components)
                parts[model->m_scenarioName].push_back(component->m_modelName);
    // A name without a mark has not been visited, Open means it is on the current path, and Done
    // means its components have been walked and need no second visit.
    enum class Mark { Open, Done };
    std::map<std::string, Mark> marks;
    std::vector<std::string> path;
    std::function<void(std::string const&)> visit = [&](std::string const& name) {
        marks[name] = Mark::Open;
        path.push_back(name);
        // parts[name] adds an empty list for a model without components. Inserting into a std::map
        // leaves references valid, so the recursive visits do not disturb this loop.
        for (std::string const& part : parts[name]) {
            auto const mark = marks.find(part);
            if (mark == marks.end()) {
                visit(part);
            } else if (mark->second == Mark::Open) {
                std::string cycle;
                // Prints only the path from the repeated model on: with A using B, B using C and C
                // using B, the path is A, B, C and the text becomes "B -> C -> B".
                for (auto it = std::find(path.begin(), path.end(), part); it != path.end(); ++it)
                    cycle += *it + " -> ";
                std::cerr << "Warning: the scenario models " << cycle << part
                          << " refer to each other in a cycle: none of them can be recognised" << std::endl;
            }
        }
        path.pop_back();
        marks[name] = Mark::Done;
    };
    // One walk reaches only what its first model refers to, so each model still unmarked starts
    // another.
    for (auto const& kind : kinds)
        for (auto const& model : kind.second)
            if (marks.find(model->m_scenarioName) == marks.end())
                visit(model->m_scenarioName);
}

namespace {

// The text of an agent's "Name" attribute, empty when it has none; the
// agent's attribute table is left untouched.
std::string nameOf(CSAgent const& agent)
{
    auto name = agent.m_attributes.find("Name");
    if (name == agent.m_attributes.end() || !name->second || name->second->m_type != "STRING")
        return std::string();
    // The keyword test above is what makes this static cast valid.
    return static_cast<CSString const*>(name->second.get())->m_value;
}

} // namespace

void CSEngine::chooseConstantObjects()
{
    for (std::string const& name : m_interestedObjects) {
        bool found = false;
        for (auto& entry : m_agents) {
            CSAgent& agent = *entry.second;
            // Only the first constant agent with the name is marked, in the order of m_agents.
            if (agent.m_constant && nameOf(agent) == name) {
                agent.m_chosen = true;
                found = true;
                break;
            }
        }
        if (!found)
            std::cerr << "Warning: the constant object: " << name << " does not exist!" << std::endl;
    }
    for (auto entry = m_agents.begin(); entry != m_agents.end();) {
        if (entry->second->m_chosen) {
            ++entry;
            continue;
        }
        std::cerr << "Warning: the constant object: " << nameOf(*entry->second) << " does not used!" << std::endl;
        // The warning reads the agent's name, so it has to come before the erase; erase then
        // supplies the next entry to continue from.
        entry = m_agents.erase(entry);
    }
}
