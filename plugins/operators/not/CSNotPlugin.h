#ifndef CSNOTPLUGIN_H
#define CSNOTPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "!": the negation of a "BOOL" value (its confidence is not carried over).
class CSNotPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSNotPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
