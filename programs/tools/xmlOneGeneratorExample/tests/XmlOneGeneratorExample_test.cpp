// The XML generator example end to end, headless: a generated scene's frame
// folders through the scene's ground truth as the people detection, the
// identity tracker and the event recognition of the build.

#include "LiveRun.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

struct Scene
{
    QString frames; // a copy of the frame folders with an unreadable entry
    QString cfg;
    int readable = 0;
};

const Scene& scene()
{
    static Scene s;
    if (s.frames.isEmpty()) {
        QString error;
        const QString camera = liveRun::renderScene(work(), &error, 4, true, 4.0);
        EXPECT_FALSE(camera.isEmpty()) << error.toStdString();
        s.cfg = liveRun::makeConfiguration(work(), camera);
        s.frames = QDir(work()).filePath(QStringLiteral("frames"));
        liveRun::copyFolder((camera + QStringLiteral("/frames")).toStdString(), s.frames.toStdString());
        s.readable = QDir(s.frames).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
        // A frame folder without its files, between the first two frames.
        QDir(s.frames).mkpath(QStringLiteral("view00000000x/raw"));
    }
    return s;
}

liveRun::Run run(const QStringList& arguments)
{
    vyrTest::PluginFolder plugins(liveRun::chainPlugins() +
                                  QStringList{QStringLiteral(VYR_BUILD_DIR "/plugins/libfakeTrackerPlugin.so"),
                                              QStringLiteral(VYR_BUILD_DIR "/plugins/libxmlOneGeneratorPlugin.so")});
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), QString());
}

const char* const FrameLine = "\n....................................................................................FRAME:";

} // namespace

TEST(XmlOneGeneratorExample, WritesEachReadFrameWithItsEvents)
{
    const Scene& s = scene();
    ASSERT_GT(s.readable, 8);
    struct Case
    {
        QStringList start;
        int frames;
    };
    // The unreadable entry is skipped and does not count; a start beyond the
    // entries processes nothing.
    const Case cases[] = {{{}, s.readable}, {{QStringLiteral("3")}, s.readable - 2}, {{QStringLiteral("999")}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.join(QString()).toStdString());
        const liveRun::Run result = run(QStringList{s.cfg, s.frames} + c.start);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("******************VYR CONTEXT OBJECT LIST******************\n"),
                  std::string::npos);
        EXPECT_NE(result.out.find("Context has been set. Elements:"), std::string::npos);
        EXPECT_EQ(liveRun::occurrences(result.out, FrameLine), c.frames);
        EXPECT_EQ(liveRun::occurrences(result.out, "<VYVideoFrame"), c.frames);
        for (int i = 0; i < c.frames; ++i)
            EXPECT_NE(result.out.find(FrameLine + std::to_string(i) + "\n"), std::string::npos) << i;
        // The person walks in: the actors are drawn and traced.
        if (c.frames == s.readable) {
            EXPECT_GT(liveRun::occurrences(result.out, "Actor:\nX:"), 0);
        }
    }
}

TEST(XmlOneGeneratorExample, UsageErrorsEndWithAFailure)
{
    const Scene& s = scene();
    for (const QStringList& arguments : {QStringList{s.cfg}, QStringList{s.cfg, s.frames, QStringLiteral("-1")}}) {
        const liveRun::Run result = run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "You need to provide the path to the configuration files\n");
    }
}
