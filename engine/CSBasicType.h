#ifndef CSBASICTYPE_H
#define CSBASICTYPE_H

#include "CSSharedPtr.h"

#include <map>
#include <string>

// Base of every value the scenario engine computes with. The concrete class
// of a value is told by its type keyword m_type, never by run-time type
// information: code converts the pointer statically after testing m_type.
//
// History convention: only the current value of an agent attribute carries
// a history; it holds the earlier values of that attribute keyed by the frame
// at which each was stored (oldest first), never the current value itself,
// and every historic value has an empty history of its own.
class CSBasicType
{
public:
    CSBasicType();
    CSBasicType(CSBasicType const& other);
    CSBasicType& operator=(CSBasicType const& other) = default;
    virtual ~CSBasicType();

    std::string m_type;
    double m_confidence;
    bool m_isSet;
    int m_frame;
    std::map<int, CSSharedPtr<CSBasicType>> h_value;

protected:
    // Used by the constructors of the concrete classes.
    explicit CSBasicType(std::string const& type);
};

#endif
