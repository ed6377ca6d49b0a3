#ifndef CSSUPPLUGIN_H
#define CSSUPPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// ">": whether the first number is greater than the second ("INT" or "DOUBLE" operands, an
// "INT" compared as a double beside a "DOUBLE").
class CSSupPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSSupPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
