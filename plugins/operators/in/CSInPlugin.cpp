/*
 * Answers whether a point lies in a zone, using the same CSZoneGeometry::in() test that "inP"
 * starts from.
 */
#include "CSInPlugin.h"

#include "CSOperatorFrame.h"
#include "CSZoneGeometry.h"

CSInPlugin::CSInPlugin()
{
    m_name = "in";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSInPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // The point must come first and the zone second; swapped operands give the error result.
    if (!CSOperatorFrame::isKind(arguments, 0, "3DDPOINT") || !CSOperatorFrame::isKind(arguments, 1, "3DDPOINTS"))
        return CSOperatorFrame::wrongKinds("Error operator in does not exist for ", arguments);
    return CSOperatorFrame::makeBool(CSZoneGeometry::in(CSOperatorFrame::as<CS3DDPoint>(arguments, 0),
                                                        CSOperatorFrame::as<CS3DDPoints>(arguments, 1)));
}
