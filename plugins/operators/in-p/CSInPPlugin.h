#ifndef CSINPPLUGIN_H
#define CSINPPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "inP": "in" with a confidence that falls with the distance from an outside
// point to the zone's nearest vertex; traces its working on standard output.
class CSInPPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSInPPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
