/*
 * Runs composer nodes alone or in a linked pair and checks what their ports hold afterwards. A
 * test sets values on the inputs, picks an implementation by name where the node needs one, calls
 * run() and reads the outputs, which are pointers that stay null while nothing is published. The
 * test processes count their creations, deletions and calls in the shared Probe, whose succeed
 * flag also decides what they return. Their names must be registered before a node can pick them,
 * which the test program's global environment does.
 */
#include "ComposerTestPorts.h"
#include "ComposerTestProcesses.h"

#include "LogCapture.h"
#include "mroAbstractDataFactory.h"
#include "mroComposerNodeLeafData.h"
#include "mroComposerNodeLeafProcess.h"
#include "mroComposerNodeLeafView.h"
#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrComposerFactory.h"
#include "vyrComposerMetaTypes.h"
#include "vyrView.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <opencv2/imgproc.hpp>

#include <memory>

using composerTest::Probe;
using vyrTest::LogCapture;

using composerTest::input;
using composerTest::output;

namespace {

using ImagePtr = QSharedPointer<vyrDataImage>;
using StreamPtr = QSharedPointer<vyrAbstractDataStream>;
using BlobList = QList<QSharedPointer<vyrDataBlob>>;

// One factory, built at the first call, serves all the tests of the program; the node it makes
// belongs to the caller.
std::unique_ptr<mroComposerNode> makeNode(const QString& type)
{
    static vyrComposerFactory factory;
    return std::unique_ptr<mroComposerNode>(factory.create(type));
}

// Casting to a reference throws std::bad_cast for a node that runs no process, where a pointer
// cast would give a null to check.
mroComposerNodeLeafProcess& asProcess(mroComposerNode& node)
{
    return dynamic_cast<mroComposerNodeLeafProcess&>(node);
}

ImagePtr imageOf(const cv::Mat& m)
{
    ImagePtr image(new vyrDataImage);
    image->setImage(m);
    return image;
}

// Probe is one static object for the whole program, so without this reset the counts left by one
// test would add to those of the next.
class ComposerNodes : public ::testing::Test
{
protected:
    void SetUp() override { Probe::reset(); }
};

// A stream implementation of its own, picked from the data factory.
class TestStream : public vyrAbstractDataStream
{
};

mroAbstractData* createTestStream()
{
    return new TestStream;
}

} // namespace

TEST(ComposerNodePorts, TypesTitlesAndLabelsOfTheFiveNodes)
{
    struct Row
    {
        QString type;
        QString title;
        QStringList inputs;
        QStringList outputs;
        QString abstractType;
        bool isAbstract;
    };
    // The view is the one row that is not abstract: its type key and its abstract type are the
    // same name, so there is no implementation to pick.
    const QList<Row> rows = {
        {"vyrDataStream", "Stream", {"url", "device", "fps", "resolution"}, {"stream"}, "vyrAbstractDataStream", true},
        {"vyrProcessAcquisition", "Acquisition", {"stream"}, {"image", "depth"}, "vyrAbstractProcessAcquisition", true},
        {"vyrProcessSegmentation", "Segmentation", {"image"}, {"segmentation"}, "vyrAbstractProcessSegmentation", true},
        {"vyrProcessBlobsGeneration", "BlobsGeneration", {"segmentation", "minArea", "minDimension"}, {"blobs"},
         "vyrAbstractProcessBlobsGeneration", true},
        {"vyrView", "View", {"image", "segmentation", "blobs"}, {}, "vyrView", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type.toStdString());
        auto node = makeNode(row.type);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->titleHint(), row.title);
        // The sizes are asserted, not just expected, because the loops below index the ports and
        // the expected labels together.
        ASSERT_EQ(node->receivers().size(), row.inputs.size());
        ASSERT_EQ(node->emitters().size(), row.outputs.size());
        for (int i = 0; i < row.inputs.size(); ++i)
            EXPECT_EQ(node->inputLabelHint(i), row.inputs[i]);
        for (int i = 0; i < row.outputs.size(); ++i)
            EXPECT_EQ(node->outputLabelHint(i), row.outputs[i]);
        // Past the port tables the toolkit's own hints apply.
        const int in = row.inputs.size();
        const int out = row.outputs.size();
        // The call qualified with mroComposerNode runs the base class's own version, so the node's
        // answer one past its last port, for example input 4 of the stream node, is compared with
        // the toolkit's.
        EXPECT_EQ(node->inputLabelHint(in), node->mroComposerNode::inputLabelHint(in));
        EXPECT_EQ(node->outputLabelHint(out), node->mroComposerNode::outputLabelHint(out));
        // No node here has more than two outputs, so index 2 lies past the end for each of them,
        // whatever the size of its own table.
        EXPECT_EQ(node->outputLabelHint(2), node->mroComposerNode::outputLabelHint(2));

        // The three kinds of leaf node name their queries differently, so the kind is found by
        // casts; a node that is neither data nor process must be a view.
        if (auto* data = dynamic_cast<mroComposerNodeLeafData*>(node.get())) {
            EXPECT_EQ(data->isAbstractData(), row.isAbstract);
            EXPECT_EQ(data->abstractDataType(), row.abstractType);
        } else if (auto* process = dynamic_cast<mroComposerNodeLeafProcess*>(node.get())) {
            EXPECT_EQ(process->isAbstractProcess(), row.isAbstract);
            EXPECT_EQ(process->abstractProcessType(), row.abstractType);
        } else {
            auto* view = dynamic_cast<mroComposerNodeLeafView*>(node.get());
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->isAbstractView(), row.isAbstract);
            EXPECT_EQ(view->abstractViewType(), row.abstractType);
        }
    }
}

TEST(ComposerNodePorts, PortTypesAreRegisteredUnderTheirNamesAndOutputsCarryPointers)
{
    vyrComposerRegisterMetaTypes();
    // type() looks a name up at run time and gives 0 for an unknown one, while qMetaTypeId gives
    // the id of the C++ type. Equal ids show that the name leads to that very type.
    EXPECT_EQ(QMetaType::type("QSharedPointer< vyrDataImage >"), qMetaTypeId<ImagePtr>());
    EXPECT_EQ(QMetaType::type("QSharedPointer< vyrDataImage >*"), qMetaTypeId<ImagePtr*>());
    EXPECT_EQ(QMetaType::type("QSharedPointer< vyrAbstractDataStream >"), qMetaTypeId<StreamPtr>());
    EXPECT_EQ(QMetaType::type("QSharedPointer< vyrAbstractDataStream >*"), qMetaTypeId<StreamPtr*>());
    EXPECT_EQ(QMetaType::type("QList< QSharedPointer< vyrDataBlob > >"), qMetaTypeId<BlobList>());
    EXPECT_EQ(QMetaType::type("QList< QSharedPointer< vyrDataBlob > >*"), qMetaTypeId<BlobList*>());

    auto acquisition = makeNode("vyrProcessAcquisition");
    auto* image = output<ImagePtr>(*acquisition, 0);
    ASSERT_NE(image, nullptr);
    // The variant of an output holds the address of the value, not the value, hence the star at
    // the end of the name.
    EXPECT_EQ(image->variant().userType(), QMetaType::type("QSharedPointer< vyrDataImage >*"));
    // The node made here lives until the check is done and takes its ports with it, so the port
    // pointer must not be kept beyond this line.
    ASSERT_NE(input<qlonglong>(*makeNode("vyrDataStream"), 2), nullptr);
    ASSERT_NE(output<BlobList>(*makeNode("vyrProcessBlobsGeneration"), 0), nullptr);
}

TEST(ComposerStreamNode, PublishesAStreamOnlyWithEitherUrlOrDevice)
{
    const QString both = QStringLiteral("You can't assign an url AND a device number to the stream.");
    const QString neither = QStringLiteral("You need to assign an url OR a device number to the stream.");
    // An empty warning marks a case in which a stream must be published.
    struct Case
    {
        const char* name;
        bool url;
        bool device;
        QString warning;
    };
    const Case cases[] = {
        {"both", true, true, both},
        {"neither", false, false, neither},
        {"url only", true, false, QString()},
        {"device only", false, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = makeNode("vyrDataStream");
        if (c.url)
            input<QString>(*node, 0)->setData(QStringLiteral("/data/clip.avi"));
        if (c.device)
            input<QString>(*node, 1)->setData(QStringLiteral("ASUS_1"));
        auto* stream = output<StreamPtr>(*node, 0);
        for (int run = 0; run < 2; ++run) {
            // The capture starts anew for each run; one capture around both runs would hold the
            // warning twice and the comparison below would fail.
            LogCapture log = LogCapture::warnings();
            node->run();
            if (!c.warning.isEmpty()) {
                // Warned on every run, and nothing published.
                EXPECT_EQ(log.texts(17), QStringList{c.warning});
                EXPECT_EQ(stream->data(), nullptr);
            }
        }
        if (!c.warning.isEmpty())
            continue;
        // There are two levels to check: the output must point to a shared pointer, and that
        // shared pointer must hold a stream.
        ASSERT_NE(stream->data(), nullptr);
        const StreamPtr& published = *stream->data();
        ASSERT_FALSE(published.isNull());
        if (c.url) {
            // A default stream keeps its default device.
            EXPECT_EQ(published->url(), QUrl("/data/clip.avi"));
            EXPECT_EQ(published->device(), QStringLiteral("Default"));
        } else {
            EXPECT_EQ(published->device(), QStringLiteral("ASUS_1"));
            EXPECT_TRUE(published->url().isEmpty());
        }
    }
}

TEST(ComposerStreamNode, PickedImplementationReplacesTheStream)
{
    // The name is registered in the shared data factory, so it remains there for tests run later
    // in the same program.
    mroAbstractDataFactory::instance()->registerDataType(QStringLiteral("testStream"), createTestStream,
                                                         QStringLiteral("vyrAbstractDataStream"));
    auto node = makeNode("vyrDataStream");
    auto& leaf = dynamic_cast<mroComposerNodeLeafData&>(*node);
    EXPECT_TRUE(leaf.implementations().contains(QStringLiteral("testStream")));
    input<QString>(*node, 1)->setData(QStringLiteral("KINECT_0"));

    node->run();
    // The output port is fetched once and read after both runs: the port stays the node's own, and
    // only what it points to changes with the implementation.
    auto* stream = output<StreamPtr>(*node, 0);
    ASSERT_NE(stream->data(), nullptr);
    // With no implementation picked, the node still publishes a stream, but not one of the
    // registered test class.
    EXPECT_EQ(dynamic_cast<TestStream*>(stream->data()->data()), nullptr);

    leaf.setCurrentImplementation(QStringLiteral("testStream"));
    node->run();
    EXPECT_NE(dynamic_cast<TestStream*>(stream->data()->data()), nullptr);
    // The device was set before the switch and is not set again, so the node must pass its current
    // inputs on to the new stream.
    EXPECT_EQ((*stream->data())->device(), QStringLiteral("KINECT_0"));
}

TEST_F(ComposerNodes, ProcessNodesWithoutAProcessWarnWithTheImplementationName)
{
    struct Case
    {
        const char* type;
        // Only the fixed part of the message. The node adds a blank and the implementation's name
        // in quotes, so with nothing picked the text ends in an empty pair of quotes.
        QString message;
    };
    const Case cases[] = {
        {"vyrProcessAcquisition", "No acquisitor available."},
        {"vyrProcessSegmentation", "No segmentation available."},
        {"vyrProcessBlobsGeneration", "No blobs_generation available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto node = makeNode(c.type);
        {
            // The inner braces end this capture before the next one starts, so each holds the
            // message of a single run.
            LogCapture log = LogCapture::warnings();
            node->run();
            EXPECT_EQ(log.texts(17), QStringList{c.message + " \"\""});
        }
        // A name the factory does not know leaves the node without a process, just as no name
        // does, but the warning then shows which name was asked for.
        asProcess(*node).setCurrentImplementation(QStringLiteral("noSuchProcess"));
        LogCapture log = LogCapture::warnings();
        node->run();
        EXPECT_EQ(log.texts(17), QStringList{c.message + " \"noSuchProcess\""});
        // Below level 17 nothing is written.
        vyrTest::LevelGuard quiet(18);
        LogCapture none;
        node->run();
        EXPECT_TRUE(none.entries.empty());
    }
    // Neither the empty name nor the unknown one may fall back on a test process that is
    // registered for the same family.
    EXPECT_EQ(Probe::get().created, 0);
}

TEST_F(ComposerNodes, AcquisitionAcquiresWithOrWithoutAStreamAndKeepsOutputsOnFailure)
{
    auto node = makeNode("vyrProcessAcquisition");
    asProcess(*node).setCurrentImplementation(QStringLiteral("testAcquisitionA"));
    auto* image = output<ImagePtr>(*node, 0);
    auto* depth = output<ImagePtr>(*node, 1);

    // No stream connected: the process still acquires.
    node->run();
    EXPECT_EQ(Probe::get().acquireCalls, 1);
    EXPECT_EQ(Probe::get().setStreamCalls, 0);
    ASSERT_NE(image->data(), nullptr);
    ASSERT_NE(depth->data(), nullptr);
    // The test process paints its image with the number of the call, so 1 means the picture of the
    // first acquisition.
    EXPECT_EQ((*image->data())->getImage().at<cv::Vec3b>(0, 0)[0], 1);

    // A failed acquisition leaves the outputs where they were.
    Probe::get().succeed = false;
    ImagePtr* before = image->data();
    node->run();
    EXPECT_EQ(Probe::get().acquireCalls, 2);
    // Only the address is compared. The test process writes its image before it returns false, so
    // by now the same image object already holds the picture of the second call.
    EXPECT_EQ(image->data(), before);
}

TEST_F(ComposerNodes, AcquisitionHandsTheStreamOnceUntilAnotherComes)
{
    auto stream = makeNode("vyrDataStream");
    auto node = makeNode("vyrProcessAcquisition");
    asProcess(*node).setCurrentImplementation(QStringLiteral("testAcquisitionA"));
    ASSERT_TRUE(mroComposerTransmitter::link(stream->emitters().at(0), node->receivers().at(0)));
    auto* device = input<QString>(*stream, 1);
    device->setData(QStringLiteral("ASUS_0"));

    // The stream node also runs for each frame, so its output is published three times; the
    // acquisition node has to see that it is still the same stream.
    for (int frame = 0; frame < 3; ++frame) {
        stream->run();
        node->run();
    }
    EXPECT_EQ(Probe::get().acquireCalls, 3);
    // Handing the stream again would reopen the source at every frame.
    EXPECT_EQ(Probe::get().setStreamCalls, 1);
    ASSERT_FALSE(Probe::get().lastStream.isNull());
    // Comparing shared pointers compares addresses: the process was given the published stream
    // itself, not a copy of it.
    EXPECT_EQ(Probe::get().lastStream, *output<StreamPtr>(*stream, 0)->data());

    device->setData(QStringLiteral("ASUS_1"));
    stream->run();
    node->run();
    // One call for the three frames above and one for the changed device.
    EXPECT_EQ(Probe::get().setStreamCalls, 2);
    EXPECT_EQ(Probe::get().lastStream->device(), QStringLiteral("ASUS_1"));

    // A new process is given the stream too.
    asProcess(*node).setCurrentImplementation(QStringLiteral("testAcquisitionB"));
    // The stream node is not run again, so the stream is unchanged and the third call can only
    // come from the process being new.
    node->run();
    EXPECT_EQ(Probe::get().setStreamCalls, 3);
}

TEST_F(ComposerNodes, ReplacedProcessInvalidatesItsOutputsAndEachProcessIsDeletedOnce)
{
    struct Case
    {
        const char* type;
        const char* implementation;
    };
    const Case cases[] = {
        {"vyrProcessAcquisition", "testAcquisition"},
        {"vyrProcessSegmentation", "testSegmentation"},
        {"vyrProcessBlobsGeneration", "testBlobsGeneration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The fixture resets the counts once per test, but the checks below expect absolute
        // numbers for each of the three node types.
        Probe::reset();
        auto node = makeNode(c.type);
        // Holds for the segmentation and blob nodes. Input 0 of the acquisition node takes a
        // stream, so there the cast gives null and the node runs without input.
        if (auto* image = input<ImagePtr>(*node, 0))
            image->setData(imageOf(cv::Mat(2, 2, CV_8UC1)));
        // A downstream port reading every output.
        std::vector<std::unique_ptr<mroComposerTransmitter>> readers;
        for (mroComposerTransmitter* out : node->emitters()) {
            // A receiver must carry the value type of the output it reads. The outputs of these
            // nodes carry either a blob list or an image, so everything else here is an image.
            if (dynamic_cast<mroComposerTransmitterEmitter<BlobList>*>(out))
                readers.push_back(std::make_unique<mroComposerTransmitterReceiver<BlobList>>());
            else
                readers.push_back(std::make_unique<mroComposerTransmitterReceiver<ImagePtr>>());
            ASSERT_TRUE(mroComposerTransmitter::link(out, readers.back().get()));
        }
        // False as soon as one output is null. It looks at the ports anew at each call, so the
        // same check serves before and after the replacement.
        const auto published = [&] {
            for (mroComposerTransmitter* out : node->emitters()) {
                auto* image = dynamic_cast<mroComposerTransmitterEmitter<ImagePtr>*>(out);
                auto* blobs = dynamic_cast<mroComposerTransmitterEmitter<BlobList>*>(out);
                if ((image && !image->data()) || (blobs && !blobs->data()))
                    return false;
            }
            return true;
        };

        // The names ending in A and B create the same class; the change of name alone must make
        // the node replace its process.
        asProcess(*node).setCurrentImplementation(QString(c.implementation) + "A");
        node->run();
        ASSERT_TRUE(published());
        EXPECT_EQ(Probe::get().created, 1);

        // The next implementation fails: the outputs pointed into the first
        // process, which is gone, so they are cleared and read as empty.
        Probe::get().succeed = false;
        asProcess(*node).setCurrentImplementation(QString(c.implementation) + "B");
        node->run();
        EXPECT_EQ(Probe::get().created, 2);
        // The first process goes when the second replaces it, not when the node is destroyed.
        EXPECT_EQ(Probe::get().deleted, 1);
        EXPECT_FALSE(published());
        // published() turns false with a single cleared output, so each one is checked here
        // through its reader. A receiver hands out a value, which for a cleared output must be a
        // null image or an empty list.
        for (auto& reader : readers) {
            if (auto* image = dynamic_cast<mroComposerTransmitterReceiver<ImagePtr>*>(reader.get()))
                EXPECT_TRUE(image->data().isNull());
            else
                EXPECT_TRUE(static_cast<mroComposerTransmitterReceiver<BlobList>*>(reader.get())->data().isEmpty());
        }

        // Running again without a change keeps the process.
        node->run();
        EXPECT_EQ(Probe::get().created, 2);

        // Destroying the node deletes the second process: two created and two deleted, so none is
        // left over or deleted twice.
        node.reset();
        EXPECT_EQ(Probe::get().deleted, 2);
    }
}

TEST_F(ComposerNodes, SegmentationNeedsAnImageAndPublishesOnlyOnSuccess)
{
    auto node = makeNode("vyrProcessSegmentation");
    asProcess(*node).setCurrentImplementation(QStringLiteral("testSegmentationA"));
    auto* mask = output<ImagePtr>(*node, 0);
    {
        // A missing image is passed over in silence, unlike a missing process, and the process is
        // not called.
        LogCapture log = LogCapture::warnings();
        node->run();
        EXPECT_TRUE(log.entries.empty());
        EXPECT_EQ(Probe::get().segmentCalls, 0);
    }
    input<ImagePtr>(*node, 0)->setData(imageOf(cv::Mat(2, 2, CV_8UC3)));
    Probe::get().succeed = false;
    node->run();
    EXPECT_EQ(Probe::get().segmentCalls, 1);
    // The test process makes its mask before it returns false, so a null output shows that the
    // node itself goes by the returned value.
    EXPECT_EQ(mask->data(), nullptr);
    Probe::get().succeed = true;
    node->run();
    EXPECT_NE(mask->data(), nullptr);
}

TEST_F(ComposerNodes, BlobsGenerationTakesTheConnectedMinimaNarrowedTo32Bits)
{
    // One 40 x 30 blob (1200 pixels) in the mask.
    cv::Mat mask(120, 160, CV_8UC1, cv::Scalar(0));
    cv::rectangle(mask, cv::Rect(50, 40, 40, 30), cv::Scalar(255), cv::FILLED);
    // 2 to the power 32, which has only zeros in its low 32 bits. Narrowed to 32 bits, high + 1000
    // becomes 1000 and high + 10 becomes 10.
    const qlonglong high = qlonglong(1) << 32;
    struct Case
    {
        const char* name;
        bool withMinima;
        qlonglong minArea;
        qlonglong minDimension;
        int blobs;
    };
    // The blob has 1200 pixels and a shorter side of 30. It passes the narrowed minima of 1000 and
    // 10, fails an area of 1300, and is below both of the process's own minima.
    const Case cases[] = {
        // Unconnected minima keep the process's own (2000 pixels, 50).
        {"process minima", false, 0, 0, 0},
        {"area above the 32-bit range", true, high + 1000, 10, 1},
        {"dimension above the 32-bit range", true, 1000, high + 10, 1},
        {"area too large", true, 1300, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = makeNode("vyrProcessBlobsGeneration");
        asProcess(*node).setCurrentImplementation(QStringLiteral("rleProcessBlobsGeneration"));
        input<ImagePtr>(*node, 0)->setData(imageOf(mask));
        // In the first case the two inputs are left without a value; that is not the same as
        // setting them to the zeros in its row.
        if (c.withMinima) {
            input<qlonglong>(*node, 1)->setData(c.minArea);
            input<qlonglong>(*node, 2)->setData(c.minDimension);
        }
        node->run();
        auto* blobs = output<BlobList>(*node, 0);
        // A run that finds no blob still publishes: the pointer is set and the list it leads to is
        // empty.
        ASSERT_NE(blobs->data(), nullptr);
        EXPECT_EQ(blobs->data()->size(), c.blobs);
    }
}

TEST_F(ComposerNodes, BlobsGenerationNeedsAMask)
{
    auto node = makeNode("vyrProcessBlobsGeneration");
    asProcess(*node).setCurrentImplementation(QStringLiteral("testBlobsGenerationA"));
    // A minimum without a mask must not start the process; the node stays silent, as the
    // segmentation node does without an image.
    input<qlonglong>(*node, 1)->setData(5);
    LogCapture log = LogCapture::warnings();
    node->run();
    EXPECT_EQ(Probe::get().generateCalls, 0);
    EXPECT_TRUE(log.entries.empty());
}

TEST(ComposerViewNode, CreatesItsDisplayOnceAndShowsNothingWithoutAnImage)
{
    auto node = makeNode("vyrView");
    auto& leaf = dynamic_cast<mroComposerNodeLeafView&>(*node);
    // The display is made by the first run, not together with the node, so there is none yet.
    EXPECT_EQ(leaf.view(), nullptr);

    // Mask and blobs connected, image not: the window opens, nothing is shown.
    input<ImagePtr>(*node, 1)->setData(imageOf(cv::Mat(48, 64, CV_8UC1, cv::Scalar(255))));
    auto blob = QSharedPointer<vyrDataBlob>(new vyrDataBlob);
    blob->setBoundingBox2D(cv::Rect(4, 4, 20, 20));
    input<BlobList>(*node, 2)->setData(BlobList{blob});
    node->run();
    auto* display = qobject_cast<vyrView*>(leaf.view());
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->widget()->isVisible());
    display->updateDisplay();
    EXPECT_TRUE(display->getDisplay()->getImage().empty());

    // The second run reuses the display.
    input<ImagePtr>(*node, 0)->setData(imageOf(cv::Mat(48, 64, CV_8UC3, cv::Scalar(0, 200, 0))));
    // The mask and the blobs set before the first run are still on their inputs, so this run has
    // all three.
    node->run();
    EXPECT_EQ(leaf.view(), display);
    display->updateDisplay();
    const cv::Mat shown = display->getDisplay()->getImage();
    // cv::Mat takes rows and then columns, cv::Size width and then height, hence 48, 64 above and
    // 64, 48 here.
    ASSERT_EQ(shown.size(), cv::Size(64, 48));
    // The mask covers the frame in black.
    EXPECT_EQ(shown.at<cv::Vec4b>(40, 60)[1], 0);
}
