/*
 * Operator "!=": hands both operands to the shared value comparison, passing false where "="
 * passes true.
 */
#include "CSDiffPlugin.h"

#include "CSOperatorFrame.h"

CSDiffPlugin::CSDiffPlugin()
{
    m_name = "!=";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSDiffPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::compareValues(arguments, "Error operator != does not exist for ", false);
}
