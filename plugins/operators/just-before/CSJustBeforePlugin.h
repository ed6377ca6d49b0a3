#ifndef CSJUSTBEFOREPLUGIN_H
#define CSJUSTBEFOREPLUGIN_H

#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

// "justBefore": A ends at most ten seconds (exclusive) before B starts, and not
// after.
class CSJustBeforePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSJustBeforePlugin();

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>> arguments) override;
};

#endif
