/*
 * Declares the engine's text value, with conversion from the base value type, comparison and
 * stream output.
 */
#ifndef CSSTRING_H
#define CSSTRING_H

#include "CSBasicType.h"

#include <ostream>
#include <string>

// Text value, type keyword "STRING".
class CSString : public CSBasicType
{
public:
    CSString();
    CSString(std::string value);
    CSString(CSString const& other);
    // Explicit, so that a base value does not turn into text unnoticed.
    explicit CSString(CSBasicType const& other);
    CSString& operator=(CSString const& other) = default;

    bool operator==(CSString const& other) const;
    bool operator!=(CSString const& other) const;

    std::string m_value;
};

std::ostream& operator<<(std::ostream& os, CSString const& value);

#endif
