#ifndef CSINFPLUGIN_H
#define CSINFPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "<": whether the first number is less than the second ("INT" or "DOUBLE" operands, an
// "INT" compared as a double beside a "DOUBLE").
class CSInfPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSInfPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
