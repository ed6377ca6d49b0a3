// An operator whose keyword "same" is shared by two test libraries; its
// result (SAME_TEST_RESULT) tells which of them was kept.

#include "CSAllTypes.h"
#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

#include <memory>

class CSSameTestPlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CSOperatorInterfaceAbstract_iid)
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSSameTestPlugin() { m_name = "same"; }

    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>>) override
    {
        return std::make_shared<CSInt>(SAME_TEST_RESULT);
    }
};

#include "CSSameTestPlugin.moc"
