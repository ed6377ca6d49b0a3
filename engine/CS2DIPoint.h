/*
 * Declares the integer counterpart of the double point as a class of its own, so the two keywords
 * never compare as equal.
 */
#ifndef CS2DIPOINT_H
#define CS2DIPOINT_H

#include "CSBasicType.h"

#include <ostream>

// Two-dimensional point with integer coordinates, type keyword "2DIPOINT".
class CS2DIPoint : public CSBasicType
{
public:
    CS2DIPoint();
    CS2DIPoint(CS2DIPoint const& other);
    // The coordinates are not taken from other and start at 0.
    explicit CS2DIPoint(CSBasicType const& other);
    CS2DIPoint& operator=(CS2DIPoint const& other) = default;

    bool operator==(CS2DIPoint const& other) const;
    bool operator!=(CS2DIPoint const& other) const;

    int m_x;
    int m_y;
};

std::ostream& operator<<(std::ostream& os, CS2DIPoint const& value);

#endif
