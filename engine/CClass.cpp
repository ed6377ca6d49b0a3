#include "CClass.h"

#include "CParserTool.h"

CClass::CClass() : m_constantObject(false) {}

CClass::~CClass() = default;

void CClass::clear()
{
    m_className.clear();
    m_parentName.clear();
    m_attributeNames.clear();
    m_attributeTypes.clear();
}

void CClass::read(std::string text)
{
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
    std::size_t const closing = body.find('}');
    if (closing != std::string::npos)
        body.erase(closing + 1);

    // Only the declaration's first word counts: name, or name:parent.
    std::size_t const blank = declaration.find(' ');
    if (blank != std::string::npos)
        declaration.erase(blank);
    std::size_t const colon = declaration.find(':');
    if (colon != std::string::npos) {
        m_className = declaration.substr(0, colon);
        m_parentName = declaration.substr(colon + 1);
    } else {
        m_className = declaration;
        m_parentName = "Agent";
    }

    // Constancy entry: a word, then the value up to ";".
    removeBeginSpaces(body);
    std::size_t const wordEnd = body.find(' ');
    body = wordEnd == std::string::npos ? std::string() : body.substr(wordEnd + 1);
    removeBeginSpaces(body);
    std::size_t const semicolon = body.find(';');
    std::string const value = body.substr(0, semicolon);
    m_constantObject = value == "true";
    body = semicolon == std::string::npos ? std::string() : body.substr(semicolon + 1);

    // Attribute declarations: value-class word, blanks, name up to ";".
    while (true) {
        removeBeginSpaces(body);
        if (body.empty() || body == "}")
            break;
        std::size_t const end = body.find(';');
        if (end == std::string::npos)
            break; // runs into the closing brace without ";": not a declaration
        std::string declarationText = body.substr(0, end);
        body.erase(0, end + 1);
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
