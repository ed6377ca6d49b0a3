#ifndef CS3DDPOINTS_H
#define CS3DDPOINTS_H

#include "CS3DDPoint.h"

#include <ostream>
#include <vector>

// Polygon of three-dimensional points (vertices in their order), type
// keyword "3DDPOINTS".
class CS3DDPoints : public CSBasicType
{
public:
    CS3DDPoints();
    CS3DDPoints(CS3DDPoints const& other);
    explicit CS3DDPoints(CSBasicType const& other);
    CS3DDPoints& operator=(CS3DDPoints const& other) = default;

    bool operator==(CS3DDPoints const& other) const;
    bool operator!=(CS3DDPoints const& other) const;

    // Appends a copy of point at the end of the list.
    void addPoint(CS3DDPoint point);

    std::vector<CS3DDPoint> m_points;
};

std::ostream& operator<<(std::ostream& os, CS3DDPoints const& value);

#endif
