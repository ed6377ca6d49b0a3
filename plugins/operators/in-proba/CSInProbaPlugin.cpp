/*
 * Tests a point against a zone and returns the answer with a confidence, both worked out by
 * CSZoneGeometry: the result of pointConfidence() is an input of inP_confidence(), which decides.
 */
#include "CSInProbaPlugin.h"

#include "CSOperatorFrame.h"
#include "CSZoneGeometry.h"

CSInProbaPlugin::CSInProbaPlugin()
{
    m_name = "inProba";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSInProbaPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    if (!CSOperatorFrame::isKind(arguments, 0, "3DDPOINT") || !CSOperatorFrame::isKind(arguments, 1, "3DDPOINTS"))
        return CSOperatorFrame::wrongKinds("Error operator in does not exist for ", arguments);
    CS3DDPoint const& point = CSOperatorFrame::as<CS3DDPoint>(arguments, 0);
    CS3DDPoints const& zone = CSOperatorFrame::as<CS3DDPoints>(arguments, 1);
    double confidence = 0.0;
    // pointConfidence() is evaluated as an argument, so it runs for inside points too.
    bool const inside = CSZoneGeometry::inP_confidence(point, zone, CSZoneGeometry::pointConfidence(point, zone),
                                                       confidence);
    return CSOperatorFrame::makeBool(inside, confidence);
}
