/*
 * Declares the Qt plug-in class of the "distance" operator, used through the
 * CSOperatorInterfaceAbstract interface.
 */
#ifndef CSDISTANCEPLUGIN_H
#define CSDISTANCEPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "distance": the 3-D distance between two "3DDPOINT" values.
class CSDistancePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDistancePlugin();

    // Reads points at positions 0 and 1; another kind at either gives the error result.
    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
