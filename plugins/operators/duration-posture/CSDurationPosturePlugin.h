#ifndef CSDURATIONPOSTUREPLUGIN_H
#define CSDURATIONPOSTUREPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "DurationLastPosture": for how many earlier updates an "INT" attribute (a
// posture code) has held its current value.
class CSDurationPosturePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDurationPosturePlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
