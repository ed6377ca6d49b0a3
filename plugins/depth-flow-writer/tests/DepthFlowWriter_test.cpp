// The writer loaded from the plug-in folder and created by its type name,
// as the recording programs use it.
#include "mroPlugin.h"
#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrDataBlob.h"
#include "vyrDataImage.h"

#include "LogCapture.h"
#include "ProcessPlugins.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/core.hpp>

#include <memory>

namespace {

const QString WriterType = QStringLiteral("DepthCompressorProcessDataFlowWriter");

// A new process of the type, the plug-ins of the plug-in folder loaded first.
template <typename Family>
std::unique_ptr<Family> create(const QString& type)
{
    return vyrTest::loadPluginFolder() ? vyrTest::createProcess<Family>(type) : nullptr;
}

std::unique_ptr<vyrAbstractProcessDataFlowWriter> newWriter()
{
    return create<vyrAbstractProcessDataFlowWriter>(WriterType);
}

// Frame k of a 30 frames-per-second stream: 33 ms apart from 10:05:59.900,
// so that the stream crosses into the next minute.
CSynchronizer stampOf(int k)
{
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 10), QTime(10, 5, 59, 900)).addMSecs(33 * k));
    stamp.setFrameNumber(static_cast<unsigned int>(k + 1));
    return stamp;
}

QSharedPointer<vyrAbstractData> imageOf(const cv::Mat& pixels)
{
    QSharedPointer<vyrDataImage> image(new vyrDataImage);
    image->setImage(pixels);
    return image;
}

cv::Mat depthMat()
{
    cv::Mat depth(480, 640, CV_16UC1, cv::Scalar(1500));
    depth(cv::Rect(0, 0, 100, 100)).setTo(0);
    return depth;
}

cv::Mat colourMat()
{
    return cv::Mat(480, 640, CV_8UC3, cv::Scalar(10, 20, 30));
}

QList<QSharedPointer<vyrAbstractData> > frameList()
{
    return {imageOf(depthMat()), imageOf(colourMat())};
}

// The files of one minute folder of a recording, sorted by name.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

QStringList frameFiles(const QString& key, bool colour)
{
    QStringList files;
    if (colour)
        files << key + "-bgrimage.jpg";
    for (const char* extension : {".err", ".jpg", ".ref", ".rle"})
        files << key + "-depth" + extension;
    return files;
}

class DepthFlowWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writer = newWriter();
        ASSERT_NE(writer, nullptr);
        writer->setFilePath(QFile(dir.filePath("recording")));
    }

    bool write(int k, const QList<QSharedPointer<vyrAbstractData> >& list)
    {
        writer->setSynchronizer(stampOf(k));
        writer->setDataFlow(list);
        return writer->writeDataFlow();
    }

    QString minuteFolder(int minute) const
    {
        return dir.filePath(QStringLiteral("2014-03-10/10h/%1mn").arg(minute, 2, 10, QChar('0')));
    }

    QTemporaryDir dir;
    std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer;
};

} // namespace

TEST(DepthFlowWriterPlugin, ProvidesItsTypeInTheWriterFamilyWithItsDefaults)
{
    testing::internal::CaptureStdout();
    std::unique_ptr<vyrAbstractProcessDataFlowWriter> writer = newWriter();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(mroAbstractProcessFactory::instance()->family(WriterType),
              QStringLiteral("vyrAbstractProcessDataFlowWriter"));
    EXPECT_EQ(writer->identifier(), WriterType);
    EXPECT_TRUE(writer->recordRGB);
    EXPECT_EQ(writer->bufferSize, 1);
    EXPECT_EQ(writer->cameraType, 1);
    EXPECT_FALSE(writer->motionDetection);
    // Created by name, the writer neither asks nor prints anything.
    EXPECT_EQ(printed.find("forcing param"), std::string::npos);
}

TEST_F(DepthFlowWriter, WritesOneFrameInFourOfA30HzStreamIntoMinuteFolders)
{
    testing::internal::CaptureStdout();
    for (int k = 0; k < 12; ++k)
        EXPECT_TRUE(write(k, frameList())) << k;
    const std::string printed = testing::internal::GetCapturedStdout();

    // Frames 0, 4 and 8 (10:05:59.900, 10:06:00.032, 10:06:00.164) are each
    // more than 0.125 s after the last one written; the others are not.
    EXPECT_EQ(filesIn(minuteFolder(5)), frameFiles("2014-03-10T10-05-59.900000", true));
    EXPECT_EQ(filesIn(minuteFolder(6)),
              frameFiles("2014-03-10T10-06-00.032000", true) + frameFiles("2014-03-10T10-06-00.164000", true));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"2014-03-10"});

    const std::string info = "INFO - buffer_size 1, camera_type 1, PRESS to continue\n";
    const size_t first = printed.find(info);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(printed.find(info, first + 1), std::string::npos);
}

TEST_F(DepthFlowWriter, WithoutColourRecordingOnlyTheDepthFilesAreWritten)
{
    writer->recordRGB = false;
    // Without colour, a list of the depth image alone is a whole frame.
    EXPECT_TRUE(write(0, {imageOf(depthMat())}));
    EXPECT_EQ(filesIn(minuteFolder(5)), frameFiles("2014-03-10T10-05-59.900000", false));
}

TEST_F(DepthFlowWriter, FramesThatCannotBeTakenAreReportedAndSkipped)
{
    struct Case {
        const char* name;
        QList<QSharedPointer<vyrAbstractData> > list;
    };
    const std::vector<Case> cases = {
        {"empty list", {}},
        {"depth of another size", {imageOf(cv::Mat(240, 320, CV_16UC1, cv::Scalar(1500))), imageOf(colourMat())}},
        {"depth of another type", {imageOf(cv::Mat(480, 640, CV_32FC1, cv::Scalar(1.5))), imageOf(colourMat())}},
        {"colour of another type", {imageOf(depthMat()), imageOf(cv::Mat(480, 640, CV_8UC1, cv::Scalar(7)))}},
        {"empty depth image", {imageOf(cv::Mat()), imageOf(colourMat())}},
        {"colour that is no image", {imageOf(depthMat()), QSharedPointer<vyrAbstractData>(new vyrDataBlob)}},
        {"one depth image as colour too", {imageOf(depthMat())}},
    };
    for (const Case& c : cases) {
        const auto log = vyrTest::LogCapture::warnings();
        EXPECT_FALSE(write(0, c.list)) << c.name;
        // The reason, then the skipped frame.
        EXPECT_EQ(log.texts().size(), 2) << c.name;
        EXPECT_TRUE(log.texts().value(1).contains("skipped")) << c.name;
        EXPECT_FALSE(QDir(dir.filePath("2014-03-10")).exists()) << c.name;
    }
    // The next good frame is written as usual.
    EXPECT_TRUE(write(1, frameList()));
    EXPECT_EQ(filesIn(minuteFolder(5)), frameFiles("2014-03-10T10-05-59.933000", true));
}

TEST_F(DepthFlowWriter, AFrameThatCannotBeWrittenIsReportedAndTheNextOneIsTried)
{
    // The recording folder is a plain file, so no day folder can be made.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writer->setFilePath(QFile(dir.filePath("blocked/recording")));
    const auto log = vyrTest::LogCapture::warnings();
    EXPECT_FALSE(write(0, frameList()));
    EXPECT_FALSE(write(4, frameList()));
    ASSERT_EQ(log.texts().size(), 2);
    EXPECT_TRUE(log.texts()[0].contains("could not be recorded"));
}

TEST_F(DepthFlowWriter, AnUnknownCameraTypeFailsEveryFrame)
{
    writer->cameraType = 2;
    const auto log = vyrTest::LogCapture::warnings();
    EXPECT_FALSE(write(0, frameList()));
    EXPECT_FALSE(write(4, frameList()));
    EXPECT_EQ(log.texts().size(), 2);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DepthFlowWriter, WithoutAFilePathNothingIsRecorded)
{
    writer->setFilePath(QFile());
    const auto log = vyrTest::LogCapture::warnings();
    EXPECT_FALSE(write(0, frameList()));
    EXPECT_EQ(log.texts().size(), 2); // no folder, and the skipped frame
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(DepthFlowWriterPlugin, DescribesItselfAndReportsAFailedRegistration)
{
    ASSERT_NE(create<vyrAbstractProcessDataFlowWriter>(WriterType), nullptr);
    mroPlugin* plugin = vyrTest::managedPlugin(QStringLiteral("DepthCompressorProcessDataFlowWriterPlugin"));
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->types(), QStringList{WriterType});
    EXPECT_TRUE(plugin->description().isEmpty());
    EXPECT_TRUE(plugin->tags().isEmpty());

    // The type is registered already: a second registration fails, is
    // logged, and the plug-in still initialises.
    const auto log = vyrTest::LogCapture::warnings();
    EXPECT_TRUE(plugin->initialize());
    EXPECT_EQ(log.texts(), QStringList{"Unable to register DepthCompressorProcessDataFlowWriter type"});
    EXPECT_TRUE(plugin->uninitialize());
}
