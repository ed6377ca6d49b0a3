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

    std::list<CClass> m_classes;
};

#endif
