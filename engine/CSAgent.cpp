/*
 * Keeps the attribute values of scene objects with a bounded history, and the class tables that
 * the object description fills for all agents together. The tables are static, so readAllObjects
 * has to run before agents are constructed by class name, because that constructor looks up there
 * whether the class is constant. Each attribute maps to its current value, and that value carries
 * the older ones in h_value. set moves this history from the replaced value to the new one, so
 * only the current value holds it.
 */
#include "CSAgent.h"

#include "CAllClasses.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <utility>

// Bounds both the seen frames and the history of each attribute; with 1, an attribute keeps its
// current value and one earlier one.
int CSAgent::m_historySize = 1;
std::map<std::string, bool> CSAgent::m_constantObjects;
std::map<std::string, std::map<std::string, std::string>> CSAgent::m_allAttributes;
std::map<std::string, std::vector<std::string>> CSAgent::m_allObjectTypes;

CSAgent::CSAgent()
    : Type("Agent"), m_id(0), m_index(0), m_lastFrame(0), m_constant(false), m_chosen(false),
      m_confidence(1.0)
{
}

CSAgent::CSAgent(int id, bool constant)
    : m_idValue(new CSInt(id)), Type("Agent"), m_id(id), m_index(0), m_lastFrame(0),
      m_constant(constant), m_chosen(false), m_confidence(1.0)
{
}

// The table lookup enters false for a class name it does not hold, so an undeclared class counts
// as mobile.
CSAgent::CSAgent(std::string className, int id)
    : m_idValue(new CSInt(id)), Type(className), m_id(id), m_index(0), m_lastFrame(0),
      m_constant(m_constantObjects[className]), m_chosen(false), m_confidence(1.0)
{
}

CSAgent::~CSAgent()
{
    m_idValue.reset();
    m_instances.clear();
    m_frames.clear();
    m_attributes.clear();
}

void CSAgent::setFrameID(int frame)
{
    m_lastFrame = frame;
    m_frames[frame] = 1;
    // The map is ordered by frame, so the entry dropped is the lowest frame number, not
    // necessarily the one added first.
    if (static_cast<int>(m_frames.size()) > m_historySize)
        m_frames.erase(m_frames.begin());
}

CSSharedPtr<CSBasicType> CSAgent::get(std::string attribute)
{
    return m_attributes[attribute];
}

CSSharedPtr<CSBasicType> CSAgent::get(std::string attribute, int frame)
{
    // The lookup creates an empty entry for an unknown attribute; set treats such an entry as if
    // it were absent.
    CSSharedPtr<CSBasicType> const& current = m_attributes[attribute];
    if (!current)
        return CSSharedPtr<CSBasicType>();
    return current->h_value[frame];
}

void CSAgent::set(std::string attribute, CSSharedPtr<CSBasicType> value, int frame)
{
    // An empty value is ignored and leaves the current value and its history as they are.
    if (!value)
        return;
    auto entry = m_attributes.find(attribute);
    if (entry == m_attributes.end() || !entry->second) {
        // First value of the attribute (or an entry left empty by get).
        m_attributes[attribute] = value;
        value->m_frame = frame;
        value->m_isSet = true;
        return;
    }
    // Holds the old value alive while the entry is overwritten, as it is still needed for the
    // history below.
    CSSharedPtr<CSBasicType> const previous = entry->second;
    if (previous == value) {
        // The same object stored again: it must not enter its own history.
        value->m_frame = frame;
        return;
    }
    entry->second = value;
    value->m_frame = frame;
    // The history is handed over, not copied, which keeps past values from carrying histories of
    // their own. With a size of 1, storing v1 at frame 3, v2 at 5 and v3 at 9 leaves v3 with {5:
    // v2}; v1 is dropped.
    value->h_value = std::move(previous->h_value);
    previous->h_value.clear();
    // A value stored again after it was replaced leaves the history: it must
    // not become an entry of its own history.
    for (auto historic = value->h_value.begin(); historic != value->h_value.end();)
        historic = historic->second == value ? value->h_value.erase(historic) : std::next(historic);
    // Filed under the frame at which the old value was stored, not the frame of the replacement.
    value->h_value[previous->m_frame] = previous;
    if (static_cast<int>(value->h_value.size()) > m_historySize)
        value->h_value.erase(value->h_value.begin());
}

void CSAgent::setType(CSSharedPtr<CSString> type, int frame)
{
    set("Type", type, frame);
    if (type)
        m_className = type->m_value;
}

std::vector<CSSharedPtr<CSBasicType>> CSAgent::getAll(std::string)
{
    return std::vector<CSSharedPtr<CSBasicType>>();
}

bool CSAgent::readAllObjects(std::string fileName)
{
    bool ok;
    std::list<CClass> classes;
    {
        CAllClasses reader;
        ok = reader.read(fileName);
        classes = reader.m_classes;
    }

    // Parent of each declared class (the first declaration of a name counts).
    std::map<std::string, std::string> parents;
    // emplace leaves an existing entry alone, which is what makes the first declaration win.
    for (CClass const& c : classes)
        parents.emplace(c.m_className, c.m_parentName);

    // A class is listed once under each type, also when descriptions are
    // read again.
    auto enter = [](std::vector<std::string>& classes, std::string const& name) {
        if (std::find(classes.begin(), classes.end(), name) == classes.end())
            classes.push_back(name);
    };
    for (CClass const& c : classes) {
        m_constantObjects[c.m_className] = c.m_constantObject;
        // Names and types run in parallel: the type list must be at least as long as the name
        // list, since only the names are checked for the end.
        auto type = c.m_attributeTypes.begin();
        for (auto name = c.m_attributeNames.begin(); name != c.m_attributeNames.end(); ++name, ++type)
            m_allAttributes[c.m_className][*name] = *type;
        enter(m_allObjectTypes[c.m_className], c.m_className);

        // Enter the class under each of its ancestors below "Agent".
        std::set<std::string> seen{c.m_className};
        std::string parent = c.m_parentName;
        while (parent != "Agent") {
            // With A under B and B under A, the walk from A enters A under B, comes back to A,
            // finds it in seen and stops. The result becomes false, but the entries made so far
            // stay.
            if (!seen.insert(parent).second) {
                std::cerr << "Error in the object description: the class hierarchy of " << c.m_className
                          << " has a cycle through " << parent << std::endl;
                ok = false;
                break;
            }
            enter(m_allObjectTypes[parent], c.m_className);
            auto declared = parents.find(parent);
            if (declared == parents.end()) {
                std::cerr << "Warning in the object description: the class " << parent << ", parent of "
                          << c.m_className << ", is not declared" << std::endl;
                // Without a declaration the next ancestor is unknown, so the walk ends here; this
                // alone does not make the result false.
                break;
            }
            parent = declared->second;
        }
    }
    // Component agents are not constant, whatever the description says, so this comes after the
    // loop.
    m_constantObjects["Component"] = false;
    return ok;
}

void CSAgent::printAllObjects()
{
    for (auto const& entry : m_allAttributes) {
        std::string const& className = entry.first;
        std::cout << className << std::endl;
        std::cout << (m_constantObjects[className] ? "\tConstant Object" : "\tMobile Object") << std::endl;
        std::cout << "\tAttributes" << std::endl;
        for (auto const& attribute : entry.second)
            std::cout << "\t\t" << attribute.second << " " << attribute.first << std::endl;
        std::cout << "\tChildren" << std::endl;
        for (std::string const& child : m_allObjectTypes[className])
            std::cout << "\t\t" << child << std::endl;
    }
}
