/*
 * Reads scenario files into models grouped by kind, collects named constants, and links each model
 * to the composite models it triggers. read cuts the text of a block into entries by counting
 * parentheses and hands each one to readConstants or to a new CSScenario. The steps after reading
 * run over all the stored models, so they belong after the last file has been read.
 * createModelTree picks a triggering component for each composite and files the composite under
 * that component's model name, then calls removeCycles so that the links contain no loop.
 */
#include "CSAllScenarios.h"

#include "CParserTool.h"

#include <fstream>
#include <functional>
#include <iostream>

namespace {

bool isModelKind(std::string const& word)
{
    return word == "PrimitiveState" || word == "PrimitiveEvent" || word == "CompositeState" ||
           word == "CompositeEvent";
}

} // namespace

CSAllScenarios::CSAllScenarios() = default;

CSAllScenarios::~CSAllScenarios()
{
    // The tree and the lists by kind point to the same models, so both have to let go of them.
    m_modelTree.clear();
    m_scenariosByType.clear();
}

void CSAllScenarios::read(std::string path, std::map<std::string, double> thresholds,
                          std::map<std::string, int> alarmLevels)
{
    std::ifstream file(path.c_str());
    // A file that cannot be opened is skipped without a message and changes nothing.
    if (!file.is_open())
        return;

    // Dispatches one complete entry by the word before its first "(". The whole entry text is
    // passed on, keyword included, because readConstants looks for that outer parenthesis itself.
    auto processEntry = [&](std::string entry) {
        std::size_t const open = entry.find('(');
        if (open == std::string::npos)
            return;
        std::string word = entry.substr(0, open);
        // Allows blanks between the keyword and the parenthesis, as in "CONSTANT (".
        removeAllSpaces(word);
        if (word == "CONSTANT") {
            readConstants(entry);
        } else if (isModelKind(word)) {
            auto model = std::make_shared<CSScenario>();
            model->read(entry, word, thresholds, alarmLevels);
            m_scenariosByType[word].push_back(model);
        } else {
            std::cerr << "Error reading file: " << path << ". The word " << word << " is not recognised. Check it!"
                      << std::endl;
        }
    };

    // Outside waits for a block, Header gathers text up to the first comma, and Entries collects
    // models and constants until a line with "}".
    enum class State { Outside, Header, Entries };
    State state = State::Outside;
    std::string header;
    std::string entry;
    int opens = 0;
    int closes = 0;

    std::string line;
    while (std::getline(file, line)) {
        stripLineEnd(line);
        blanksForTabs(line);

        if (state == State::Outside) {
            if (line.find("Scenarios") == std::string::npos)
                continue;
            state = State::Header;
            header.clear();
        }
        // Not an else branch: the line that opens the block falls through to here, so "Scenarios
        // {Room," is handled in one pass.
        if (state == State::Header) {
            header += line;
            if (line.find(',') == std::string::npos)
                continue;
            std::size_t const brace = header.find('{');
            // For "Scenarios {Room," this leaves "Room,", which is then cut at the comma and at
            // the first blank. Each further block overwrites m_blockName.
            std::string name = brace == std::string::npos ? header : header.substr(brace + 1);
            removeBeginSpaces(name);
            name = name.substr(0, name.find(','));
            m_blockName = name.substr(0, name.find(' '));
            state = State::Entries;
            entry.clear();
            opens = closes = 0;
            // Whatever follows the comma on this line is not read as an entry; entries begin on
            // the next line.
            continue;
        }

        // Inside the block.
        if (line.find('}') != std::string::npos) {
            // An entry whose parentheses do not balance is still processed when the block ends.
            // The text of the closing line itself is not added to it.
            if (!entry.empty())
                processEntry(entry);
            entry.clear();
            opens = closes = 0;
            state = State::Outside;
            continue;
        }
        if (line.empty())
            continue;
        // Lines are joined without a separator, so only their own indentation keeps words of
        // neighbouring lines apart.
        entry += line;
        removeBeginSpaces(entry);
        opens += countOf(line, '(');
        closes += countOf(line, ')');
        // An entry is complete when the counts meet. In a model with lines holding 1, 3 and 2
        // opening and 0, 3 and 3 closing parentheses, the totals run 1/0, 4/3 and 6/6, so it ends
        // at the third line. Requiring at least one "(" keeps a line without parentheses from
        // ending an entry at 0/0.
        if (opens > 0 && opens == closes) {
            processEntry(entry);
            entry.clear();
            opens = closes = 0;
        }
    }

    // Entries completed before the end of the file are already stored; only the one still being
    // gathered is lost.
    if (state != State::Outside)
        std::cerr << "Error reading file: " << path
                  << ". The file ends inside a Scenarios block; the rest of the block is ignored." << std::endl;
}

void CSAllScenarios::readConstants(std::string text)
{
    blanksForTabs(text);
    std::size_t open = text.find('(');
    if (open == std::string::npos)
        return;
    // Drops the keyword and the outer parenthesis, so that each "(" found from here on starts a
    // pair.
    text.erase(0, open + 1);
    while ((open = text.find('(')) != std::string::npos) {
        text.erase(0, open + 1);
        removeBeginSpaces(text);
        std::size_t const close = text.find(')');
        std::string pair = text.substr(0, close);
        // For "CONSTANT((Near 500) (Far 2000))" the first round takes "Near 500" and leaves " (Far
        // 2000))", the second leaves ")" and the loop ends. A pair without ")" takes the rest of
        // the text and is the last.
        text = close == std::string::npos ? std::string() : text.substr(close + 1);
        std::size_t const blank = pair.find(' ');
        std::string const name = pair.substr(0, blank);
        // Blanks inside the value are removed, so "1 000" reads as 1000. A name without a value
        // gets 0.
        std::string const value = blank == std::string::npos ? std::string() : withoutCharacters(pair.substr(blank + 1), " ");
        // A name that occurs again, also in a file read later, replaces the earlier value.
        m_constants[name] = decimalValue(value);
    }
}

void CSAllScenarios::fillConstraintsConstants()
{
    // Passes the table as it stands now, so the constants have to be read before this call.
    for (auto& kind : m_scenariosByType)
        for (auto& model : kind.second)
            model->fillConstraintsConstants(m_constants);
}

void CSAllScenarios::classifyConstraints()
{
    for (auto& kind : m_scenariosByType)
        for (auto& model : kind.second)
            model->classifyConstraints();
}

void CSAllScenarios::rewriteAgentOperator()
{
    for (auto& kind : m_scenariosByType)
        for (auto& model : kind.second)
            model->rewriteAgentOperator();
}

void CSAllScenarios::createModelTree()
{
    // The lists are extended below (an empty list for a kind without models),
    // so the models to visit are gathered first.
    std::vector<CSSharedPtr<CSScenario>> composites;
    for (auto const& kind : m_scenariosByType)
        if (kind.first != "PrimitiveState")
            for (auto const& model : kind.second)
                composites.push_back(model);

    for (CSSharedPtr<CSScenario> const& model : composites) {
        std::string first;
        std::string second;

        CConstraint* temporal = nullptr;
        // The first temporal constraint alone decides the link; later ones are not looked at. This
        // relies on m_isTemporal being set already.
        for (CConstraint* constraint : model->m_constraints)
            if (constraint->m_isTemporal) {
                temporal = constraint;
                break;
            }

        if (temporal != nullptr) {
            std::vector<std::string> operands;
            // Only plain terms and accessors count as operands. For "c1 before c2" first becomes
            // c1 and second becomes c2, and second is the component whose recognition triggers the
            // model.
            for (CConstraint* operand : temporal->m_subConstraints)
                if (operand->m_operatorName == "NULL" || operand->m_operatorName == "->" ||
                    operand->m_operatorName == "->*")
                    operands.push_back(operand->m_term);
            if (operands.size() > 0)
                first = operands[0];
            if (operands.size() > 1)
                second = operands[1];
            std::string const& word = temporal->m_operatorName;
            // An unknown word only causes the warning; the operands are used all the same.
            if (word != "meet" && word != "overlap" && word != "before")
                std::cerr << "Warning: Create Model Tree, the temporal operator " << word << " is unknown"
                          << std::endl;
        } else if (!model->m_components.empty()) {
            // Without a temporal constraint the first component triggers the model, and with
            // exactly two components the other one is left to be searched for.
            second = model->m_components[0]->m_code;
            if (model->m_components.size() == 2)
                first = model->m_components[1]->m_code;
        }

        CComponent* trigger = nullptr;
        for (CComponent* component : model->m_components)
            if (component->m_code == second) {
                trigger = component;
                break;
            }

        // Stays -1 unless there are exactly two components and one of them carries the code in
        // first. With "c1 before c2" and the components in that order it is 0.
        model->m_firstComponentIndex = -1;
        if (model->m_components.size() == 2) {
            if (model->m_components[0]->m_code == first)
                model->m_firstComponentIndex = 0;
            else if (model->m_components[1]->m_code == first)
                model->m_firstComponentIndex = 1;
        }

        // The index above is set even when no component matches and the model gets no link.
        if (trigger == nullptr)
            continue;
        // The lookup may add an empty list for this kind, but references to other entries of a
        // std::map stay valid.
        std::vector<CSSharedPtr<CSScenario>>& candidates = m_scenariosByType[trigger->m_kind];
        for (CSSharedPtr<CSScenario> const& triggering : candidates)
            if (triggering->m_scenarioName == trigger->m_modelName) {
                m_modelTree[triggering->m_scenarioName].push_back(model);
                // One link per composite is enough, so the first model of that name is taken and a
                // repeated name cannot add a second one.
                break;
            }
    }

    removeCycles();
}

void CSAllScenarios::removeCycles()
{
    // Depth-first walk from every model name in ascending order; a link to a
    // model still on the walk's path closes a cycle.
    std::map<std::string, int> state; // 0 unvisited, 1 on the path, 2 done
    // A std::function, so that the lambda can call itself by name.
    std::function<void(std::string const&)> visit = [&](std::string const& name) {
        state[name] = 1;
        auto entry = m_modelTree.find(name);
        if (entry != m_modelTree.end()) {
            // The reference survives the recursion: no entries are added to the tree during the
            // walk, and this list is not changed by a deeper call because its name is on the path.
            std::vector<CSSharedPtr<CSScenario>>& triggered = entry->second;
            std::size_t i = 0;
            while (i < triggered.size()) {
                std::string const target = triggered[i]->m_scenarioName;
                int const targetState = state[target];
                if (targetState == 1) {
                    std::cerr << "Warning: Create Model Tree, the scenario model " << target << " triggered by "
                              << name << " closes a cycle of models; it will not be triggered by " << name
                              << std::endl;
                    // The next element moves into position i, so i must not advance. With A
                    // triggering B and B triggering A, the walk starts at A, meets A again below B
                    // and removes the link from B to A, keeping A to B.
                    triggered.erase(triggered.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                if (targetState == 0)
                    visit(target);
                ++i;
            }
        }
        state[name] = 2;
    };

    std::vector<std::string> names;
    for (auto const& entry : m_modelTree)
        names.push_back(entry.first);
    // Names reached from an earlier start are done already and are skipped, so each list is walked
    // once.
    for (std::string const& name : names)
        if (state[name] == 0)
            visit(name);
}

void CSAllScenarios::print()
{
    for (auto const& constant : m_constants)
        std::cout << "\t\t" << constant.first << " " << constant.second << std::endl;
    for (auto const& kind : m_scenariosByType) {
        std::cout << "\t" << kind.first << std::endl;
        for (auto const& model : kind.second) {
            model->print();
            std::cout << "------------------------------------" << std::endl;
        }
    }
    std::cout << "\tMODELS TREE" << std::endl;
    // Only models with an entry in the tree appear; one whose links were all removed as cycles
    // prints an empty list.
    for (auto const& entry : m_modelTree) {
        std::cout << entry.first << ": ";
        for (auto const& model : entry.second)
            std::cout << model->m_scenarioName << " ";
        std::cout << std::endl;
    }
}
