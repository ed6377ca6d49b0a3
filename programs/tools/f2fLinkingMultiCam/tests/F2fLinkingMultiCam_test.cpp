// The multi-camera linking example end to end, headless: one or two cameras
// of a generated scene, the scene's ground truth as the people detection,
// the build's frame-to-frame tracker.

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
    QString camera; // the camera folder: frames, ground truth, context
    QString cfg;    // its configuration, the tracker's parameters at its top
    int frames = 0;
};

const Scene& scene()
{
    static Scene s;
    if (s.camera.isEmpty()) {
        QString error;
        s.camera = liveRun::renderScene(work(), &error, 4, true, 6.0);
        EXPECT_FALSE(s.camera.isEmpty()) << error.toStdString();
        s.cfg = liveRun::makeConfiguration(work(), s.camera);
        QFile::copy(s.cfg + QStringLiteral("/f2fTracking/paramTracking.txt"), s.cfg + QStringLiteral("/paramTracking.txt"));
        s.frames = QDir(s.camera + QStringLiteral("/frames")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
    return s;
}

liveRun::Run run(const QStringList& arguments)
{
    vyrTest::PluginFolder plugins(liveRun::chainPlugins());
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), QString());
}

} // namespace

TEST(F2fLinkingMultiCam, TracksEachCameraWithItsOwnChain)
{
    const Scene& s = scene();
    ASSERT_GT(s.frames, 10);
    const QString frames = s.camera + QStringLiteral("/frames");

    // Camera 1 reads a copy holding only the first half of the frames: it
    // has nothing at the later steps.
    const QString half = QDir(work()).filePath(QStringLiteral("half"));
    liveRun::copyFolder(frames.toStdString(), half.toStdString());
    const QStringList views = QDir(half).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = s.frames / 2; i < views.size(); ++i)
        ASSERT_TRUE(QDir(half + QLatin1Char('/') + views.at(i)).removeRecursively());

    struct Case
    {
        QStringList arguments;
        int camera0, camera1;
    };
    const Case cases[] = {{{QStringLiteral("1"), s.cfg, frames}, s.frames, 0},
                          {{QStringLiteral("2"), s.cfg, frames, s.cfg, half}, s.frames, s.frames / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const liveRun::Run result = run(c.arguments);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(" commonPath[idxCam] " + s.cfg.toStdString() + "\n"), std::string::npos);
        EXPECT_EQ(liveRun::occurrences(result.out, "ERROR reading the VyrContext XML file"), 0);
        EXPECT_EQ(liveRun::occurrences(result.out, " INDEX CAMERA 0\n"), c.camera0);
        EXPECT_EQ(liveRun::occurrences(result.out, " INDEX CAMERA 1\n"), c.camera1);
        // The person walks through the scene: the tracker's actors are drawn
        // with their trajectories.
        EXPECT_GT(liveRun::occurrences(result.out, "\n length: "), 0);
    }
}

TEST(F2fLinkingMultiCam, SyntaxErrorsEndWithAFailure)
{
    const Scene& s = scene();
    const QString frames = s.camera + QStringLiteral("/frames");
    // Too few arguments, a camera count outside 1 to 2, a second camera
    // without its folders.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("1"), s.cfg}, QStringList{QStringLiteral("3"), s.cfg, frames},
          QStringList{QStringLiteral("2"), s.cfg, frames}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const liveRun::Run result = run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out.rfind("Error: Syntax of command: <application> <number of Cameras>", 0), 0u) << result.out;
    }
}
