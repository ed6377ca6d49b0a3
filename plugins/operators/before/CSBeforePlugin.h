#ifndef CSBEFOREPLUGIN_H
#define CSBEFOREPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "before": A ends before, or less than five seconds after, B starts.
class CSBeforePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSBeforePlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
