/*
 * Turns the text of one scenario into its name, threshold, roles, components, constraints, alarm
 * and miscellaneous settings. The reader cuts the text from the front: first the header, then one
 * section after another, each passed to the method for its keyword, which cuts its own entries the
 * same way. Components and constraints are held in an owning list and in a parallel list of plain
 * pointers that the later passes walk. Those passes work on what has been read, so read() comes
 * first; the rewriting pass also needs the role-to-class table that the object and component
 * sections fill together.
 */
#include "CSScenario.h"

#include "CParserTool.h"

#include <iostream>

// Shared by all scenarios and advanced by each read(), so ids follow the reading order from 0, and
// reading into the same object again gives it a new id.
int CSScenario::m_number = 0;

CSScenario::CSScenario()
    : m_id(0), m_alarmLevel(0), m_threshold(0.0), m_firstComponentIndex(-1), m_used(false)
{
}

CSScenario::~CSScenario() = default;

void CSScenario::read(std::string text, std::string kind, std::map<std::string, double> const& thresholds,
                      std::map<std::string, int> const& alarmLevels)
{
    m_id = m_number++;
    // The readers below split at ' ' alone, so tabs have to be dealt with before any cutting
    // starts.
    blanksForTabs(text);

    std::string working = text;
    // Drops the leading word and its "("; the kind is taken from the parameter, not from the text.
    std::size_t const open = working.find('(');
    if (open != std::string::npos)
        working.erase(0, open + 1);
    removeBeginSpaces(working);

    std::string header = working;
    // The header ends at the first comma: "State(Near[0.5], Components(...))" leaves "Near[0.5]"
    // as header, hence the name "Near" and the threshold 0.5.
    std::size_t const comma = working.find(',');
    if (comma != std::string::npos) {
        header = working.substr(0, comma);
        working.erase(0, comma + 1);
    }

    // A threshold in brackets takes precedence over the one configured for the kind. Without a "]"
    // the rest of the header is taken as the number.
    std::size_t const bracket = header.find('[');
    if (bracket != std::string::npos) {
        m_scenarioName = header.substr(0, bracket);
        std::string number = header.substr(bracket + 1);
        std::size_t const close = number.find(']');
        if (close != std::string::npos)
            number.erase(close);
        m_threshold = decimalValue(number);
    } else {
        m_scenarioName = header;
        // A kind with no configured threshold gets 0.0.
        auto threshold = thresholds.find(kind);
        m_threshold = threshold == thresholds.end() ? 0.0 : threshold->second;
    }
    m_kind = kind;

    std::size_t section;
    while ((section = working.find('(')) != std::string::npos) {
        // Everything between the previous section and this "(" is the keyword, so sections may be
        // separated by spaces but not by commas.
        std::string keyword = working.substr(0, section);
        removeAllSpaces(keyword);
        working.erase(0, section + 1);
        // The body is taken before the keyword is looked at, so an unknown section is reported and
        // passed over as a whole.
        std::string body = getBetweenParentheses(working);
        if (keyword == "PhysicalObjects")
            readPhysicalObjects(body);
        else if (keyword == "Constraints")
            readConstraints(body);
        else if (keyword == "Components")
            readComponents(body);
        else if (keyword == "Alarm")
            readAlarm(body, alarmLevels);
        else if (keyword == "Miscellaneous")
            readMiscellaneous(body);
        else
            std::cerr << "Error, [CSScenario] " << keyword << " is an unknown keyword to describe a scenario ["
                      << m_scenarioName << "]!" << std::endl;
    }
}

void CSScenario::readPhysicalObjects(std::string body)
{
    std::size_t open;
    while ((open = body.find('(')) != std::string::npos) {
        body.erase(0, open + 1);
        std::size_t const colon = body.find(':');
        // "(p:Person)(z:Zone)" gives the roles {0: p, 1: z} and the classes {p: Person, z: Zone}.
        // Without a colon, substr takes the whole rest, which is cut at the ")" below, and the
        // class stays empty.
        std::string role = body.substr(0, colon);
        std::string cls;
        std::size_t close = body.find(')', colon == std::string::npos ? 0 : colon + 1);
        if (colon != std::string::npos)
            cls = body.substr(colon + 1, close == std::string::npos ? std::string::npos : close - colon - 1);
        else if (close != std::string::npos)
            role = body.substr(0, close);
        removeAllSpaces(role);
        removeAllSpaces(cls);
        // An entry that is never closed empties the body, which ends the loop.
        body = close == std::string::npos ? std::string() : body.substr(close + 1);

        // The size is taken before the new entry is inserted, so the keys run 0, 1, 2 in the order
        // written.
        m_roles[static_cast<int>(m_roles.size())] = role;
        m_classRoles[cls].push_back(role);
        // A role written twice keeps its last class here, while the two tables above hold both
        // entries.
        m_roleClass[role] = cls;
    }
}

void CSScenario::readComponents(std::string body)
{
    std::size_t open;
    while ((open = body.find('(')) != std::string::npos) {
        body.erase(0, open + 1);
        auto component = std::make_shared<CComponent>();

        // The optional bracket [a, b] of this entry (a bracket of a later
        // entry is left to that entry).
        std::string probe = body;
        // Works on a copy, because body is still needed in full for the bracket and for the real
        // read further down.
        std::string const probedEntry = getBetweenParentheses(probe);
        std::size_t const bracket = probedEntry.find('[');
        if (bracket != std::string::npos) {
            // The entry stands at the front of body, so the first "[" in body is the one just
            // found in the entry.
            std::size_t const start = body.find('[');
            std::size_t const end = body.find(']', start);
            std::string inside =
                body.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
            std::size_t const comma = inside.find(',');
            std::string first = inside.substr(0, comma);
            removeAllSpaces(first);
            component->m_firstBracketValue = decimalValue(first);
            // With a single value, as in "[0.5]", the second bracket value keeps the default of
            // CComponent.
            if (comma != std::string::npos) {
                std::string second = inside.substr(comma + 1);
                removeAllSpaces(second);
                component->m_secondBracketValue = decimalValue(second);
            }
            // The bracket must go before the arguments are split, or its comma and values would be
            // read as arguments. Without a "]" everything after the "[" goes too, including later
            // entries.
            body.replace(start, end == std::string::npos ? std::string::npos : end - start + 1, ")");
        }

        std::string const entry = getBetweenParentheses(body);
        std::size_t const colon = entry.find(':');
        std::string code = entry.substr(0, colon);
        removeAllSpaces(code);
        component->m_code = code;

        // "c1: State Near(p, z)" gives the code "c1", the kind "State", the model "Near" and the
        // arguments "p" and "z". The kind ends at the first blank, so the model name has to be
        // separated from it by one.
        std::string rest = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
        removeBeginSpaces(rest);
        std::size_t const blank = rest.find(' ');
        component->m_kind = rest.substr(0, blank);
        rest = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
        std::size_t const paren = rest.find('(');
        std::string model = rest.substr(0, paren);
        removeAllSpaces(model);
        component->m_modelName = model;

        std::string arguments = paren == std::string::npos ? std::string() : rest.substr(paren + 1);
        removeBeginSpaces(arguments);
        while (!arguments.empty()) {
            std::size_t const cut = arguments.find_first_of(",)");
            std::string argument = arguments.substr(0, cut);
            removeAllSpaces(argument);
            component->m_arguments.push_back(argument);
            if (cut == std::string::npos)
                break; // an argument list that is never closed ends here
            arguments.erase(0, cut + 1);
            // Also removes blanks after the closing ")", which would otherwise add an empty
            // argument.
            removeBeginSpaces(arguments);
        }

        // Component codes share the table with the physical objects, so constraints can refer to
        // either; a code equal to an earlier role replaces that role's class.
        m_roleClass[component->m_code] = "Component";
        // The owning list keeps the object alive for the plain pointer stored next, so an entry
        // must not leave one list without the other.
        m_ownedComponents.push_back(component);
        m_components.push_back(component.get());
    }
}

void CSScenario::readAlarm(std::string body, std::map<std::string, int> const& alarmLevels)
{
    std::size_t open;
    while ((open = body.find('(')) != std::string::npos) {
        body.erase(0, open + 1);
        std::string const entry = getBetweenParentheses(body);
        std::size_t const colon = entry.find(':');
        std::string key = entry.substr(0, colon);
        removeAllSpaces(key);
        std::string value = colon == std::string::npos ? std::string() : entry.substr(colon + 1);
        // Just the leading blanks go, since an alarm text may contain blanks. A level name is
        // looked up exactly as it stands, trailing blanks included.
        removeBeginSpaces(value);
        if (key == "Level") {
            m_alarmLevelName = value;
            auto level = alarmLevels.find(value);
            // An unknown level name gives level 0, but the name is kept as written.
            m_alarmLevel = level == alarmLevels.end() ? 0 : level->second;
        } else if (key == "Text") {
            m_alarmText = value;
        }
    }
}

void CSScenario::readMiscellaneous(std::string body)
{
    std::size_t open;
    while ((open = body.find('(')) != std::string::npos) {
        body.erase(0, open + 1);
        removeBeginSpaces(body);
        std::string const clause = getBetweenParentheses(body);
        std::size_t const comma = clause.find(',');
        std::string name = clause.substr(0, comma);
        removeAllSpaces(name);
        std::string rest = comma == std::string::npos ? std::string() : clause.substr(comma + 1);

        std::map<std::string, std::string> pairs;
        std::size_t pairOpen;
        while ((pairOpen = rest.find('(')) != std::string::npos) {
            rest.erase(0, pairOpen + 1);
            // Pairs do not nest: the first ")" ends the pair. "(Show, (color red)(size 3))" is
            // stored as Show -> {color: red, size: 3}.
            std::size_t const close = rest.find(')');
            std::string pair = rest.substr(0, close);
            rest = close == std::string::npos ? std::string() : rest.substr(close + 1);
            removeBeginSpaces(pair);
            std::size_t const blank = pair.find(' ');
            std::string key = pair.substr(0, blank);
            std::string value = blank == std::string::npos ? std::string() : pair.substr(blank + 1);
            removeAllSpaces(key);
            removeAllSpaces(value);
            pairs[key] = value;
        }
        // A second clause with the same name replaces the pairs of the first instead of adding to
        // them.
        m_miscellaneous[name] = pairs;
    }
}

void CSScenario::readConstraints(std::string body)
{
    std::size_t open;
    while ((open = body.find('(')) != std::string::npos) {
        body.erase(0, open + 1);
        // Splits off one constraint at a time; its inner syntax is left to CConstraint::read().
        std::string const text = getBetweenParentheses(body);
        auto constraint = std::make_shared<CConstraint>();
        constraint->read(text);
        m_ownedConstraints.push_back(constraint);
        m_constraints.push_back(constraint.get());
    }
}

void CSScenario::fillConstraintsConstants(std::map<std::string, double> const& constants)
{
    for (CConstraint* constraint : m_constraints)
        constraint->fillConstraintsConstants(constants);
}

void CSScenario::classifyConstraints()
{
    for (CComponent* component : m_components)
        std::cout << "Code:" << component->m_code << std::endl;
    for (CConstraint* constraint : m_constraints)
        constraint->classifyConstraints();
}

void CSScenario::rewriteAgentOperator()
{
    // Needs the complete role table, so it has to wait until read() has gone through all sections,
    // whatever their order in the text.
    for (CConstraint* constraint : m_constraints)
        constraint->rewriteAgentOperator(m_roleClass);
}

void CSScenario::print()
{
    std::cout << "ID " << m_id << "\n";
    std::cout << m_kind << " " << m_scenarioName << "\n";
    std::cout << "Physical Objects: ";
    for (auto const& role : m_roles)
        std::cout << "(" << role.first << "," << role.second << ") ";
    std::cout << "\n";
    for (auto const& cls : m_classRoles) {
        std::cout << "\t" << cls.first << "\n";
        for (std::string const& role : cls.second)
            std::cout << "\t\t" << role << "\n";
    }
    std::cout << "Components:" << "\n";
    for (CComponent* component : m_components)
        component->print();
    std::cout << "Constraints:" << "\n";
    for (CConstraint* constraint : m_constraints)
        constraint->print();
    // The lines above end in "\n" without flushing, so the output is pushed out once here.
    std::cout.flush();
}
