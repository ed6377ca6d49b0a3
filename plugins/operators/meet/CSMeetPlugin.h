#ifndef CSMEETPLUGIN_H
#define CSMEETPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "meet": A ends at most five seconds from B's start, on either side.
class CSMeetPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSMeetPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
