/*
 * Wraps one public int as an engine value that can be built from a number or from another basic
 * value, compared, and written to a stream.
 */
#ifndef CSINT_H
#define CSINT_H

#include "CSBasicType.h"

#include <ostream>

// Integer value, type keyword "INT".
class CSInt : public CSBasicType
{
public:
    CSInt();
    CSInt(int value);
    CSInt(CSInt const& other);
    explicit CSInt(CSBasicType const& other);
    CSInt& operator=(CSInt const& other) = default;

    bool operator==(CSInt const& other) const;
    bool operator!=(CSInt const& other) const;

    int m_value;
};

std::ostream& operator<<(std::ostream& os, CSInt const& value);

#endif
