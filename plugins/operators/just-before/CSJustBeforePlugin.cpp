/*
 * Supplies relateIntervals() with the test for a short gap between two intervals.
 */
#include "CSJustBeforePlugin.h"

#include "CSOperatorFrame.h"

CSJustBeforePlugin::CSJustBeforePlugin()
{
    m_name = "justBefore";
    m_temporal = true;
}

CSSharedPtr<CSBasicType> CSJustBeforePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator before does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                double const d = *a.m_end - *b.m_start;
                                                // A gap makes d negative: an end at 95 and a start
                                                // at 100 give -5, true. Touching intervals (0) hold,
                                                // a gap of 10 does not.
                                                return -10 < d && d <= 0;
                                            });
}
