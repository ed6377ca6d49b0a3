#ifndef CSINPLUGIN_H
#define CSINPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "in": whether a "3DDPOINT" lies in (or on the border of) a "3DDPOINTS" zone.
class CSInPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSInPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
