#ifndef CSINPROBAPLUGIN_H
#define CSINPROBAPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "inProba": "in" with a confidence, for an outside point, from its distance to
// the border near the nearest vertex weighed by a Gaussian prior over the zone.
class CSInProbaPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSInProbaPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
