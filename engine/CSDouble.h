/*
 * Declares the engine's floating-point value, adding a double to the common base with its own
 * comparison and stream output.
 */
#ifndef CSDOUBLE_H
#define CSDOUBLE_H

#include "CSBasicType.h"

#include <ostream>

// Floating-point value, type keyword "DOUBLE"; compared exactly.
class CSDouble : public CSBasicType
{
public:
    CSDouble();
    // Not explicit, so a plain double converts implicitly.
    CSDouble(double value);
    CSDouble(CSDouble const& other);
    explicit CSDouble(CSBasicType const& other);
    CSDouble& operator=(CSDouble const& other) = default;

    bool operator==(CSDouble const& other) const;
    bool operator!=(CSDouble const& other) const;

    double m_value;
};

std::ostream& operator<<(std::ostream& os, CSDouble const& value);

#endif
