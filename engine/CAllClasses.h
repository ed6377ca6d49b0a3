#ifndef CALLCLASSES_H
#define CALLCLASSES_H

#include "CClass.h"

#include <list>
#include <string>

// Reader of the object-description file: one CClass record per class block,
// in file order.
class CAllClasses
{
public:
    CAllClasses();
    virtual ~CAllClasses();

    // Reads the file and appends one record per class block. A line holding
    // "class" starts a block, which runs to the first line holding "}". A
    // file that cannot be opened gives no records. A block still open at the
    // end of the file is reported on the standard error stream and dropped;
    // the result is then false.
    bool read(std::string path);

    // Source code generated from the records, into the folder dir (the
    // files are created or emptied first):
    // - write: "CSObject.h" with one typed agent class per record (attribute
    //   members with their histories and the get/set operations) and one
    //   source file per class, "<name>.cpp";
    // - writeAccessor: "CSAccessor.h" and "CSAccessor.cpp", the accessors that
    //   dispatch on the agent's type, and the table of object types;
    // - writeConversionClass: "CSObjectConversion.h" and ".cpp", a template
    //   that turns the user's objects (YOUROBJECTTYPE) into agents.
    // The generated code is meant to be completed and compiled by the user.
    void write(std::string dir);
    void writeAccessor(std::string dir);
    void writeConversionClass(std::string dir);

    std::list<CClass> m_classes;
};

#endif
