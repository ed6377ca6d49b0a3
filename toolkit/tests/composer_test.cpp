/*
 * Tests the composer's ports and leaf nodes. The port tests link int emitters and receivers and
 * check which value a receiver reads and that both ends forget a link. The leaf tests use small
 * node classes whose types are registered once with the process, data and view factories, then
 * follow a pick through to the instance created. Instances from process() and data() are held in
 * unique_ptr because the caller owns them, while a view stays with its node.
 */
#include "mroAbstractData.h"
#include "mroAbstractDataFactory.h"
#include "mroAbstractProcess.h"
#include "mroAbstractProcessFactory.h"
#include "mroAbstractView.h"
#include "mroAbstractViewFactory.h"
#include "mroComposerFactory.h"
#include "mroComposerNodeLeafData.h"
#include "mroComposerNodeLeafProcess.h"
#include "mroComposerNodeLeafView.h"
#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using IntEmitter = mroComposerTransmitterEmitter<int>;
using IntReceiver = mroComposerTransmitterReceiver<int>;

// The smallest concrete data type; its own class lets a test tell by dynamic_cast what the factory
// made.
class TestData : public mroAbstractData
{
public:
    TestData* clone() const override { return new TestData; }
};

// Process leaf bound to the family "composerTestFamily", so its implementations come from the
// types registered under that name.
class ProcessNode : public mroComposerNodeLeafProcess
{
public:
    QString type() const override { return QStringLiteral("processNode"); }
    QString titleHint() const override { return QStringLiteral("Process"); }
    void run() override {}
    bool isAbstractProcess() const override { return true; }
    QString abstractProcessType() const override { return QStringLiteral("composerTestFamily"); }
};

// Data leaf bound to the family "composerTestData".
class DataNode : public mroComposerNodeLeafData
{
public:
    QString type() const override { return QStringLiteral("dataNode"); }
    QString titleHint() const override { return QStringLiteral("Data"); }
    void run() override {}
    bool isAbstractData() const override { return true; }
    QString abstractDataType() const override { return QStringLiteral("composerTestData"); }
};

// View leaf that keeps the default of no abstract type; the tests name the view type directly.
class ViewNode : public mroComposerNodeLeafView
{
public:
    QString type() const override { return QStringLiteral("viewNode"); }
    QString titleHint() const override { return QStringLiteral("View"); }
    void run() override {}
};

mroAbstractProcess* newProcess()
{
    return new mroAbstractProcess;
}

mroAbstractData* newData()
{
    return new TestData;
}

// Counts the CountedView objects in existence. The view test expects exact numbers, so each test
// that creates such views must leave it at 0.
int viewsAlive = 0;

class CountedView : public mroAbstractView
{
public:
    CountedView() { ++viewsAlive; }
    ~CountedView() override { --viewsAlive; }
};

mroAbstractView* newCountedView()
{
    return new CountedView;
}

// Process types of two families; the nodes list only their own family's.
class ComposerLeaves : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite, so each type is registered a single time.
    static void SetUpTestSuite()
    {
        auto* processes = mroAbstractProcessFactory::instance();
        // B is registered before A on purpose of the order test: a list in registration order
        // would differ from the sorted one.
        processes->registerProcessType(QStringLiteral("composerTestB"), newProcess, QStringLiteral("composerTestFamily"));
        processes->registerProcessType(QStringLiteral("composerTestA"), newProcess, QStringLiteral("composerTestFamily"));
        processes->registerProcessType(QStringLiteral("composerOther"), newProcess, QStringLiteral("otherFamily"));
        mroAbstractDataFactory::instance()->registerDataType(QStringLiteral("composerTestDataA"), newData,
                                                             QStringLiteral("composerTestData"));
        mroAbstractViewFactory::instance()->registerViewType(QStringLiteral("composerCountedView"), newCountedView);
    }
};

} // namespace

TEST(ComposerTransmitter, LinksOnlyEmittersToReceiversOfTheSameType)
{
    IntEmitter emitter;
    IntReceiver receiver;
    mroComposerTransmitterReceiver<double> otherType;
    IntEmitter secondEmitter;

    // Refused for direction: the first argument has to be the emitter.
    EXPECT_FALSE(mroComposerTransmitter::link(&receiver, &emitter));
    // The directions fit, but the receiver's dynamic_cast to an emitter of double fails for an
    // emitter of int.
    EXPECT_FALSE(mroComposerTransmitter::link(&emitter, &otherType));
    EXPECT_FALSE(mroComposerTransmitter::link(&emitter, &secondEmitter));
    // The refused calls must not leave half a link on the receiver's side.
    EXPECT_FALSE(receiver.isConnected());

    EXPECT_TRUE(mroComposerTransmitter::link(&emitter, &receiver));
    // A repeated link is refused, so each list holds its partner once and a single unlink() is
    // enough.
    EXPECT_FALSE(mroComposerTransmitter::link(&emitter, &receiver));
    EXPECT_TRUE(receiver.isConnected());
    EXPECT_EQ(emitter.links(), QList<mroComposerTransmitter*>{&receiver});

    EXPECT_TRUE(mroComposerTransmitter::unlink(&emitter, &receiver));
    EXPECT_FALSE(mroComposerTransmitter::unlink(&emitter, &receiver));
    EXPECT_FALSE(receiver.isConnected());
    EXPECT_TRUE(emitter.links().isEmpty());
}

TEST(ComposerTransmitter, ReceiverReadsThePublishedValueTheSetValueOrAnEmptyOne)
{
    IntReceiver receiver;
    // With no link and no set value, data() gives int(), which is 0.
    EXPECT_EQ(receiver.data(), 0);

    receiver.setData(7);
    EXPECT_TRUE(receiver.isConnected());
    EXPECT_EQ(receiver.data(), 7);

    // A linked emitter that publishes nothing yet leaves the set value.
    auto silent = std::make_unique<IntEmitter>();
    IntEmitter publishing;
    int value = 42;
    ASSERT_TRUE(mroComposerTransmitter::link(silent.get(), &receiver));
    ASSERT_TRUE(mroComposerTransmitter::link(&publishing, &receiver));
    // Both linked emitters hold a null address, so the loop passes over them and the set value 7
    // remains.
    EXPECT_EQ(receiver.data(), 7);

    // The published value is read in place, not copied.
    publishing.setData(&value);
    // The addresses are compared, since equal values alone would not rule out a copy.
    EXPECT_EQ(&receiver.data(), &value);
    value = 43;
    EXPECT_EQ(receiver.data(), 43);

    publishing.clearData();
    // Takes away the set value 7 as well; without this line data() would fall back to it.
    receiver.clearData();
    // The links alone count as a connection, even while neither emitter publishes.
    EXPECT_TRUE(receiver.isConnected());
    EXPECT_EQ(receiver.data(), 0);

    // An emitter that goes takes its link with it.
    silent.reset();
    EXPECT_EQ(receiver.links(), QList<mroComposerTransmitter*>{&publishing});
}

TEST(ComposerTransmitter, ReceiverThatGoesUnlinksItsEmitters)
{
    IntEmitter emitter;
    {
        // The inner scope destroys the receiver first, while the emitter is still there to be
        // checked.
        IntReceiver receiver;
        ASSERT_TRUE(mroComposerTransmitter::link(&emitter, &receiver));
    }
    EXPECT_TRUE(emitter.links().isEmpty());
}

TEST_F(ComposerLeaves, ProcessLeafListsItsFamilyAndHandsOverANewInstancePerPick)
{
    ProcessNode node;
    // Sorted by name, and without "composerOther", which belongs to another family.
    EXPECT_EQ(node.implementations(), (QStringList{"composerTestA", "composerTestB"}));
    EXPECT_FALSE(node.implementationHasChanged());
    // Nothing is picked yet, so the result is null; the unique_ptr would free an instance if one
    // came back.
    EXPECT_EQ(std::unique_ptr<mroAbstractProcess>(node.process()), nullptr);

    node.setCurrentImplementation(QStringLiteral("composerTestB"));
    EXPECT_TRUE(node.implementationHasChanged());
    std::unique_ptr<mroAbstractProcess> first(node.process());
    EXPECT_NE(first, nullptr);
    // The process() call above ended the change mark.
    EXPECT_FALSE(node.implementationHasChanged());

    // Picking the same implementation again is no change.
    node.setCurrentImplementation(QStringLiteral("composerTestB"));
    EXPECT_FALSE(node.implementationHasChanged());

    // A name that was never registered is accepted as a pick and marks a change; only process()
    // shows that nothing can be created from it.
    node.setCurrentImplementation(QStringLiteral("unknownType"));
    EXPECT_TRUE(node.implementationHasChanged());
    EXPECT_EQ(std::unique_ptr<mroAbstractProcess>(node.process()), nullptr);
    // The failed creation leaves the pick as it was.
    EXPECT_EQ(node.currentImplementation(), QStringLiteral("unknownType"));
}

TEST_F(ComposerLeaves, DefaultImplementationIsTheFirstAndNeverReplacesAPick)
{
    ProcessNode fresh;
    // Nothing is picked, so the first implementation in sorted order is taken: A, although B was
    // registered earlier.
    fresh.enableDefaultImplementation();
    EXPECT_EQ(fresh.currentImplementation(), QStringLiteral("composerTestA"));
    // The default counts as a change just like a pick by the user.
    EXPECT_TRUE(fresh.implementationHasChanged());

    ProcessNode picked;
    picked.setCurrentImplementation(QStringLiteral("composerTestB"));
    // Has no effect here because B is already picked.
    picked.enableDefaultImplementation();
    EXPECT_EQ(picked.currentImplementation(), QStringLiteral("composerTestB"));
}

TEST_F(ComposerLeaves, DataLeafCreatesThePickedDataType)
{
    DataNode node;
    EXPECT_EQ(node.implementations(), QStringList{"composerTestDataA"});
    EXPECT_EQ(std::unique_ptr<mroAbstractData>(node.data()), nullptr);
    node.setCurrentImplementation(QStringLiteral("composerTestDataA"));
    std::unique_ptr<mroAbstractData> data(node.data());
    // The cast gives null both for a missing object and for one of another class, so this checks
    // creation and type at once.
    EXPECT_NE(dynamic_cast<TestData*>(data.get()), nullptr);
    EXPECT_FALSE(node.implementationHasChanged());
}

TEST_F(ComposerLeaves, ViewLeafOwnsTheViewItCreated)
{
    {
        ViewNode node;
        EXPECT_EQ(node.view(), nullptr);
        // An unknown type gives null and leaves the node without a view.
        EXPECT_EQ(node.createView(QStringLiteral("noSuchView")), nullptr);
        mroAbstractView* view = node.createView(QStringLiteral("composerCountedView"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(node.view(), view);
        EXPECT_EQ(viewsAlive, 1);
        // The node deletes its first view before creating the second, so the count goes from 1 to
        // 0 and back to 1. The pointer in view is no longer valid after this line.
        node.createView(QStringLiteral("composerCountedView"));
        EXPECT_EQ(viewsAlive, 1);
    }
    // The node's destructor deleted the last view when the scope ended.
    EXPECT_EQ(viewsAlive, 0);
}

TEST(ComposerFactory, ToolkitFactoryOffersNoNodeOfItsOwn)
{
    // The base factory is empty: its lists hold nothing and create() answers any name with null.
    mroComposerFactory factory;
    EXPECT_TRUE(factory.nodes().isEmpty());
    EXPECT_TRUE(factory.descriptions().isEmpty());
    EXPECT_TRUE(factory.tags().isEmpty());
    EXPECT_TRUE(factory.types().isEmpty());
    EXPECT_EQ(factory.create(QStringLiteral("anything")), nullptr);
}
