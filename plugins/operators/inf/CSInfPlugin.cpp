/*
 * Operator "<": supplies a strict test to compareNumbers(), so equal numbers give false.
 */
#include "CSInfPlugin.h"

#include "CSOperatorFrame.h"

CSInfPlugin::CSInfPlugin()
{
    m_name = "<";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSInfPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // Generic, so int and double share it.
    return CSOperatorFrame::compareNumbers(arguments, "Error operator < does not exist for ",
                                           [](auto a, auto b) { return a < b; });
}
