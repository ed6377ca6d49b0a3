/*
 * Returns the length of one interval as a double value, taken from the interval's own duration().
 */
#include "CSDurationPlugin.h"

#include "CSOperatorFrame.h"

CSDurationPlugin::CSDurationPlugin()
{
    m_name = "duration";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSDurationPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // The kind is settled first because as<>() then reads operand 0 as an interval.
    if (!CSOperatorFrame::isInterval(arguments, 0))
        return CSOperatorFrame::wrongKind("Error operator duration does not exist for ",
                                          CSOperatorFrame::kindOf(arguments, 0));
    return CSOperatorFrame::makeDouble(CSOperatorFrame::as<CSInterval>(arguments, 0).duration());
}
