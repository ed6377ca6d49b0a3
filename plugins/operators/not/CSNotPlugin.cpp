/*
 * Negates one boolean operand.
 */
#include "CSNotPlugin.h"

#include "CSOperatorFrame.h"

CSNotPlugin::CSNotPlugin()
{
    m_name = "!";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSNotPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // Numbers are not read as true or false: a kind other than "BOOL" gives the error result.
    if (!CSOperatorFrame::isKind(arguments, 0, "BOOL"))
        return CSOperatorFrame::wrongKind("Error operator ! does not exist for ",
                                          CSOperatorFrame::kindOf(arguments, 0));
    return CSOperatorFrame::makeBool(!CSOperatorFrame::as<CSBool>(arguments, 0).m_value);
}
