/*
 * Declares a value class whose coordinates are public and whose keyword lets equal, diff and
 * toString find the right cast.
 */
#ifndef CS2DDPOINT_H
#define CS2DDPOINT_H

#include "CSBasicType.h"

#include <ostream>

// Two-dimensional point with double coordinates, type keyword "2DDPOINT".
class CS2DDPoint : public CSBasicType
{
public:
    CS2DDPoint();
    CS2DDPoint(double x, double y);
    CS2DDPoint(CS2DDPoint const& other);
    // Takes only the base part of other; both coordinates start at 0.
    explicit CS2DDPoint(CSBasicType const& other);
    CS2DDPoint& operator=(CS2DDPoint const& other) = default;

    bool operator==(CS2DDPoint const& other) const;
    bool operator!=(CS2DDPoint const& other) const;

    double m_x;
    double m_y;
};

std::ostream& operator<<(std::ostream& os, CS2DDPoint const& value);

#endif
