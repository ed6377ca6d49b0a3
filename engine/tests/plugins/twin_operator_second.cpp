// Operator plug-in used by the engine tests: keyword "twin", like its sibling
// twin_operator_first.cpp, so that loading both shows which one is kept.

#include "CSBool.h"
#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

class TwinOperatorSecond : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    TwinOperatorSecond() { m_name = "twin"; }
    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>>) override
    {
        return std::make_shared<CSBool>(true);
    }
};

#include "twin_operator_second.moc"
