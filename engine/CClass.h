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

    // Accessor code generation (see CAllClasses::write): appends the class's
    // declaration to dir/CSObject.h and writes its source file dir/<name>.cpp.
    void write(std::string dir);

    // The type string of a class name: the name without the engine's class
    // prefix "CS" (CSPerson gives Person); a name without that prefix is its
    // own type string.
    static std::string typeString(std::string const& name);
    // The parent is a described class, not the root of all agents ("Agent",
    // "CSAgent") and not empty.
    bool hasParent() const;
    // The name of the C++ class the generated class derives from: the
    // parent, or CSAgent for the root.
    std::string baseClass() const;

    std::string m_className;
    std::string m_parentName;
    std::list<std::string> m_attributeNames;
    // The value-class word written before each attribute, parallel to
    // m_attributeNames.
    std::list<std::string> m_attributeTypes;
    bool m_constantObject;
};

#endif
