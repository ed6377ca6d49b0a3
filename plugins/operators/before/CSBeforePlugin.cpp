/*
 * Answers the temporal operator "before" through relateIntervals(), which refuses intervals
 * lacking a stamp.
 */
#include "CSBeforePlugin.h"

#include "CSOperatorFrame.h"

CSBeforePlugin::CSBeforePlugin()
{
    m_name = "before";
    m_temporal = true;
}

CSSharedPtr<CSBasicType> CSBeforePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator before does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                // Signed, so any earlier end holds; an end at 10
                                                // allows a start at 6, not 5.
                                                return *a.m_end - *b.m_start < 5;
                                            });
}
