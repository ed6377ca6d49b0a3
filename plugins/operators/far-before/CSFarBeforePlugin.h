/*
 * Declares the Qt plug-in class of the "farBefore" interval relation, used through the
 * CSOperatorInterfaceAbstract interface.
 */
#ifndef CSFARBEFOREPLUGIN_H
#define CSFARBEFOREPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "farBefore": A ends more than 500 seconds before B starts.
class CSFarBeforePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    // Sets the keyword and marks the operator as temporal, unlike the value and zone operators.
    CSFarBeforePlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
