/*
 * Collects class descriptions from text files and generates C++ source from them. read() cuts a
 * file into class blocks, lets CClass parse each and appends the result to m_classes, so several
 * files can be read one after another. The three write functions work from that list in reading
 * order and should follow the reading. They produce the classes themselves, free accessor
 * functions that dispatch on an agent's Type, and a conversion skeleton to be completed by hand.
 * The files created here are emptied first, so edits made in them are lost on the next run.
 */
#include "CAllClasses.h"

#include "CParserTool.h"

#include <QDir>

#include <fstream>
#include <iostream>
#include <set>

CAllClasses::CAllClasses() = default;

CAllClasses::~CAllClasses() = default;

// A file that cannot be opened counts as having no classes and gives true; false means that the
// file ended inside a class block. Classes completed before such an end stay in m_classes.
bool CAllClasses::read(std::string path)
{
    std::ifstream file(path.c_str());
    if (!file.is_open())
        return true;

    CClass work;
    std::string line;
    while (std::getline(file, line)) {
        stripLineEnd(line);
        // Matches the letters anywhere in the line, even inside a longer word. Lines between
        // blocks without them are skipped.
        if (line.find("class") == std::string::npos)
            continue;
        std::string block = line;
        // The first line holding a closing brace ends the block, so a description cannot contain
        // nested braces. A block may open and close on one line.
        bool closed = line.find('}') != std::string::npos;
        while (!closed && std::getline(file, line)) {
            stripLineEnd(line);
            // Lines are joined without a separator, so "a" followed by "b" reads as "ab" unless
            // one of them carries a blank at the joint.
            block += line;
            closed = line.find('}') != std::string::npos;
        }
        if (!closed) {
            std::cerr << "Error reading file: " << path
                      << ". The end of the file comes before the end of the class block: " << block
                      << std::endl;
            return false;
        }
        work.read(block);
        // The list stores a copy, so the working object can be cleared and used for the next
        // block.
        m_classes.push_back(work);
        work.clear();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Accessor code generation

namespace {

// QDir puts in the separator where it is missing: "out" and "out/" both give "out/CSObject.h".
std::string inFolder(std::string const& dir, char const* file)
{
    return QDir(QString::fromLocal8Bit(dir.c_str())).filePath(QString::fromLatin1(file)).toLocal8Bit().toStdString();
}

// Creates or empties the file dir/name; a file that cannot be written is
// reported on the standard error stream (the stream is then not open).
void create(std::ofstream& stream, std::string const& dir, char const* name)
{
    std::string const path = inFolder(dir, name);
    // When opening fails the stream is in a failed state and later output to it does nothing. The
    // callers that do not check therefore run on harmlessly, and the message is the sole sign.
    stream.open(path.c_str(), std::ios::out | std::ios::trunc);
    if (!stream.is_open())
        std::cerr << "Error writing file: " << path << std::endl;
}

// The accessors of CSAccessor.cpp: (declaration, call of the class's operation).
struct Accessor {
    char const* declaration;
    char const* call;
    // Whether the generated call is preceded by "return".
    bool returns;
};

// The arguments in each call must be spelled like the parameters in its declaration, as both are
// pasted into the output unchanged. A new entry also needs its operation in CSAgent, CSComponent
// and the generated classes.
Accessor const accessors[] = {
    {"void set(CSAgent* io_agent, std::string i_attribute, CSBasicType* i_value)", "setValue(i_attribute, i_value)",
     false},
    {"CSBasicType* get(CSAgent* io_agent, std::string i_attribute)", "getValue(i_attribute)", true},
    {"void setH(CSAgent* io_agent, std::string i_attribute, CSBasicType* i_value, int i_pos)",
     "setHValue(i_attribute, i_value, i_pos)", false},
    {"CSBasicType* getH(CSAgent* io_agent, std::string i_attribute, int i_pos)", "getHValue(i_attribute, i_pos)",
     true},
    {"std::map<int,CSBasicType*> getHAll(CSAgent* io_agent, std::string i_attribute)", "getHAllValue(i_attribute)",
     true},
};

} // namespace

void CAllClasses::write(std::string dir)
{
    {
        // The inner block closes CSObject.h before the classes start writing into the folder. If
        // it cannot be created, no class is written at all.
        std::ofstream header;
        create(header, dir, "CSObject.h");
        if (!header.is_open())
            return;
    }
    for (CClass& c : m_classes)
        c.write(dir);
}

void CAllClasses::writeAccessor(std::string dir)
{
    std::ofstream h;
    create(h, dir, "CSAccessor.h");
    h << "#ifndef CSACCESSOR_H\n";
    h << "#define CSACCESSOR_H\n";
    h << "\n";
    h << "#include <map>\n";
    h << "#include <vector>\n";
    h << "#include <string>\n";
    h << "#include \"CSAgent.h\"\n";
    h << "#include \"CSComponent.h\"\n";
    h << "#include \"CSBasicType.h\"\n";
    h << "#include \"CSAllTypes.h\"\n";
    h << "#include \"CSObject.h\"\n";
    h << "\n";
    for (Accessor const& a : accessors)
        h << a.declaration << ";\n";
    h << "std::map<std::string, std::vector<std::string> > getAllObjectTypes();\n";
    h << "\n";
    h << "#endif\n";

    std::ofstream s;
    create(s, dir, "CSAccessor.cpp");
    s << "#include \"CSAccessor.h\"\n";
    s << "\n";
    // Each accessor becomes a chain of tests on the agent's Type, one per described class, then
    // "Component", then a call on the agent itself for other types.
    for (Accessor const& a : accessors) {
        char const* result = a.returns ? "return " : "";
        s << a.declaration << "\n{\n";
        // Chooses between "if" and "else if". It is still true after the loop when there are no
        // classes, so the "Component" test then correctly opens the chain.
        bool first = true;
        for (CClass const& c : m_classes) {
            s << "\t" << (first ? "if" : "else if") << " (io_agent->Type == \"" << CClass::typeString(c.m_className)
              << "\")\n";
            s << "\t\t" << result << "((" << c.m_className << "*) io_agent)->" << a.call << ";\n";
            first = false;
        }
        s << "\t" << (first ? "if" : "else if") << " (io_agent->Type == \"Component\")\n";
        s << "\t\t" << result << "((CSComponent*) io_agent)->" << a.call << ";\n";
        s << "\telse\n";
        s << "\t\t" << result << "io_agent->" << a.call << ";\n";
        s << "}\n\n";
    }

    // The classes of each type: the type itself and every type derived from it.
    s << "std::map<std::string, std::vector<std::string> > getAllObjectTypes()\n{\n";
    s << "\tstd::map<std::string, std::vector<std::string> > l_res;\n";
    for (CClass const& c : m_classes) {
        std::string const type = CClass::typeString(c.m_className);
        // Names already passed on this walk; meeting one again means the parents form a cycle.
        std::set<std::string> visited;
        CClass const* ancestor = &c;
        // Starting with the class's own name lists every class under its own type as well, unless
        // that type is "Agent".
        std::string name = c.m_className;
        // Up the parents to the root; a parent that is not described, or a
        // cycle of parents, ends the walk.
        while (true) {
            std::string const ancestorType = CClass::typeString(name);
            if (ancestorType == "Agent" || !visited.insert(name).second)
                break;
            s << "\tl_res[\"" << ancestorType << "\"].push_back(\"" << type << "\");\n";
            // Tested after the line is written, so a parent without a description still gets its
            // entry. For C with such a parent P, C is listed under C and under P, and then the
            // walk stops.
            if (ancestor == nullptr)
                break;
            name = ancestor->m_parentName;
            ancestor = nullptr;
            for (CClass const& other : m_classes) {
                if (other.m_className == name) {
                    ancestor = &other;
                    break;
                }
            }
        }
    }
    s << "\treturn l_res;\n";
    s << "}\n";
}

// The output is a template: YOUROBJECTTYPE and the "All your stuff" lines have to be replaced
// before it compiles.
void CAllClasses::writeConversionClass(std::string dir)
{
    std::ofstream h;
    create(h, dir, "CSObjectConversion.h");
    h << "#ifndef CSOBJECTCONVERSION_H\n";
    h << "#define CSOBJECTCONVERSION_H\n";
    h << "\n";
    h << "#include <list>\n";
    h << "#include \"CSAgent.h\"\n";
    h << "#include \"CSBasicType.h\"\n";
    h << "#include \"CSAllTypes.h\"\n";
    h << "#include \"CSObject.h\"\n";
    h << "#include \"YOUROBJECTTYPE.h\"\n";
    h << "\n";
    h << "class CSObjectConversion {\n";
    h << "public:\n";
    h << "\tCSObjectConversion();\n";
    h << "\tvirtual ~CSObjectConversion();\n";
    for (CClass const& c : m_classes)
        h << "\tvoid add" << c.m_className << "(YOUROBJECTTYPE i_object, " << c.m_className << "* io_agent);\n";
    h << "\tstd::map <std::string, std::vector<CSAgent*> > m_allAgents;\n";
    h << "\tstd::map <std::string, std::vector<CSAgent*> > m_allConstAgents;\n";
    h << "};\n";
    h << "\n";
    h << "#endif\n";

    std::ofstream s;
    create(s, dir, "CSObjectConversion.cpp");
    s << "#include \"CSObjectConversion.h\"\n";
    s << "\n";
    s << "CSObjectConversion::CSObjectConversion()\n{\n}\n\n";
    s << "CSObjectConversion::~CSObjectConversion()\n{\n}\n\n";
    for (CClass const& c : m_classes) {
        s << "void CSObjectConversion::add" << c.m_className << "(YOUROBJECTTYPE i_object, " << c.m_className
          << "* io_agent)\n{\n";
        // The parent's function handles the inherited attributes first. It also files the agent
        // under the parent's name, so an agent ends up in the list of each class along its line of
        // parents.
        if (c.hasParent())
            s << "\tadd" << c.m_parentName << "(i_object, io_agent);\n";
        int index = 0;
        // Types and names are parallel lists and the loop checks the end of the names alone, so
        // there must be at least as many types.
        auto type = c.m_attributeTypes.begin();
        for (auto attribute = c.m_attributeNames.begin(); attribute != c.m_attributeNames.end();
             ++attribute, ++type, ++index) {
            // The index keeps the local names apart within one function: l_obj0, l_obj1 and so on.
            std::string const local = "l_obj" + std::to_string(index);
            s << "\t" << *type << "* " << local << " = new " << *type << "();\n";
            s << "\tAll your stuff to create the object " << local << " from YOUROBJECTTYPE i_object\n";
            s << "\tio_agent->" << *attribute << " = " << local << ";\n";
        }
        // The key is the class name itself, not the type string that the accessors compare with.
        s << "\t" << (c.m_constantObject ? "m_allConstAgents" : "m_allAgents") << "[\"" << c.m_className
          << "\"].push_back(io_agent);\n";
        s << "}\n\n";
    }
}
