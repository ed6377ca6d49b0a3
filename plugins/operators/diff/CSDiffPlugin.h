#ifndef CSDIFFPLUGIN_H
#define CSDIFFPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "!=": inequality of two values of one kind (by the values' own comparison), or
// of an "INT" and a "DOUBLE" as numbers; values that cannot be compared give false.
class CSDiffPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDiffPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
