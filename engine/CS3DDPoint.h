/*
 * Declares the point class that also serves as the vertex of CS3DDPoints, with public coordinates
 * and comparison by exact value.
 */
#ifndef CS3DDPOINT_H
#define CS3DDPOINT_H

#include "CSBasicType.h"

#include <ostream>

// Three-dimensional point with double coordinates, type keyword "3DDPOINT".
class CS3DDPoint : public CSBasicType
{
public:
    CS3DDPoint();
    CS3DDPoint(double x, double y, double z);
    CS3DDPoint(CS3DDPoint const& other);
    // Keeps the base part of other, such as its confidence, and sets the coordinates to 0.
    explicit CS3DDPoint(CSBasicType const& other);
    CS3DDPoint& operator=(CS3DDPoint const& other) = default;

    bool operator==(CS3DDPoint const& other) const;
    bool operator!=(CS3DDPoint const& other) const;

    double m_x;
    double m_y;
    double m_z;
};

std::ostream& operator<<(std::ostream& os, CS3DDPoint const& value);

#endif
