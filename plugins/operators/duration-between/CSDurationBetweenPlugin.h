#ifndef CSDURATIONBETWEENPLUGIN_H
#define CSDURATIONBETWEENPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "duration_between": the gap in seconds from the end of interval A to the start
// of interval B; negative when B ends before A starts, 0 when they overlap.
class CSDurationBetweenPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDurationBetweenPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
