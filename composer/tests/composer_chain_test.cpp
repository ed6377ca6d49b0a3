// A composer graph built through the node factory, as a composer application
// builds it: stream -> acquisition -> segmentation -> blob generation ->
// display, over a folder of frames rendered by the scene generator, with the
// acquisition and blob-generation plug-ins and a background-difference
// segmentation.

#include "ComposerTestPorts.h"
#include "mroAbstractProcessFactory.h"
#include "mroComposerNodeLeafProcess.h"
#include "mroComposerNodeLeafView.h"
#include "mroComposerTransmitterEmitter.h"
#include "mroComposerTransmitterReceiver.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrComposerFactory.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"
#include "vyrView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTextStream>
#include <QWidget>

#include <opencv2/core.hpp>

#include <memory>

using composerTest::input;
using composerTest::output;

namespace {

using ImagePtr = QSharedPointer<vyrDataImage>;
using BlobList = QList<QSharedPointer<vyrDataBlob>>;

// Foreground: pixels farther than 40 in some channel from the first frame.
class BackgroundDifference : public vyrAbstractProcessSegmentation
{
public:
    // The first non-empty frame becomes the reference for the life of the process, so that frame
    // itself gives an all-zero mask. Without an image the method returns false before it touches
    // the reference or the mask.
    bool segment() override
    {
        // The input is read straight from the base class's private part. The static_cast checks
        // nothing, so it relies on d_ptr pointing to a vyrAbstractProcessSegmentationPrivate.
        const ImagePtr& image = static_cast<vyrAbstractProcessSegmentationPrivate*>(d_ptr)->acquisitionImage;
        const cv::Mat frame = image ? image->getImage() : cv::Mat();
        if (frame.empty())
            return false;
        // The clone gives the reference pixels of its own. A plain cv::Mat copy shares its buffer,
        // so a later write into that buffer would change the background as well.
        if (m_background.empty())
            m_background = frame.clone();
        cv::Mat difference;
        cv::absdiff(frame, m_background, difference);
        // split writes one plane per channel into this array and the line below reads all three,
        // so the frames must have exactly three channels.
        cv::Mat channels[3];
        cv::split(difference, channels);
        // Each comparison gives 255 where it holds and 0 elsewhere, and the | joins the three
        // planes. A difference of 41 in one channel is enough for foreground; 40 in all three is
        // not.
        const cv::Mat mask = (channels[0] > 40) | (channels[1] > 40) | (channels[2] > 40);
        // A new image object is made for each frame, so a shared pointer copied from an earlier
        // call still holds the earlier mask.
        getSegmentationImage().reset(new vyrDataImage);
        getSegmentationImage()->setImage(mask);
        return true;
    }

private:
    cv::Mat m_background;
};

mroAbstractProcess* createBackgroundDifference()
{
    return new BackgroundDifference;
}

// A 320 x 240 camera; one person enters at 0.5 s, in the first frames the room is empty.
QJsonObject scene()
{
    // At 10 frames per second, entering at 0.5 s means frame 5. Frames 0 to 4 therefore show the
    // empty room, which the background difference needs as its first frame.
    return QJsonObject{
        {"name", "composer-chain"},
        {"start", "2014-03-12T10:00:00.000"},
        {"fps", 10},
        {"duration", 1.2},
        {"seed", 5},
        {"room", QJsonObject{{"size", QJsonArray{6.0, 5.0, 2.8}}}},
        {"lighting", QJsonObject{{"shadows", false}}},
        {"variedClothing", false},
        {"cameras", QJsonArray{QJsonObject{{"name", "cam0"},
                                           {"position", QJsonArray{0.25, 0.25, 2.5}},
                                           {"lookAt", QJsonArray{2.6, 3.2, 0.5}},
                                           {"fx", 262.5},
                                           {"fy", 262.5},
                                           {"cx", 160},
                                           {"cy", 120},
                                           {"width", 320},
                                           {"height", 240}}}},
        {"people", QJsonArray{QJsonObject{{"id", 1},
                                          {"enter", 0.5},
                                          {"start", QJsonArray{3.0, 2.6}},
                                          {"heading", 180},
                                          {"shirt", QJsonArray{40, 160, 40}},
                                          {"actions", QJsonArray{QJsonObject{
                                                          {"do", "walk"},
                                                          {"to", QJsonArray{QJsonArray{2.2, 2.6}}}}}}}}},
    };
}

// The person's image box per frame, from the generator's ground truth.
std::map<int, cv::Rect> truthBoxes(const QString& csv)
{
    // Column 0 is the frame number and columns 10 to 13 are x, y, width and height. The header
    // line is skipped, rows of 13 fields or fewer are ignored, and a later row for the same frame
    // replaces the earlier one. A file that cannot be opened gives an empty map, which the test's
    // count check then reports.
    std::map<int, cv::Rect> boxes;
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    QTextStream in(&file);
    in.readLine();
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(',');
        if (f.size() > 13)
            boxes[f[0].toInt()] = cv::Rect(f[10].toInt(), f[11].toInt(), f[12].toInt(), f[13].toInt());
    }
    return boxes;
}

// Intersection over union: 1 for equal boxes, 0 for boxes apart. Two 10 x 10 boxes shifted by 5
// pixels share 50 of 150 pixels, which gives 0.33.
double overlap(const cv::Rect& a, const cv::Rect& b)
{
    const double common = (a & b).area();
    return common / double(a.area() + b.area() - common);
}

// value() gives null for an index outside the list instead of asserting, and the result of link is
// handed back, so callers must check it.
bool wire(mroComposerNode& from, int out, mroComposerNode& to, int in)
{
    return mroComposerTransmitter::link(from.emitters().value(out), to.receivers().value(in));
}

} // namespace

TEST(ComposerChain, StreamToDisplayOverAGeneratedFrameFolderGivesBlobsAndAPicture)
{
    // The segmentation node picks this process by its name further down, so the name has to be
    // registered before that.
    ASSERT_TRUE(mroAbstractProcessFactory::instance()->registerProcessType(
        QStringLiteral("backgroundDifferenceSegmentation"), createBackgroundDifference,
        QStringLiteral("vyrAbstractProcessSegmentation")));

    // Ten frames (0.0 to 0.9 s) in the frame recorder's folders view%08d.
    const QDir dir(QString::fromStdString(::testing::TempDir()));
    const QString sceneFile = dir.filePath("composer-chain.json");
    QFile file(sceneFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(scene()).toJson());
    file.close();
    const QString out = dir.filePath("composer-chain");
    QProcess generator;
    generator.start(QStringLiteral(VYR_SCENEGEN),
                    {sceneFile, "-o", out, "--recorder", "--truth", "--last", "9", "-q"});
    // The wait is limited to two minutes. The exit code means something only once the program has
    // finished, hence the order of the two checks.
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    const std::map<int, cv::Rect> truth = truthBoxes(out + "/cam0/groundtruth.csv");
    // A map holds a key at most once, so this asks whether frame 9 has a box at all. Without it,
    // truth.at(9) below would throw.
    ASSERT_EQ(truth.count(9), 1u);

    vyrComposerFactory factory;
    const auto types = factory.types();
    // create() takes a type key, not a title, so each title is first looked up in types(). A title
    // missing there gives an empty key and a null node, caught by the assertion below.
    std::unique_ptr<mroComposerNode> stream(factory.create(types.value("Stream node")));
    std::unique_ptr<mroComposerNode> acquisition(factory.create(types.value("Acquisition node")));
    std::unique_ptr<mroComposerNode> segmentation(factory.create(types.value("Segmentation node")));
    std::unique_ptr<mroComposerNode> blobs(factory.create(types.value("Blobs generation node")));
    std::unique_ptr<mroComposerNode> display(factory.create(types.value("Application display node")));
    ASSERT_TRUE(stream && acquisition && segmentation && blobs && display);

    // The cast to a reference throws std::bad_cast when the node is of another kind, so a wrong
    // node cannot go unnoticed.
    dynamic_cast<mroComposerNodeLeafProcess&>(*acquisition).setCurrentImplementation("opencvProcessAcquisition");
    dynamic_cast<mroComposerNodeLeafProcess&>(*segmentation)
        .setCurrentImplementation("backgroundDifferenceSegmentation");
    dynamic_cast<mroComposerNodeLeafProcess&>(*blobs).setCurrentImplementation("rleProcessBlobsGeneration");

    input<QString>(*stream, 0)->setData(out + "/cam0/recorder/view%08d/colour.png");
    // Inputs 1 and 2 are the minimum area and the minimum dimension. Left unset, the process would
    // keep its own minima of 2000 pixels and 50, which are large for a person in a 320 x 240
    // picture.
    input<qlonglong>(*blobs, 1)->setData(300);
    input<qlonglong>(*blobs, 2)->setData(15);
    ASSERT_TRUE(wire(*stream, 0, *acquisition, 0));
    ASSERT_TRUE(wire(*acquisition, 0, *segmentation, 0));
    ASSERT_TRUE(wire(*segmentation, 0, *blobs, 0));
    // The image and the mask each feed two nodes: one output can be linked to several inputs.
    ASSERT_TRUE(wire(*acquisition, 0, *display, 0));
    ASSERT_TRUE(wire(*segmentation, 0, *display, 1));
    ASSERT_TRUE(wire(*blobs, 0, *display, 2));

    // The composer runs every node once per frame, upstream first.
    std::vector<int> blobCounts;
    for (int frame = 0; frame < 10; ++frame) {
        stream->run();
        acquisition->run();
        auto* image = output<ImagePtr>(*acquisition, 0);
        // data() is a pointer to the published shared pointer and is null until something is
        // published, so it is checked before the two dereferences below.
        ASSERT_NE(image->data(), nullptr) << frame;
        ASSERT_EQ((*image->data())->getImage().size(), cv::Size(320, 240));
        segmentation->run();
        blobs->run();
        display->run();
        // -1 marks a frame for which no list was published, so that it cannot pass for an empty
        // list, which counts 0.
        blobCounts.push_back(output<BlobList>(*blobs, 0)->data() ? output<BlobList>(*blobs, 0)->data()->size() : -1);
    }
    // The empty room gives no blob; the person, who enters at frame 5, does.
    EXPECT_EQ(blobCounts.front(), 0);
    // After the loop the output holds the blobs of frame 9, the frame whose true box is compared
    // below.
    const BlobList found = *output<BlobList>(*blobs, 0)->data();
    ASSERT_FALSE(found.isEmpty());
    // The default rectangle has area 0, so any blob with a larger area replaces it. Small stray
    // blobs do not disturb the comparison with the person's box.
    cv::Rect largest;
    for (const auto& blob : found)
        if (blob->getBoundingBox2D().area() > largest.area())
            largest = blob->getBoundingBox2D();
    EXPECT_GT(overlap(largest, truth.at(9)), 0.6) << largest << " vs " << truth.at(9);

    // The display shows the last frame with the blob rectangles (magenta).
    auto* view = qobject_cast<vyrView*>(dynamic_cast<mroComposerNodeLeafView&>(*display).view());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->widget()->isVisible());
    view->updateDisplay();
    const cv::Mat picture = view->getDisplay()->getImage();
    ASSERT_EQ(picture.size(), cv::Size(320, 240));
    // at() takes the row first: this is the middle of the box's top edge. The picture has four
    // channels, blue first, so magenta reads as high blue and red with low green.
    const cv::Vec4b edge = picture.at<cv::Vec4b>(largest.y, largest.x + largest.width / 2);
    EXPECT_GT(edge[0], 200);
    EXPECT_LT(edge[1], 60);
    EXPECT_GT(edge[2], 200);
}
