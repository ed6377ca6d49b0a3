/*
 * Supplies relateIntervals() with a test for nearly touching intervals.
 */
#include "CSMeetPlugin.h"

#include "CSOperatorFrame.h"

#include <cmath>

CSMeetPlugin::CSMeetPlugin()
{
    m_name = "meet";
    m_temporal = true;
    m_arity = 2;
}

CSSharedPtr<CSBasicType> CSMeetPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator meet does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                // An end at 12 and a start at 8 give 4 and hold,
                                                // though B has already started; exactly 5 holds too.
                                                return std::fabs(*a.m_end - *b.m_start) <= 5;
                                            });
}
