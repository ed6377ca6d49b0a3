#ifndef CSSUPEQUALPLUGIN_H
#define CSSUPEQUALPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// ">=": whether the first number is greater than or equal to the second ("INT" or "DOUBLE" operands, an
// "INT" compared as a double beside a "DOUBLE").
class CSSupEqualPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSSupEqualPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
