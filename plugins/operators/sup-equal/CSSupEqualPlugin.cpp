/*
 * Operator ">=": supplies the test and error text to compareNumbers().
 */
#include "CSSupEqualPlugin.h"

#include "CSOperatorFrame.h"

CSSupEqualPlugin::CSSupEqualPlugin()
{
    m_name = ">=";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSSupEqualPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // A generic lambda, so one body serves int and double operands.
    return CSOperatorFrame::compareNumbers(arguments, "Error operator >= does not exist for ",
                                           [](auto a, auto b) { return a >= b; });
}
