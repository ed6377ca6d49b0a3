#include "CSTransfertPosturePlugin.h"

#include "CSOperatorFrame.h"

#include <cstddef>
#include <iostream>

CSTransfertPosturePlugin::CSTransfertPosturePlugin()
{
    m_name = "NumberTransfertPosture";
    m_temporal = false;
}

CSSharedPtr<CSBasicType> CSTransfertPosturePlugin::compute(std::vector<CSSharedPtr<CSBasicType>> arguments)
{
    std::string const wrong = CSOperatorFrame::nonIntegerKind(arguments);
    if (!wrong.empty())
        return CSOperatorFrame::wrongKind("Error operator NumberTransfertPosture does not exist for ", wrong);

    int const value = CSOperatorFrame::as<CSInt>(arguments, 0).m_value;
    std::vector<int> const history = CSOperatorFrame::integerHistory(*arguments[0]);

    // At most the 120 oldest entries count, and of those the newest is left
    // out; they are visited from the newest to the oldest. A differing value
    // is a change only when three entries have gone by since the last change
    // (or the start); before that it is passed over.
    int count = 0;
    if (!history.empty()) {
        std::size_t const considered = history.size() <= 120 ? history.size() : 120;
        int reference = value;
        int run = 0;
        for (std::size_t i = considered - 1; i-- > 0;) {
            int const entry = history[i];
            if (entry == reference || run < 3) {
                ++run;
            } else {
                ++count;
                reference = entry;
                run = 0;
            }
        }
    }
    std::cout << "NbTransfertB: " << count << std::endl;
    return CSOperatorFrame::makeInt(count);
}
