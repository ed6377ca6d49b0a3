/*
 * Answers the temporal operator "and"; relateIntervals() checks both operands first, so the lambda
 * can dereference the stamps.
 */
#include "CSAndPlugin.h"

#include "CSOperatorFrame.h"

#include <cmath>

CSAndPlugin::CSAndPlugin()
{
    m_name = "and";
    m_temporal = true;
    m_arity = 2;
}

CSSharedPtr<CSBasicType> CSAndPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator and does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                // Ends at 12 and 16 hold, 12 and 17 do not.
                                                return std::fabs(*a.m_end - *b.m_end) < 5;
                                            });
}
