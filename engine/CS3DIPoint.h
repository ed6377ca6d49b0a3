/*
 * Declares a three-coordinate integer value that takes part in equal, diff and toString through
 * its keyword.
 */
#ifndef CS3DIPOINT_H
#define CS3DIPOINT_H

#include "CSBasicType.h"

#include <ostream>

// Three-dimensional point with integer coordinates, type keyword "3DIPOINT".
class CS3DIPoint : public CSBasicType
{
public:
    CS3DIPoint();
    CS3DIPoint(CS3DIPoint const& other);
    // Copies what CSBasicType holds, not the coordinates, which start at 0.
    explicit CS3DIPoint(CSBasicType const& other);
    CS3DIPoint& operator=(CS3DIPoint const& other) = default;

    bool operator==(CS3DIPoint const& other) const;
    bool operator!=(CS3DIPoint const& other) const;

    int m_x;
    int m_y;
    int m_z;
};

std::ostream& operator<<(std::ostream& os, CS3DIPoint const& value);

#endif
