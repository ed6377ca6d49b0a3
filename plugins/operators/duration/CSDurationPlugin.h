#ifndef CSDURATIONPLUGIN_H
#define CSDURATIONPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "duration": the length of an "INTERVAL" in seconds (negative when it ends
// before it starts).
class CSDurationPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDurationPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
