/*
 * Measures how far a point moved in the x-y plane by comparing the operand with its own history;
 * no second operand is read.
 */
#include "CSDisplacementPlugin.h"

#include "CSOperatorFrame.h"

#include <cmath>

CSDisplacementPlugin::CSDisplacementPlugin()
{
    m_name = "displacement";
    m_temporal = false;
}

double CSDisplacementPlugin::distance3DProjectionXY(CS3DDPoint const& a, CS3DDPoint const& b)
{
    double const dx = a.m_x - b.m_x;
    double const dy = a.m_y - b.m_y;
    return std::sqrt(dx * dx + dy * dy);
}

CSSharedPtr<CSBasicType> CSDisplacementPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    char const* prefix = "Error operator displacement does not exist for ";
    if (!CSOperatorFrame::isKind(arguments, 0, "3DDPOINT"))
        return CSOperatorFrame::wrongKind(prefix, CSOperatorFrame::kindOf(arguments, 0));
    CS3DDPoint const& point = CSOperatorFrame::as<CS3DDPoint>(arguments, 0);
    // Returning here also keeps rbegin() below from being dereferenced on an empty history.
    if (point.h_value.empty())
        return CSOperatorFrame::makeDouble(0.0);

    // The newest history entry is the attribute's previous value.
    CSSharedPtr<CSBasicType> const& previous = point.h_value.rbegin()->second;
    // Checked before the static_cast below, which does not test the type itself; a null entry is
    // reported as "none".
    if (!previous || previous->m_type != "3DDPOINT")
        return CSOperatorFrame::wrongKind(prefix, previous ? previous->m_type : std::string("none"));
    // A move from (0, 0, 0) to (3, 4, 9) gives 5.
    return CSOperatorFrame::makeDouble(
        distance3DProjectionXY(static_cast<CS3DDPoint const&>(*previous), point));
}
