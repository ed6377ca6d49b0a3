/*
 * Operator "=": hands both operands to the shared value comparison, passing true where "!=" passes
 * false.
 */
#include "CSEqualPlugin.h"

#include "CSOperatorFrame.h"

CSEqualPlugin::CSEqualPlugin()
{
    m_name = "=";
    m_temporal = false;
    m_arity = 2;
}

CSSharedPtr<CSBasicType> CSEqualPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::compareValues(arguments, "Error operator = does not exist for ", true);
}
