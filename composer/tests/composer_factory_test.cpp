/*
 * Checks the composer factory against a table of its five nodes, catalogue(), which holds the
 * title, type key, tags and description expected of each. The first test compares the factory's
 * listings with the toolkit factory's followed by the table, and the second creates a node from
 * each row and tries keys that must give none. The last two reach the same factory by other ways:
 * a call by name through Qt's meta-object, and the view factory that its constructor registers the
 * display with.
 */
#include "mroAbstractView.h"
#include "mroAbstractViewFactory.h"
#include "mroComposerFactory.h"
#include "mroComposerNode.h"
#include "vyrComposerFactory.h"
#include "vyrView.h"

#include <gtest/gtest.h>

#include <QMetaMethod>

#include <memory>

namespace {

// One expected node. The length repeats the size of the description as a plain number, so a wrong
// count of blanks shows up on its own.
struct CatalogueRow
{
    QString title;
    QString type;
    QStringList tags;
    QString description;
    int length;
};

// Writes the long run of blanks inside a description as a count. For the stream node, 44
// characters, 41 blanks and 42 characters make the 127 given in its row.
QString joined(const char* first, int blanks, const char* second)
{
    return QString::fromLatin1(first) + QString(blanks, QLatin1Char(' ')) + QString::fromLatin1(second);
}

const QList<CatalogueRow>& catalogue()
{
    static const QList<CatalogueRow> rows = {
        {"Stream node", "vyrDataStream", {"vyr", "stream", "camera", "folder"},
         joined("<p><strong>Stream abstraction:</strong><br/>", 41, "It can represent a camera or a folder.</p>"), 127},
        {"Acquisition node", "vyrProcessAcquisition", {"vyr", "acquisition", "stream", "image"},
         joined("<p><strong>Acquisition abstraction:</strong><br />", 45,
                "Choose the implementation you want to use to generate images from the stream.</p>"),
         176},
        {"Segmentation node", "vyrProcessSegmentation", {"vyr", "segmentation", "acquired image", "segmented image"},
         joined("<p><strong>Segmentation abstraction:</strong><br />", 45,
                "Choose the implementation you want to segment the acquired images.</p>"),
         166},
        {"Blobs generation node", "vyrProcessBlobsGeneration", {"vyr", "blobs generation", "segmented image", "blobs"},
         joined("<p><strong>Blobs generation abstraction:</strong><br />", 49,
                "Choose the implementation you want to use to generate the blobs.</p>"),
         172},
        {"Application display node", "vyrView", {"vyr", "view"},
         "<p>This is the only <strong>VYR application display</strong>.</p>", 65},
    };
    return rows;
}

} // namespace

TEST(ComposerFactory, CatalogueAddsTheFiveNodesAfterTheToolkitOnes)
{
    vyrComposerFactory factory;
    mroComposerFactory toolkit;

    // List equality also compares the order, so the toolkit's titles must come first and the five
    // rows must follow in table order.
    QStringList titles = toolkit.nodes();
    for (const CatalogueRow& row : catalogue())
        titles << row.title;
    EXPECT_EQ(factory.nodes(), titles);

    const auto descriptions = factory.descriptions();
    const auto tags = factory.tags();
    const auto types = factory.types();
    // The sizes add up only if none of the five titles is already used by the toolkit.
    EXPECT_EQ(types.size(), toolkit.types().size() + catalogue().size());
    for (const CatalogueRow& row : catalogue()) {
        SCOPED_TRACE(row.title.toStdString());
        EXPECT_EQ(types.value(row.title), row.type);
        EXPECT_EQ(tags.value(row.title), row.tags);
        EXPECT_EQ(descriptions.value(row.title), row.description);
        EXPECT_EQ(descriptions.value(row.title).size(), row.length);
    }
    // The stream description breaks its line with "<br/>", the three
    // process descriptions with "<br />".
    EXPECT_TRUE(descriptions.value("Stream node").contains("<br/>"));
    EXPECT_TRUE(descriptions.value("Segmentation node").contains("<br />"));
}

TEST(ComposerFactory, CreatesEachNodeByTypeKeyAndHandsOtherKeysToTheToolkit)
{
    vyrComposerFactory factory;
    for (const CatalogueRow& row : catalogue()) {
        // The created node belongs to the caller, here the unique_ptr.
        std::unique_ptr<mroComposerNode> node(factory.create(row.type));
        ASSERT_NE(node, nullptr) << row.type.toStdString();
        EXPECT_EQ(node->type(), row.type);
    }
    // A title is not a type key: the toolkit factory answers, and it knows
    // neither.
    EXPECT_EQ(factory.create(QStringLiteral("Stream node")), nullptr);
    EXPECT_EQ(factory.create(QString()), nullptr);
}

TEST(ComposerFactory, CreateIsAPublicSlotCallableByName)
{
    vyrComposerFactory factory;
    const QMetaObject* meta = factory.metaObject();
    // The lookup wants the normalized signature, in which a const QString& parameter is written as
    // QString. It gives -1 when there is no such method.
    const int index = meta->indexOfMethod("create(QString)");
    ASSERT_GE(index, 0);
    const QMetaMethod method = meta->method(index);
    EXPECT_EQ(method.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(method.access(), QMetaMethod::Public);
    EXPECT_EQ(method.parameterNames(), QList<QByteArray>{"type"});
    EXPECT_EQ(QByteArray(method.typeName()), QByteArray("mroComposerNode*"));

    mroComposerNode* created = nullptr;
    // A direct connection runs the slot before invokeMethod returns, so the pointer is filled in
    // by the next line; a queued call could not return a value.
    ASSERT_TRUE(QMetaObject::invokeMethod(&factory, "create", Qt::DirectConnection,
                                          Q_RETURN_ARG(mroComposerNode*, created),
                                          Q_ARG(QString, QStringLiteral("vyrProcessSegmentation"))));
    std::unique_ptr<mroComposerNode> node(created);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type(), QStringLiteral("vyrProcessSegmentation"));
}

TEST(ComposerFactory, RegistersThePlainDisplayUnderTheDisplayNodeTypeKey)
{
    vyrComposerFactory factory;
    // A second factory registers again; the view factory keeps the first.
    vyrComposerFactory second;
    EXPECT_EQ(factory.types().value("Application display node"), QStringLiteral("vyrView"));
    std::unique_ptr<mroAbstractView> view(mroAbstractViewFactory::instance()->create(QStringLiteral("vyrView")));
    // qobject_cast gives null for a null pointer too, so this one check covers both a missing view
    // and a view of another class.
    EXPECT_NE(qobject_cast<vyrView*>(view.get()), nullptr);
}
