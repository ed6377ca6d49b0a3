/*
 * Supplies relateIntervals() with a three-part test on the ends and starts.
 */
#include "CSOverlapPlugin.h"

#include "CSOperatorFrame.h"

CSOverlapPlugin::CSOverlapPlugin()
{
    m_name = "overlap";
    m_temporal = true;
}

CSSharedPtr<CSBasicType> CSOverlapPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    return CSOperatorFrame::relateIntervals(arguments, "Error operator overlap does not exist for ",
                                            [](CSInterval const& a, CSInterval const& b) {
                                                // A from 5 to 12 and B from 3 to 12 hold: 9 > -1, 0
                                                // < 1 and 2 > 0.
                                                return *a.m_end - *b.m_start > -1 && *a.m_end - *b.m_end < 1
                                                       && *a.m_start - *b.m_start > 0;
                                            });
}
