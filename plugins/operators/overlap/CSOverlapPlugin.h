#ifndef CSOVERLAPPLUGIN_H
#define CSOVERLAPPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "overlap": A starts strictly after B, ends no later than one second after B
// ends and later than one second before B starts.
class CSOverlapPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSOverlapPlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
