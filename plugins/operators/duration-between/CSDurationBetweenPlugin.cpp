#include "CSDurationBetweenPlugin.h"

#include "CSOperatorFrame.h"

namespace {

// Seconds from the end of a to the start of b when b starts after a ends,
// minus the seconds from the end of b to the start of a when a starts after
// b ends, else 0 (the intervals overlap, or a difference is not a number).
double duration_between(CSInterval const& a, CSInterval const& b)
{
    double const d1 = *b.m_start - *a.m_end;
    if (d1 >= 0)
        return d1;
    double const d2 = *a.m_start - *b.m_end;
    if (d2 >= 0)
        return -d2;
    return 0.0;
}

} // namespace

CSDurationBetweenPlugin::CSDurationBetweenPlugin()
{
    m_name = "duration_between";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSDurationBetweenPlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    if (!CSOperatorFrame::isInterval(arguments, 0) || !CSOperatorFrame::isInterval(arguments, 1))
        return CSOperatorFrame::wrongKinds("Error operator duration_between does not exist for ", arguments,
                                           " and ");
    return CSOperatorFrame::makeDouble(duration_between(CSOperatorFrame::as<CSInterval>(arguments, 0),
                                                        CSOperatorFrame::as<CSInterval>(arguments, 1)));
}
