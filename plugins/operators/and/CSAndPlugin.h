#ifndef CSANDPLUGIN_H
#define CSANDPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "and": the two intervals end less than five seconds apart.
class CSAndPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSAndPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
