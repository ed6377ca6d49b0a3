/*
 * Exercises the acquisition plug-in from outside, through the plug-in manager, the process factory
 * and the abstract acquisition interface. A global environment loads the plug-in before the first
 * test and unloads it after the last. The tests generate small videos and PNG sequences whose
 * frame colours depend on the frame index, so a delivered image can be matched to its position in
 * the input. Log messages are checked as well, because failures to open or to choose a source are
 * visible there and in the result of acquire(), not in setStream().
 */
#include "mroAbstractProcessFactory.h"
#include "mroLogger.h"
#include "mroPlugin.h"
#include "mroPluginManager.h"
#include "openNICameraIndex.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrDataImage.h"
#include "vyrOpenNICapture.h"

#include "LogCapture.h"
#include "PluginFolder.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/videoio.hpp>

#include <memory>
#include <vector>

namespace {

// The tests know the concrete class by this name alone; they use it through the abstract
// interface.
const QString Type = QStringLiteral("opencvProcessAcquisition");

// Loads the plug-in the way programs do: the plug-in manager on a folder
// holding only this plug-in, then the process factory by type name.
class PluginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The folder is a member, not a local, so that it still exists while the tests run.
        m_folder = std::make_unique<vyrTest::PluginFolder>(QStringList{QStringLiteral(VYR_ACQUISITION_PLUGIN_FILE)});
        ASSERT_TRUE(m_folder->isValid());
        ASSERT_TRUE(mroPluginManager::instance()->initialize());
    }
    void TearDown() override { mroPluginManager::instance()->uninitialize(); }

private:
    std::unique_ptr<vyrTest::PluginFolder> m_folder;
};

// Initialising this constant registers the environment before the tests are run, which GoogleTest
// needs for SetUp() to be called. GoogleTest owns the object and deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new PluginEnvironment);

std::unique_ptr<vyrAbstractProcessAcquisition> newAcquisition()
{
    return vyrTest::createProcess<vyrAbstractProcessAcquisition>(Type);
}

QSharedPointer<vyrAbstractDataStream> urlStream(const QString& url)
{
    // No device string is set here, so a test that wants both sources adds the device itself. A
    // sequence pattern has to come through QUrl unchanged, since setStream() opens the text of
    // url().toString().
    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    stream->url(QUrl(url));
    return stream;
}

QSharedPointer<vyrAbstractDataStream> deviceStream(const QString& device)
{
    // The URL stays unset, which is what makes setStream() look at the device string.
    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    stream->device(device);
    return stream;
}

// The colour of frame i of the generated inputs.
cv::Scalar frameColour(int i)
{
    // The order is blue, green, red: frame 0 is (20, 100, 200) and frame 4 is (180, 100, 80).
    // Neighbouring frames differ by 40 in blue, far more than the tolerance of 6 used for video.
    // Up to i = 5 the values fit 8 bits; at i = 6 blue would be 260 and saturate.
    return cv::Scalar(20 + 40 * i, 100, 200 - 30 * i);
}

const cv::Size FrameSize(64, 48);

// Largest per-channel difference between the image and the colour.
double colourError(const cv::Mat& image, const cv::Scalar& colour)
{
    cv::Mat diff;
    cv::absdiff(image, colour, diff);
    double largest = 0;
    // minMaxLoc() wants a single channel when no mask or position is involved, so the three
    // channels are laid out as one. One wrong channel in one pixel is enough to raise the result.
    cv::minMaxLoc(diff.reshape(1), nullptr, &largest);
    return largest;
}

// GoogleTest builds a new fixture for each test, so each one writes to its own temporary
// directory, which is removed with the fixture.
class Acquisition : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A Motion-JPEG AVI of `frames` uniformly coloured frames.
    QString writeVideo(int frames)
    {
        // The name is fixed, so a second call within one test replaces the first clip.
        const QString path = m_dir.filePath(QStringLiteral("clip.avi"));
        // The writer is local on purpose: its destructor finishes the file before the caller opens
        // the path for reading. Motion-JPEG is lossy, hence the tolerance where the frames are
        // compared.
        cv::VideoWriter writer(path.toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 25, FrameSize);
        EXPECT_TRUE(writer.isOpened());
        for (int i = 0; i < frames; ++i)
            writer.write(cv::Mat(FrameSize, CV_8UC3, frameColour(i)));
        return path;
    }

    // PNG files frame_000.png ... and the pattern that names them.
    QString writeSequence(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            // The number is padded with zeros to three digits, so i = 7 gives frame_007.png, the
            // name that %03d produces.
            const QString file = m_dir.filePath(QStringLiteral("frame_%1.png").arg(i, 3, 10, QLatin1Char('0')));
            EXPECT_TRUE(cv::imwrite(file.toStdString(), cv::Mat(FrameSize, CV_8UC3, frameColour(i))));
        }
        return m_dir.filePath(QStringLiteral("frame_%03d.png"));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST(AcquisitionPlugin, RegistersItsProcessTypeWithTheFamily)
{
    const QList<mroPlugin*> plugins = mroPluginManager::instance()->plugins();
    // The folder holds one plug-in file, so front() below is the plug-in under test. The assertion
    // stops the test before front() could be called on an empty list.
    ASSERT_EQ(plugins.size(), 1);
    EXPECT_EQ(plugins.front()->name(), QStringLiteral("opencvProcessAcquisitionPlugin"));
    EXPECT_EQ(plugins.front()->types(), QStringList{Type});
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(Type), QStringLiteral("vyrAbstractProcessAcquisition"));

    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    EXPECT_EQ(acquisition->identifier(), Type);
    // The image objects are created by acquire(), so a new acquisition has neither.
    EXPECT_TRUE(acquisition->getImage().isNull());
    EXPECT_TRUE(acquisition->getDepth().isNull());

    // A second registration of the type fails and is reported; initialize()
    // still succeeds.
    vyrTest::LogCapture log(0);
    EXPECT_TRUE(plugins.front()->initialize());
    // The pieces streamed into the log arrive joined by single blanks, and the type name has no
    // quotation marks.
    EXPECT_EQ(log.count(17, QStringLiteral("Unable to register opencvProcessAcquisition type")), 1);
}

TEST(AcquisitionDevice, CameraIndexFromTheDeviceString)
{
    // The table expects the last character alone to give the number: KINECT_12 is 902, not 912,
    // and ASUS_10 is 910. A missing or non-digit character counts as 0. The prefix is
    // case-sensitive, needs its underscore and must start the string, so a leading blank already
    // gives -1.
    const struct
    {
        const char* device;
        int index;
    } cases[] = {
        {"KINECT_0", 900}, {"KINECT_3", 903}, {"KINECT_12", 902}, {"KINECT_", 900}, {"KINECT_x", 900},
        {"ASUS_0", 910},   {"ASUS_9", 919},   {"ASUS_", 910},     {"ASUS_10", 910},
        {"kinect_0", -1},  {"Asus_0", -1},    {"KINECT0", -1},    {"Default", -1},  {"", -1},
        {" ASUS_0", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openNICameraIndex(QString::fromLatin1(c.device)), c.index) << c.device;
}

TEST_F(Acquisition, VideoFileFramesAreNumberedFromOneAndStampedWhenAcquired)
{
    const int frames = 5;
    const QString path = writeVideo(frames);
    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    // The capture has to exist before setStream(), whose opening message is counted below.
    vyrTest::LogCapture log(0);
    QSharedPointer<vyrAbstractDataStream> stream = urlStream(path);
    acquisition->setStream(stream);
    EXPECT_EQ(log.count(1, QStringLiteral("Opening url or directory... ") + path), 1);

    QSharedPointer<vyrDataImage> colourObject;
    std::vector<cv::Mat> delivered;
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        // A video is stamped with the current time, so the stamp must lie between two clock
        // readings taken around the call.
        const QDateTime before = QDateTime::currentDateTime();
        ASSERT_TRUE(acquisition->acquire());
        const QDateTime after = QDateTime::currentDateTime();
        const CSynchronizer& stamp = acquisition->getSynchronizer();
        // The counter starts at 0 and is raised before the frame is delivered, so the first frame
        // has number 1.
        EXPECT_EQ(stamp.getFrameNumber(), unsigned(i + 1));
        EXPECT_LE(before, stamp.getDateTime());
        EXPECT_LE(stamp.getDateTime(), after);

        ASSERT_FALSE(acquisition->getImage().isNull());
        if (i == 0)
            colourObject = acquisition->getImage();
        EXPECT_EQ(acquisition->getImage().data(), colourObject.data()); // one object, refilled
        const cv::Mat& image = acquisition->getImage()->getImage();
        ASSERT_EQ(image.type(), CV_8UC3);
        ASSERT_EQ(image.size(), FrameSize);
        // The small difference allowed is for the JPEG compression; the wrong frame would be off
        // by about 40.
        EXPECT_LE(colourError(image, frameColour(i)), 6.0);
        EXPECT_TRUE(acquisition->getDepth().isNull()); // a video has no depth
        // This copies the matrix header and shares the pixels. If acquire() reused the buffer, the
        // earlier entries would change, and the loop below would notice.
        delivered.push_back(image);
    }
    // Each frame came in a matrix of its own: earlier frames are intact.
    for (int i = 0; i < frames; ++i)
        EXPECT_LE(colourError(delivered[i], frameColour(i)), 6.0) << i;
    // The start date is taken once, at the first of the five calls.
    EXPECT_EQ(log.countStartingWith(16, QStringLiteral("Init DateTime: ")), 1);
    EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 0);

    // The end of the input: a failed grab, still stamped, with an empty image.
    EXPECT_FALSE(acquisition->acquire());
    EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 1);
    EXPECT_EQ(log.count(17, QStringLiteral("No stream provided.")), 0);
    // The failed call is counted too: after five frames the number is 6.
    EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), unsigned(frames + 1));
    // The image object from the first frame is still in use; its matrix has been replaced by an
    // empty one, so the last good frame is not delivered again.
    EXPECT_EQ(acquisition->getImage().data(), colourObject.data());
    EXPECT_TRUE(acquisition->getImage()->getImage().empty());
}

TEST_F(Acquisition, ImageSequenceDeliversEveryFileInOrder)
{
    const int frames = 4;
    // The stream is given the pattern, not a file name; OpenCV expands it and reads the files by
    // number.
    const QString pattern = writeSequence(frames);
    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    QSharedPointer<vyrAbstractDataStream> stream = urlStream(pattern);
    acquisition->setStream(stream);
    for (int i = 0; i < frames; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(acquisition->acquire());
        EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), unsigned(i + 1));
        const cv::Mat& image = acquisition->getImage()->getImage();
        ASSERT_EQ(image.size(), FrameSize);
        EXPECT_EQ(colourError(image, frameColour(i)), 0.0); // PNG is lossless
    }
    // Created after the good frames, so the message counted below can come only from the call at
    // the end of the sequence.
    vyrTest::LogCapture log(0);
    EXPECT_FALSE(acquisition->acquire());
    EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 1);
}

TEST_F(Acquisition, UrlWinsOverDeviceAndFileUrlsOpen)
{
    const QString path = writeVideo(2);
    // The same clip is opened as a plain path and as a file URL, since setStream() hands the URL
    // text to OpenCV without converting it to a local path.
    const QString urls[] = {path, QUrl::fromLocalFile(path).toString()};
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        auto acquisition = newAcquisition();
        ASSERT_NE(acquisition, nullptr);
        QSharedPointer<vyrAbstractDataStream> stream = urlStream(url);
        // A valid camera name is set beside the URL. If the device won, the Kinect message would
        // be logged and a depth object would be created, and both are ruled out below.
        stream->device(QStringLiteral("KINECT_0"));
        vyrTest::LogCapture log(0);
        acquisition->setStream(stream);
        EXPECT_EQ(log.countStartingWith(1, QStringLiteral("Opening the Kinect")), 0);
        EXPECT_TRUE(acquisition->acquire());
        EXPECT_LE(colourError(acquisition->getImage()->getImage(), frameColour(0)), 6.0);
        EXPECT_TRUE(acquisition->getDepth().isNull());
    }
}

TEST_F(Acquisition, UrlThatDoesNotOpenShowsAsFailedGrabs)
{
    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    QSharedPointer<vyrAbstractDataStream> stream = urlStream(m_dir.filePath(QStringLiteral("missing.avi")));
    // setStream() returns nothing, so the failure to open cannot be seen here, but the stream is
    // still stored.
    acquisition->setStream(stream);
    vyrTest::LogCapture log(0);
    for (unsigned int call = 1; call <= 2; ++call) {
        EXPECT_FALSE(acquisition->acquire());
        // Numbers go on with failed grabs: 1 after the first call, 2 after the second.
        EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), call);
    }
    EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 2);
    // A stream was set, so the one complaint is about the grab. This separates a source that did
    // not open from a stream that was refused.
    EXPECT_EQ(log.count(17, QStringLiteral("No stream provided.")), 0);
    ASSERT_FALSE(acquisition->getImage().isNull());
    EXPECT_TRUE(acquisition->getImage()->getImage().empty());
}

TEST_F(Acquisition, UnsupportedDeviceIsRefusedAndNothingIsAcquired)
{
    // None of these names has a camera index: two have the wrong letter case and two name other
    // devices.
    const char* const devices[] = {"Default", "kinect_0", "Asus_0", "WEBCAM_0"};
    for (const char* device : devices) {
        SCOPED_TRACE(device);
        auto acquisition = newAcquisition();
        ASSERT_NE(acquisition, nullptr);
        vyrTest::LogCapture log(0);
        QSharedPointer<vyrAbstractDataStream> stream = deviceStream(QString::fromLatin1(device));
        acquisition->setStream(stream);
        EXPECT_EQ(log.count(17, QStringLiteral("Not supported stream yet.")), 1);
        // The refusal comes before the opening messages, so no attempt to open is logged.
        EXPECT_EQ(log.countStartingWith(1, QStringLiteral("Opening")), 0);

        for (int call = 0; call < 2; ++call) {
            // Clearing the log makes the counts below apply to one call at a time.
            log.clear();
            EXPECT_FALSE(acquisition->acquire());
            EXPECT_EQ(log.count(17, QStringLiteral("No stream provided.")), 1);
            // Both messages are expected, because acquire() goes on to the grab after it has found
            // no stream.
            EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 1);
        }
        // The colour image object exists and holds nothing; a refused stream
        // is not taken for a camera, so no depth object either.
        ASSERT_FALSE(acquisition->getImage().isNull());
        EXPECT_TRUE(acquisition->getImage()->getImage().empty());
        EXPECT_TRUE(acquisition->getDepth().isNull());
    }
}

TEST_F(Acquisition, WithoutStreamOrWithNullStreamAcquireFailsCleanly)
{
    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    vyrTest::LogCapture log(0);
    QSharedPointer<vyrAbstractDataStream> none;
    acquisition->setStream(none);
    // A null stream is ignored without a word, unlike an unsupported device, which is logged.
    EXPECT_TRUE(log.entries.empty());

    EXPECT_FALSE(acquisition->acquire());
    EXPECT_EQ(log.count(17, QStringLiteral("No stream provided.")), 1);
    EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 1);
    // With no source at all, the stamping takes the video branch, so the failed call still gets
    // number 1.
    EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), 1u);
    ASSERT_FALSE(acquisition->getImage().isNull());
    EXPECT_TRUE(acquisition->getImage()->getImage().empty());
}

TEST_F(Acquisition, RefusedDeviceKeepsTheStreamSetBefore)
{
    const QString path = writeVideo(3);
    auto acquisition = newAcquisition();
    ASSERT_NE(acquisition, nullptr);
    QSharedPointer<vyrAbstractDataStream> video = urlStream(path);
    acquisition->setStream(video);
    // One frame is read first, so that the position in the clip and the frame counter can both be
    // checked afterwards.
    ASSERT_TRUE(acquisition->acquire());

    QSharedPointer<vyrAbstractDataStream> refused = deviceStream(QStringLiteral("kinect_0"));
    // Two ways of not setting a stream are tried in a row, an unsupported device and a null
    // pointer; neither may touch the open clip.
    acquisition->setStream(refused);
    QSharedPointer<vyrAbstractDataStream> none;
    acquisition->setStream(none);
    // The source stays open where it was: the next frame follows.
    ASSERT_TRUE(acquisition->acquire());
    // Number 2 together with the colour of frame 1 shows that the clip was not reopened; a
    // reopened clip would deliver frame 0 again.
    EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), 2u);
    EXPECT_LE(colourError(acquisition->getImage()->getImage(), frameColour(1)), 6.0);
}

TEST_F(Acquisition, CameraDeviceWithoutCameraAttachedFailsEachGrab)
{
    {
        // The expectations below hold only without a camera, so the first Kinect and the first
        // ASUS index are tried and the test is skipped if either opens. The inner block destroys
        // the probe before the acquisitions try the same devices.
        vyrOpenNICapture probe;
        if (probe.open(vyrOpenNICapture::KinectDomain) || probe.open(vyrOpenNICapture::AsusDomain))
            GTEST_SKIP() << "an OpenNI camera is attached";
    }
    const struct
    {
        // The message repeats the device string as given, so KINECT_12 appears in full although
        // its index is 902.
        const char* device;
        const char* opening;
    } cases[] = {
        {"ASUS_0", "Opening the Asus OpenNI device... ASUS_0"},
        {"KINECT_0", "Opening the Kinect OpenNI device... KINECT_0"},
        {"KINECT_12", "Opening the Kinect OpenNI device... KINECT_12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        auto acquisition = newAcquisition();
        ASSERT_NE(acquisition, nullptr);
        vyrTest::LogCapture log(0);
        QSharedPointer<vyrAbstractDataStream> stream = deviceStream(QString::fromLatin1(c.device));
        acquisition->setStream(stream);
        EXPECT_EQ(log.count(1, QString::fromLatin1(c.opening)), 1);
        EXPECT_EQ(log.count(17, QStringLiteral("Not supported stream yet.")), 0);

        // Read before the first acquire(), which takes the start date, so the stamp cannot be
        // earlier than this.
        const QDateTime before = QDateTime::currentDateTime();
        for (int call = 0; call < 2; ++call) {
            log.clear();
            // The device string was accepted, so the stream counts as set and the grab alone
            // fails.
            EXPECT_FALSE(acquisition->acquire());
            EXPECT_EQ(log.count(16, QStringLiteral("Image not grabbed.")), 1);
            EXPECT_EQ(log.count(17, QStringLiteral("No stream provided.")), 0);
        }
        // Stamped from the camera's clock, which gives nothing: the start
        // date and frame 0.
        const CSynchronizer& stamp = acquisition->getSynchronizer();
        // Unlike a video, a camera without data does not count up: the position and frame number
        // read as 0 on both calls.
        EXPECT_EQ(stamp.getFrameNumber(), 0u);
        EXPECT_LE(before, stamp.getDateTime());
        EXPECT_LE(stamp.getDateTime(), QDateTime::currentDateTime());
        // Both image objects exist, both empty.
        ASSERT_FALSE(acquisition->getImage().isNull());
        ASSERT_FALSE(acquisition->getDepth().isNull());
        EXPECT_TRUE(acquisition->getImage()->getImage().empty());
        EXPECT_TRUE(acquisition->getDepth()->getImage().empty());

        // Switching to a video afterwards works, and no longer touches depth.
        const QString path = writeVideo(1);
        QSharedPointer<vyrAbstractDataStream> video = urlStream(path);
        acquisition->setStream(video);
        // Holding the pointer keeps the old depth object alive, so the comparison of addresses
        // below cannot be fooled by a new object placed at the same address.
        const QSharedPointer<vyrDataImage> depth = acquisition->getDepth();
        EXPECT_TRUE(acquisition->acquire());
        // The first acquisition is already behind, so the counter is not reset; it goes on from
        // the camera's 0 to 1.
        EXPECT_EQ(acquisition->getSynchronizer().getFrameNumber(), 1u);
        EXPECT_EQ(acquisition->getDepth().data(), depth.data());
    }
}
