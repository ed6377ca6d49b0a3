// The operator interface as a Qt plug-in interface: an operator object is a
// QObject that answers the interface identifier.

#include "CSAllTypes.h"
#include "CSOperatorInterfaceAbstract.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// Shows that an operator object, held only as a QObject, can be asked for its operator interface.
// The class joins both bases, and Q_INTERFACES lets the meta-object answer for the second one. The
// test casts the root pointer, checks the answers by identifier and by class name, then reads the
// fields and calls compute() through the interface.
class CSTruePlugin : public QObject, public CSOperatorInterfaceAbstract
{
    Q_OBJECT
    Q_INTERFACES(CSOperatorInterfaceAbstract)

public:
    CSTruePlugin()
    {
        m_name = "true";
        m_temporal = true;
    }
    CSSharedPtr<CSBasicType> compute(std::vector<CSSharedPtr<CSBasicType>>) override
    {
        return std::make_shared<CSBool>(true);
    }
};

} // namespace

TEST(OperatorInterface, OperatorAnswersTheIdentifier)
{
    CSTruePlugin plugin;
    QObject* root = &plugin;

    auto* byCast = qobject_cast<CSOperatorInterfaceAbstract*>(root);
    ASSERT_NE(byCast, nullptr);
    // With two bases the interface part has its own address inside the object, so the comparison
    // uses the pointer converted by the compiler, not root.
    EXPECT_EQ(byCast, static_cast<CSOperatorInterfaceAbstract*>(&plugin));
    EXPECT_EQ(root->qt_metacast("orvek.quvar.kiv.CSOperatorInterfaceAbstract/1.0"), byCast);
    EXPECT_EQ(root->qt_metacast("CSOperatorInterfaceAbstract"), byCast);
    EXPECT_EQ(root->qt_metacast("other.interface/1.0"), nullptr);

    EXPECT_EQ(byCast->m_name, "true");
    EXPECT_TRUE(byCast->m_temporal);
    EXPECT_EQ(byCast->m_arity, 0);
    EXPECT_TRUE(byCast->m_signatures.empty());
    EXPECT_TRUE(byCast->m_rewritings.empty());
    CSSharedPtr<CSBasicType> result = byCast->compute({});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->m_type, "BOOL");
}

#include "operator_interface_test.moc"
