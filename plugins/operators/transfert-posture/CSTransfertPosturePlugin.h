#ifndef CSTRANSFERTPOSTUREPLUGIN_H
#define CSTRANSFERTPOSTUREPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "NumberTransfertPosture": how often an "INT" attribute (a posture code) changed
// over its history, ignoring changes that follow each other too closely.
class CSTransfertPosturePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSTransfertPosturePlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
