/*
 * Turns the text of one class block into a record of name, parent and attributes, and generates
 * accessor source code from that record. Reading fills the attribute name and type lists in step
 * and writing walks them side by side, so both must keep the same length and order. Writing first
 * appends the class declaration to the shared CSObject.h, then creates the class's own source
 * file, where each operation is a chain of tests on the attribute name. An attribute the class
 * does not hold goes on to the parent's operation if there is a described parent; otherwise the
 * generated code reports it.
 */
#include "CClass.h"

#include "CParserTool.h"

#include <QDir>

#include <cctype>
#include <fstream>
#include <functional>
#include <iostream>

CClass::CClass() : m_constantObject(false) {}

CClass::~CClass() = default;

// A record that is used again has to be cleared first, because read appends to the attribute
// lists. The constant flag can stay as it is, since read assigns it on each call.
void CClass::clear()
{
    m_className.clear();
    m_parentName.clear();
    m_attributeNames.clear();
    m_attributeTypes.clear();
}

// Consumes the text from the front: keyword, declaration, constancy entry, then one attribute per
// pass. The text "class Person:Mobile { constant false; CSInt Posture; }" gives the name Person,
// the parent Mobile, a false constant flag and the attribute Posture of type CSInt.
void CClass::read(std::string text)
{
    // The searches below look for blanks only, so tabs have to be replaced before the first of
    // them.
    blanksForTabs(text);

    // The keyword "class" (the first word) goes with the blank after it.
    removeBeginSpaces(text);
    std::size_t const afterKeyword = text.find(' ');
    text = afterKeyword == std::string::npos ? std::string() : text.substr(afterKeyword + 1);

    // Declaration up to the brace, body after it. The block ends at its
    // first closing brace; whatever follows it on that line is not part of it.
    std::string declaration = text;
    std::string body;
    std::size_t const brace = text.find('{');
    if (brace != std::string::npos) {
        declaration = text.substr(0, brace);
        body = text.substr(brace + 1);
    }
    // The closing brace itself is kept, because the attribute loop takes a body of just "}" as its
    // end.
    std::size_t const closing = body.find('}');
    if (closing != std::string::npos)
        body.erase(closing + 1);

    // Only the declaration's first word counts: name, or name:parent.
    std::size_t const blank = declaration.find(' ');
    if (blank != std::string::npos)
        declaration.erase(blank);
    std::size_t const colon = declaration.find(':');
    // Without a colon the parent is the root "Agent". A colon with nothing after it leaves the
    // parent empty, and baseClass then names no base at all.
    if (colon != std::string::npos) {
        m_className = declaration.substr(0, colon);
        m_parentName = declaration.substr(colon + 1);
    } else {
        m_className = declaration;
        m_parentName = "Agent";
    }

    // Constancy entry: a word, then the value up to ";".
    removeBeginSpaces(body);
    // The word is skipped without being compared, so the first entry of the body is taken as the
    // constancy entry and has to stand before the attributes.
    std::size_t const wordEnd = body.find(' ');
    body = wordEnd == std::string::npos ? std::string() : body.substr(wordEnd + 1);
    removeBeginSpaces(body);
    std::size_t const semicolon = body.find(';');
    std::string const value = body.substr(0, semicolon);
    // The comparison is exact: any other text, an empty one included, makes the flag false.
    m_constantObject = value == "true";
    body = semicolon == std::string::npos ? std::string() : body.substr(semicolon + 1);

    // Attribute declarations: value-class word, blanks, name up to ";".
    while (true) {
        // Each pass that goes on removes one declaration with its semicolon, so the body shrinks
        // until only the closing brace or nothing is left.
        removeBeginSpaces(body);
        if (body.empty() || body == "}")
            break;
        std::size_t const end = body.find(';');
        if (end == std::string::npos)
            break; // runs into the closing brace without ";": not a declaration
        std::string declarationText = body.substr(0, end);
        body.erase(0, end + 1);
        // In "CSInt Posture" the blank is at 5, which gives the word CSInt and the name Posture.
        // Without a blank the word is the whole text and the name stays empty.
        std::size_t const space = declarationText.find(' ');
        std::string const word = declarationText.substr(0, space);
        std::string name;
        if (space != std::string::npos) {
            name = declarationText.substr(space + 1);
            removeBeginSpaces(name);
        }
        if (word == "}" || name == "}")
            continue;
        m_attributeNames.push_back(name);
        m_attributeTypes.push_back(word);
    }
}

// ---------------------------------------------------------------------------
// Accessor code generation

namespace {

std::string inFolder(std::string const& dir, char const* file)
{
    // Qt adds a separator only where dir does not end with one. An absolute file name would come
    // back without dir in front.
    return QDir(QString::fromLocal8Bit(dir.c_str())).filePath(QString::fromLatin1(file)).toLocal8Bit().toStdString();
}

std::string guardOf(std::string const& name)
{
    std::string guard = name;
    // The cast is needed because toupper is undefined for negative char values. Person becomes
    // PERSON_H.
    for (char& c : guard)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return guard + "_H";
}

} // namespace

std::string CClass::typeString(std::string const& name)
{
    // The size test keeps a name of just "CS" from turning into an empty type string.
    if (name.size() > 2 && name.compare(0, 2, "CS") == 0)
        return name.substr(2);
    return name;
}

bool CClass::hasParent() const
{
    // Both spellings of the root count as no parent, so chains generated for such classes end in
    // an error message instead of a call to a base operation.
    return !m_parentName.empty() && m_parentName != "Agent" && m_parentName != "CSAgent";
}

std::string CClass::baseClass() const
{
    if (m_parentName.empty())
        return std::string();
    return hasParent() ? m_parentName : std::string("CSAgent");
}

// The header is opened for appending, so it has to be emptied before the first class is written.
// Parents must be written before their children, since C++ needs the complete base class at the
// point of derivation.
void CClass::write(std::string dir)
{
    std::string const& name = m_className;

    // The declaration, appended to the shared header.
    {
        std::string const headerPath = inFolder(dir, "CSObject.h");
        std::ofstream h(headerPath.c_str(), std::ios::out | std::ios::app);
        // A header that cannot be opened is reported, but the method goes on: the insertions below
        // then have no effect and the source file is still written.
        if (!h.is_open())
            std::cerr << "Error writing file: " << headerPath << std::endl;
        h << "#ifndef " << guardOf(name) << "\n";
        h << "#define " << guardOf(name) << "\n";
        h << "\n";
        h << "#include \"CSAgent.h\"\n";
        h << "#include \"CSBasicType.h\"\n";
        h << "#include \"CSAllTypes.h\"\n";
        h << "#include <map>\n";
        h << "\n";
        h << "class " << name;
        if (!baseClass().empty())
            h << " : public " << baseClass();
        h << " {\n";
        h << "public:\n";
        h << "\t" << name << "();\n";
        h << "\tvirtual ~" << name << "();\n";
        h << "\tCSBasicType* getValue(std::string i_attribute);\n";
        h << "\tvoid setValue(std::string i_attribute, CSBasicType* i_value);\n";
        h << "\tCSBasicType* getHValue(std::string i_attribute, int i_pos);\n";
        h << "\tvoid setHValue(std::string i_attribute, CSBasicType* i_value, int i_pos);\n";
        h << "\tstd::map<int,CSBasicType*> getHAllValue(std::string i_attribute);\n";
        h << "public:\n";
        // Each attribute yields a pointer for the current value and a map from position to pointer
        // for its history, such as Posture and h_Posture.
        auto type = m_attributeTypes.begin();
        for (auto attribute = m_attributeNames.begin(); attribute != m_attributeNames.end(); ++attribute, ++type) {
            h << "\t" << *type << "* " << *attribute << ";\n";
            h << "\tstd::map<int, " << *type << "*> h_" << *attribute << ";\n";
        }
        h << "};\n";
        h << "#endif\n";
        h << "\n";
    }

    // The source file of the class, named after it: a name that would lead
    // out of dir (it holds a "/") gets none.
    if (name.find('/') != std::string::npos) {
        std::cerr << "Error writing the class " << name << ": its name is not a file name" << std::endl;
        return;
    }
    // Unlike the header this file is truncated, so code added by hand to an earlier file of the
    // same name is lost.
    std::string const sourcePath = inFolder(dir, (name + ".cpp").c_str());
    std::ofstream s(sourcePath.c_str(), std::ios::out | std::ios::trunc);
    if (!s.is_open()) {
        std::cerr << "Error writing file: " << sourcePath << std::endl;
        return;
    }
    s << "#include \"CSObject.h\"\n";
    s << "#include <iostream>\n";
    s << "\n";
    s << name << "::" << name << "()\n{\n";
    s << "\tm_constant = " << (m_constantObject ? "true" : "false") << ";\n";
    // CSPerson gets the Type "Person"; a name of fewer than two characters gets no Type line.
    if (name.size() > 1)
        s << "\tType = \"" << typeString(name) << "\";\n";
    s << "}\n\n";
    s << name << "::~" << name << "()\n{\n}\n\n";

    // One chain of tests per operation; each branch gets the attribute's
    // name and value class.
    auto chain = [&](std::string const& signature, std::string const& call, bool isGet, std::string const& fallback,
                     std::string const& prologue,
                     std::function<void(std::string const&, std::string const&)> const& branch) {
        s << signature << "\n{\n" << prologue;
        auto type = m_attributeTypes.begin();
        bool first = true;
        for (auto attribute = m_attributeNames.begin(); attribute != m_attributeNames.end(); ++attribute, ++type) {
            s << "\t" << (first ? "if" : "else if") << " (i_attribute == \"" << *attribute << "\") {\n";
            branch(*attribute, *type);
            s << "\t}\n";
            first = false;
        }
        // Without attributes there is no "if" to continue, so the last part becomes a plain block
        // that runs on each call.
        s << (first ? "\t{\n" : "\telse {\n");
        // The generated call is qualified with the parent's name; unqualified, it would enter the
        // same operation again without end.
        if (hasParent()) {
            s << "\t\t" << (isGet ? "return " : "") << m_parentName << "::" << call << ";\n";
        } else {
            s << "\t\tstd::cerr << \"The attribute" << (isGet ? " " : "") << "\" << i_attribute << \" does not exist in class "
              << name << "\" << std::endl;\n";
            if (!fallback.empty())
                s << "\t\treturn " << fallback << ";\n";
        }
        s << "\t}\n";
        s << "}\n\n";
    };

    // When no class up the chain holds the attribute, the generated getter returns a new CSInt(-1)
    // rather than a null pointer.
    chain("CSBasicType* " + name + "::getValue(std::string i_attribute)", "getValue(i_attribute)", true,
          "new CSInt(-1)", "", [&](std::string const& attribute, std::string const&) {
              s << "\t\treturn " << attribute << ";\n";
          });
    chain("void " + name + "::setValue(std::string i_attribute, CSBasicType* i_value)",
          "setValue(i_attribute, i_value)", false, "", "", [&](std::string const& attribute, std::string const& type) {
              // The generated cast is unchecked, so the caller of setValue must pass a value of
              // the attribute's own class.
              s << "\t\t" << attribute << " = (" << type << "*) i_value;\n";
          });
    chain("CSBasicType* " + name + "::getHValue(std::string i_attribute, int i_pos)", "getHValue(i_attribute, i_pos)",
          true, "NULL", "", [&](std::string const& attribute, std::string const&) {
              s << "\t\treturn h_" << attribute << "[i_pos];\n";
          });
    chain("void " + name + "::setHValue(std::string i_attribute, CSBasicType* i_value, int i_pos)",
          "setHValue(i_attribute, i_value, i_pos)", false, "", "",
          [&](std::string const& attribute, std::string const& type) {
              // The entry with the lowest position goes before the new one is stored: with a
              // history size of 3 and positions 4, 5 and 6, storing 7 leaves 5, 6 and 7. The test
              // for an empty map matters for a size of 0, where begin() could not be erased.
              s << "\t\tif (!h_" << attribute << ".empty() && (int) h_" << attribute
                << ".size() >= CSAgent::m_historySize)\n";
              s << "\t\t\th_" << attribute << ".erase(h_" << attribute << ".begin());\n";
              s << "\t\th_" << attribute << "[i_pos] = (" << type << "*) i_value;\n";
          });
    // A map cannot be NULL: the fallback of the history copy is an empty map.
    chain("std::map<int,CSBasicType*> " + name + "::getHAllValue(std::string i_attribute)",
          "getHAllValue(i_attribute)", true, "l_res", "\tstd::map<int,CSBasicType*> l_res;\n",
          [&](std::string const& attribute, std::string const& type) {
              // The entries are copied one by one because a map of derived pointers does not
              // convert to a map of CSBasicType pointers.
              s << "\t\tfor (std::map<int, " << type << "*>::iterator it = h_" << attribute << ".begin(); it != h_"
                << attribute << ".end(); ++it)\n";
              s << "\t\t\tl_res[it->first] = it->second;\n";
              s << "\t\treturn l_res;\n";
          });
}
