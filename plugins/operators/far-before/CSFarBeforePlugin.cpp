/*
 * Supplies relateIntervals() with the test for a long gap between two intervals.
 */
#include "CSFarBeforePlugin.h"

#include "CSOperatorFrame.h"

CSFarBeforePlugin::CSFarBeforePlugin()
{
    m_name = "farBefore";
    m_temporal = true;
}

CSSharedPtr<CSBasicType> CSFarBeforePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator before does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                // The limit is strict: an end at 100 and a start at
                                                // 601 give -501 and hold, a start at 600 does not.
                                                return *a.m_end - *b.m_start < -500;
                                            });
}
