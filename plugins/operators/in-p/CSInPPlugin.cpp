/*
 * Tests whether a point lies in a zone and attaches a confidence that depends on how near an
 * outside point is to the zone's vertices. compute() checks the kinds, then inP() runs the inside
 * test and measures vertex distances only when that fails. The answer and its confidence go back
 * together in one boolean value.
 */
#include "CSInPPlugin.h"

#include "CSOperatorFrame.h"
#include "CSZoneGeometry.h"

#include <cstddef>
#include <iostream>
#include <vector>

namespace {

// The inside test, with its trace line.
bool in(CS3DDPoint const& point, CS3DDPoints const& zone)
{
    std::cout << "\nComputing In of Confidence:";
    return CSZoneGeometry::in(point, zone);
}

// Inside: confidence 1. Outside: a confidence by steps of the distance to the
// nearest vertex (0.85 below 500, 0.75 below 800, 0.45 below 1000, 0.25
// below 1200, else 0.01), and in when it exceeds 0.01. Outside a zone
// without vertices there is no nearest vertex: false with 0.01.
bool inP(CS3DDPoint const& point, CS3DDPoints const& zone, double& confidence)
{
    std::cout << "\nComputing Confidence:";
    if (in(point, zone)) {
        confidence = 1.0;
        std::cout << "InsideZoneConfidence:" << 1 << std::endl;
        return true;
    }

    std::cout << "\nComputing Confidence 1/3";
    std::vector<double> distances;
    // Distances run to the corners, not the edges, so a point just outside the middle of a long
    // edge can still get a low confidence.
    for (CS3DDPoint const& vertex : zone.m_points)
        distances.push_back(CSZoneGeometry::distance(vertex, point));
    std::cout << "\nComputing Confidence 1.5/3";

    double nearest = 0.0;
    bool found = false;
    if (!distances.empty()) {
        found = true;
        nearest = distances[0];
        std::size_t index = 0;
        std::cout << "\ni:" << 0 << "dist:" << distances[0] << std::endl;
        for (std::size_t i = 1; i < distances.size(); ++i) {
            std::cout << "\ni:" << i << "dist:" << distances[i];
            // Strictly less, so among equally near vertices the first keeps the index, which
            // serves only the trace.
            if (distances[i] < nearest) {
                nearest = distances[i];
                index = i;
            }
            std::cout << "Index of Nearest Vertex:" << index << std::endl;
        }
    }

    std::cout << "\nComputing Confidence 2/3";
    // The limits are strict and tested in rising order: 500 gives 0.75 and 1200 gives 0.01.
    // Without found, the initial nearest of 0.0 would give 0.85 for a zone without vertices.
    if (found && nearest < 500)
        confidence = 0.85;
    else if (found && nearest < 800)
        confidence = 0.75;
    else if (found && nearest < 1000)
        confidence = 0.45;
    else if (found && nearest < 1200)
        confidence = 0.25;
    else
        confidence = 0.01;
    std::cout << "\nConfidence:" << confidence << std::endl;
    // An outside point therefore still counts as in while its nearest vertex is closer than 1200.
    return confidence > 0.01;
}

} // namespace

CSInPPlugin::CSInPPlugin()
{
    m_name = "inP";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSInPPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    std::cout << "\nComputing  Confidence function";
    if (!CSOperatorFrame::isKind(arguments, 0, "3DDPOINT") || !CSOperatorFrame::isKind(arguments, 1, "3DDPOINTS"))
        return CSOperatorFrame::wrongKinds("Error operator in does not exist for ", arguments);
    double confidence = 0.0;
    bool const inside = inP(CSOperatorFrame::as<CS3DDPoint>(arguments, 0),
                            CSOperatorFrame::as<CS3DDPoints>(arguments, 1), confidence);
    return CSOperatorFrame::makeBool(inside, confidence);
}
