#ifndef CSDISPLACEMENTPLUGIN_H
#define CSDISPLACEMENTPLUGIN_H

#include "CS3DDPoint.h"
#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "displacement": how far a "3DDPOINT" moved in the x-y plane since its previous
// value (the newest entry of its history); 0 without history.
class CSDisplacementPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSDisplacementPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;

    // Distance between a and b in the x-y plane; z is ignored.
    static double distance3DProjectionXY(CS3DDPoint const& a, CS3DDPoint const& b);
};

#endif
