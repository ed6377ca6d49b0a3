#ifndef CSEQUALPLUGIN_H
#define CSEQUALPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "=": equality of two values of one kind (by the values' own comparison), or of
// an "INT" and a "DOUBLE" as numbers.
class CSEqualPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSEqualPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
