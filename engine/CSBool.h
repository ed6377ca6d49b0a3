#ifndef CSBOOL_H
#define CSBOOL_H

#include "CSBasicType.h"

#include <ostream>

// Boolean value, type keyword "BOOL"; the result of every top-level
// constraint, whose confidence the recognition step reads.
class CSBool : public CSBasicType
{
public:
    CSBool();
    CSBool(bool const& value);
    CSBool(bool const& value, double confidence);
    CSBool(CSBool const& other);
    explicit CSBool(CSBasicType const& other);
    CSBool& operator=(CSBool const& other) = default;

    bool operator==(CSBool const& other) const;
    bool operator!=(CSBool const& other) const;

    bool m_value;
};

std::ostream& operator<<(std::ostream& os, CSBool const& value);

#endif
