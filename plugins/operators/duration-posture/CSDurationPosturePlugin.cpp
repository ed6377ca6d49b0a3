/*
 * Measures the run of equal values at the newest end of an integer's history, prints its length
 * and returns it as an integer value.
 */
#include "CSDurationPosturePlugin.h"

#include "CSOperatorFrame.h"

#include <iostream>

CSDurationPosturePlugin::CSDurationPosturePlugin()
{
    m_name = "DurationLastPosture";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSDurationPosturePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    // An empty string means that no wrong kind was found, so arguments[0] can be read below.
    std::string const wrong = CSOperatorFrame::nonIntegerKind(arguments);
    if (!wrong.empty())
        return CSOperatorFrame::wrongKind("Error operator DurationLastPosture does not exist for ", wrong);

    int const value = CSOperatorFrame::as<CSInt>(arguments, 0).m_value;
    std::vector<int> const history = CSOperatorFrame::integerHistory(*arguments[0]);

    // Earlier updates, newest first, that held the current value.
    int count = 0;
    // Older runs do not count: value 2 with history 2, 1, 2, 2 (oldest first) gives 2.
    for (auto entry = history.rbegin(); entry != history.rend() && *entry == value; ++entry)
        ++count;
    std::cout << "DurationLastPosture: " << count << std::endl;
    return CSOperatorFrame::makeInt(count);
}
