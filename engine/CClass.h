#ifndef CCLASS_H
#define CCLASS_H

#include <list>
#include <string>

// One class block of the object-description file:
//
//     class Person:Mobile {
//         constant false;
//         CSInt Posture;
//         CS3DDPoint Position;
//     }
//
// The parent follows the name after a colon, without blanks; a class without
// one derives from "Agent".
class CClass
{
public:
    CClass();
    virtual ~CClass();

    // Parses the text of one class block (its lines joined) into the record.
    void read(std::string text);

    // Empties the name, the parent and both lists (not the constant flag).
    void clear();

    std::string m_className;
    std::string m_parentName;
    std::list<std::string> m_attributeNames;
    // The value-class word written before each attribute, parallel to
    // m_attributeNames.
    std::list<std::string> m_attributeTypes;
    bool m_constantObject;
};

#endif
