/*
 * Measures the distance between two point operands with the shared zone geometry and returns it as
 * a double value.
 */
#include "CSDistancePlugin.h"

#include "CSOperatorFrame.h"
#include "CSZoneGeometry.h"

CSDistancePlugin::CSDistancePlugin()
{
    m_name = "distance";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSDistancePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // Both kinds are tested before as<>() reads the operands as points; one mismatch is enough for
    // the error result.
    if (!CSOperatorFrame::isKind(arguments, 0, "3DDPOINT") || !CSOperatorFrame::isKind(arguments, 1, "3DDPOINT"))
        return CSOperatorFrame::wrongKinds("Error operator distance does not exist for ", arguments);
    return CSOperatorFrame::makeDouble(CSZoneGeometry::distance(CSOperatorFrame::as<CS3DDPoint>(arguments, 0),
                                                                CSOperatorFrame::as<CS3DDPoint>(arguments, 1)));
}
