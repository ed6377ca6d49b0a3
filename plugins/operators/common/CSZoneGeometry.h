#ifndef CSZONEGEOMETRY_H
#define CSZONEGEOMETRY_H

// Geometry of the zone operators ("in", "inP", "inProba"): a 3-D point
// against a zone given as a polygon of 3-D vertices that closes from the
// last vertex back to the first. The inside test uses x and y only.

#include "CS3DDPoint.h"
#include "CS3DDPoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace CSZoneGeometry
{
// Even-odd crossing test in the x-y plane; a point on the border (an edge or
// a vertex, horizontal edges included) is inside. A zone without vertices
// contains nothing.
inline bool in(CS3DDPoint const& p, CS3DDPoints const& zone)
{
    std::vector<CS3DDPoint> const& v = zone.m_points;
    if (v.empty())
        return false;
    int crossings = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        CS3DDPoint const& a = v[i];
        CS3DDPoint const& b = v[(i + 1) % v.size()];
        if (a.m_y != b.m_y) {
            if (p.m_y >= std::min(a.m_y, b.m_y) && p.m_y <= std::max(a.m_y, b.m_y)) {
                double const xc = (p.m_y - a.m_y) * (b.m_x - a.m_x) / (b.m_y - a.m_y) + a.m_x;
                if (p.m_x == xc)
                    return true;
                if (p.m_x > xc)
                    ++crossings;
            }
        } else if (p.m_y == a.m_y && p.m_x >= std::min(a.m_x, b.m_x)
                   && p.m_x <= std::max(a.m_x, b.m_x)) {
            return true;
        }
    }
    return crossings % 2 == 1;
}

// Euclidean distance in 3-D.
inline double distance(CS3DDPoint const& a, CS3DDPoint const& b)
{
    double const dx = a.m_x - b.m_x;
    double const dy = a.m_y - b.m_y;
    double const dz = a.m_z - b.m_z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Index of the vertex nearest to p in 3-D (the first one on ties); the zone
// must have a vertex.
inline std::size_t nearestVertex(CS3DDPoint const& p, CS3DDPoints const& zone)
{
    std::size_t nearest = 0;
    double best = distance(zone.m_points[0], p);
    for (std::size_t i = 1; i < zone.m_points.size(); ++i) {
        double const d = distance(zone.m_points[i], p);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Distance from p to the segment from a to b: to the nearer end point in 3-D
// beyond the segment's ends (and for a segment whose ends share x and y),
// else to the line through a and b in the x-y plane.
inline double distanceToSegment(CS3DDPoint const& a, CS3DDPoint const& b, CS3DDPoint const& p)
{
    if (a.m_x == b.m_x && a.m_y == b.m_y)
        return distance(a, p);
    double const t = (b.m_x - a.m_x) * (p.m_x - a.m_x) + (b.m_y - a.m_y) * (p.m_y - a.m_y);
    if (t < 0)
        return distance(a, p);
    double const length = (b.m_x - a.m_x) * (b.m_x - a.m_x) + (b.m_y - a.m_y) * (b.m_y - a.m_y);
    if (t > length)
        return distance(b, p);
    double const dx = p.m_x - a.m_x;
    double const dy = p.m_y - a.m_y;
    // Rounding may take a point on the line slightly below zero.
    return std::sqrt(std::max(0.0, dx * dx + dy * dy - t * t / length));
}

// Prior of "inProba": a Gaussian factor per axis around the vertices' mean,
// whose denominator is twice the square of the sum of squared deviations.
inline double pointConfidence(CS3DDPoint const& p, CS3DDPoints const& zone)
{
    std::vector<CS3DDPoint> const& v = zone.m_points;
    double mx = 0.0;
    double my = 0.0;
    for (CS3DDPoint const& vertex : v) {
        mx += vertex.m_x;
        my += vertex.m_y;
    }
    mx /= static_cast<double>(v.size());
    my /= static_cast<double>(v.size());
    double sx = 0.0;
    double sy = 0.0;
    for (CS3DDPoint const& vertex : v) {
        sx += (vertex.m_x - mx) * (vertex.m_x - mx);
        sy += (vertex.m_y - my) * (vertex.m_y - my);
    }
    return std::exp(-(p.m_x - mx) * (p.m_x - mx) / (2.0 * sx * sx))
           * std::exp(-(p.m_y - my) * (p.m_y - my) / (2.0 * sy * sy));
}

// "inProba": inside (confidence 1) or, outside, a confidence from the
// distance to the nearer of the two edges at the nearest vertex, weighed by
// the prior; in when that confidence exceeds 0.7. Outside a zone without
// vertices: false with confidence 0.
inline bool inP_confidence(CS3DDPoint const& p, CS3DDPoints const& zone, double prior,
                           double& confidence)
{
    if (in(p, zone)) {
        confidence = 1.0;
        return true;
    }
    std::vector<CS3DDPoint> const& v = zone.m_points;
    if (v.empty()) {
        confidence = 0.0;
        return false;
    }
    std::size_t const k = nearestVertex(p, zone);
    std::size_t const previous = k == 0 ? v.size() - 1 : k - 1;
    std::size_t const next = k + 1 == v.size() ? 0 : k + 1;
    double const d1 = distanceToSegment(v[previous], v[k], p);
    double const d2 = distanceToSegment(v[next], v[k], p);
    double const d = std::min(d1, d2);
    confidence = std::exp(-d * d / 50.0) * prior;
    return confidence > 0.7;
}
} // namespace CSZoneGeometry

#endif
