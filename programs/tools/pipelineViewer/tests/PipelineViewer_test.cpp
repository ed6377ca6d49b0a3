// The viewer end to end, headless: a generated scene replayed from its
// compressed recording or served live by the test camera, its ground truth
// as the people detection, the build's tracker and event recognition.

#include "LiveRun.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

struct Scene
{
    QString camera;
    QString cfg;
    int frames = 0;
};

// Three seconds at 4 frames a second, from 2014-03-12 10:00:00.
const Scene& scene()
{
    static Scene s;
    if (s.camera.isEmpty()) {
        QString error;
        s.camera = liveRun::renderScene(work(), &error, 4, false, 3.0, {QStringLiteral("--compressed")});
        EXPECT_FALSE(s.camera.isEmpty()) << error.toStdString();
        s.cfg = liveRun::makeConfiguration(work(), s.camera);
        s.frames = QDir(s.camera + QStringLiteral("/frames")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
    return s;
}

liveRun::Run run(const QStringList& arguments, const QString& cameraFrames = QString())
{
    vyrTest::PluginFolder plugins(liveRun::chainPlugins() +
                                  QStringList{QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthFlowReaderPlugin.so")});
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), cameraFrames);
}

int frameLines(const std::string& out, const char* which, int counter = -1)
{
    const std::string line = std::string("========================= ") + which + " FRAME : ";
    if (counter < 0)
        return liveRun::occurrences(out, line);
    return liveRun::occurrences(out, line + std::to_string(counter) + " =====");
}

} // namespace

TEST(PipelineViewer, ReplaysARecordingThroughTheChain)
{
    const Scene& s = scene();
    ASSERT_EQ(s.frames, 12);
    const liveRun::Run result = run({s.cfg, s.camera + QStringLiteral("/recording")});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.rfind("Number of arguments : 3\n", 0), 0u);
    EXPECT_NE(result.out.find("******************VYR CONTEXT OBJECT LIST******************\n"
                              "Context has been set. Elements : "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Plane computation done (4) : a = "), std::string::npos);
    EXPECT_EQ(frameLines(result.out, "BEGIN"), s.frames + 1); // the last one meets the end
    EXPECT_EQ(frameLines(result.out, "END"), s.frames);
    for (int i = 0; i < s.frames; ++i)
        EXPECT_EQ(frameLines(result.out, "END", i), 1) << i;
    // The person comes in after half a second and is tracked.
    EXPECT_GT(liveRun::occurrences(result.out, "ActorList size : 1\n"), 0);
}

TEST(PipelineViewer, ReplayDropsTheFramesBeforeTheWantedStart)
{
    const Scene& s = scene();
    const liveRun::Run result = run({s.cfg, s.camera + QStringLiteral("/recording"),
                                     QStringLiteral("2014-03-12T10-00-01.000"), QStringLiteral("2014-03-12T10-00-02.000")});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("start reading (2014-03-12T10-00-01.000) : 2014/3/12, 10h 0mn 1.0\n"), std::string::npos);
    EXPECT_NE(result.out.find("stop reading (2014-03-12T10-00-02.000) : 2014/3/12, 10h 0mn 2.0\n"), std::string::npos);
    // The four frames of the first second begin without being processed.
    EXPECT_GE(frameLines(result.out, "BEGIN", 0), 5);
    const int processed = frameLines(result.out, "END");
    EXPECT_GE(processed, 3);
    EXPECT_LE(processed, 5);
}

TEST(PipelineViewer, RunsLiveOnTheCamera)
{
    const Scene& s = scene();
    // Without a readable context the default intrinsics stand in.
    const QString cfg = QDir(work()).filePath(QStringLiteral("nocontext"));
    liveRun::copyFolder(s.cfg.toStdString(), cfg.toStdString());
    ASSERT_TRUE(QFile::remove(cfg + QStringLiteral("/DescriptionBasedEventRecognition/vyr_context.xml")));
    const liveRun::Run result = run({cfg}, s.camera + QStringLiteral("/frames"));
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("test camera: ASUS_0\n"), std::string::npos);
    EXPECT_NE(result.out.find("ERROR reading the XML file.Check the filename!\nLoading default intrinsic matrix\n"),
              std::string::npos);
    // Every camera frame is processed; the grab after the last one fails
    // and is not.
    EXPECT_EQ(liveRun::occurrences(result.out, "ActorList size : "), s.frames);
    EXPECT_EQ(frameLines(result.out, "END"), s.frames + 1);
}

TEST(PipelineViewer, UsageErrorsEndWithAFailure)
{
    for (const QStringList& arguments :
         {QStringList{}, QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d"), QStringLiteral("e")}}) {
        const liveRun::Run result = run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.rfind("Number of arguments : " + std::to_string(arguments.size() + 1) + "\nUsage : ", 0),
                  0u)
            << result.out;
    }
}
