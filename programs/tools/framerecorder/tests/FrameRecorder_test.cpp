// The recorder end to end, headless: a generated scene's frame folder served
// by the test camera, every frame written into its own folder and read back.

#include "LiveRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cstdint>
#include <fstream>

#include <gtest/gtest.h>

namespace {

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

// A 2-second cut of the scene at 3 frames a second, rendered once.
const QString& camera()
{
    static QString folder;
    if (folder.isEmpty()) {
        QString error;
        folder = liveRun::renderScene(work(), &error, 3, true, 2.0);
        EXPECT_FALSE(folder.isEmpty()) << error.toStdString();
    }
    return folder;
}

QStringList frameFolders(const QString& root)
{
    return QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList recorderPlugins()
{
    return {QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestFrameFolderAcquisitionPlugin.so")};
}

liveRun::Run record(const QStringList& arguments)
{
    vyrTest::PluginFolder plugins(recorderPlugins());
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), camera() + QStringLiteral("/frames"));
}

cv::Mat readDepthMetres(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    int32_t counts[2] = {0, 0};
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    if (!in || counts[0] <= 0 || counts[1] <= 0)
        return cv::Mat();
    cv::Mat depth(counts[0], counts[1], CV_32F);
    in.read(reinterpret_cast<char*>(depth.data), std::streamsize(depth.total() * sizeof(float)));
    return in ? depth : cv::Mat();
}

// The source frame (colour and depth in millimetres) of the camera's i-th
// frame folder.
void sourceFrame(int i, cv::Mat& colour, cv::Mat& depthMetres)
{
    const QString frames = camera() + QStringLiteral("/frames");
    const QString view = frames + QLatin1Char('/') + frameFolders(frames).at(i) + QStringLiteral("/raw");
    const QStringList colours = QDir(view).entryList({QStringLiteral("color*")}, QDir::Files);
    ASSERT_EQ(colours.size(), 1);
    colour = cv::imread((view + QLatin1Char('/') + colours.front()).toStdString(), cv::IMREAD_COLOR);
    depthMetres = readDepthMetres((view + QStringLiteral("/depth.raw")).toStdString());
}

} // namespace

TEST(FrameRecorder, WritesEveryFrameAsColourPngAndRawDepth)
{
    ASSERT_FALSE(camera().isEmpty());
    const int frames = frameFolders(camera() + QStringLiteral("/frames")).size();
    ASSERT_GE(frames, 4);

    // Flip switches: the last one wins; the grey display leaves the files as
    // they are.
    struct Case
    {
        QStringList switches;
        int flipCode; // -2: none
    };
    const Case cases[] = {{{}, -2},
                          {{QStringLiteral("-flipx"), QStringLiteral("-flip")}, -1},
                          {{QStringLiteral("-flip"), QStringLiteral("-flipy")}, 1},
                          {{QStringLiteral("-no_rgb_recording"), QStringLiteral("-flipx")}, 0}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches.join(QLatin1Char(' ')).toStdString());
        const QString root = QDir(work()).filePath(QStringLiteral("record%1").arg(run++));
        ASSERT_TRUE(QDir().mkpath(root));
        const liveRun::Run result = record(QStringList{root} + c.switches);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find("test camera: ASUS_0\n"), std::string::npos);
        // The sizes held before the first frame are zero.
        EXPECT_EQ(result.out.find("0 x 0\n0 x 0\n") + 1, result.out.find(" x "));
        EXPECT_EQ(liveRun::occurrences(result.out, "calibration_save_uncompressed colour image '"), frames);
        EXPECT_EQ(liveRun::occurrences(result.out, "calibration_save_uncompressed depth '"), frames);

        const QStringList written = frameFolders(root);
        ASSERT_EQ(written.size(), frames);
        for (int i = 0; i < frames; ++i) {
            SCOPED_TRACE(i);
            const QString folder = root + QLatin1Char('/') + written.at(i);
            EXPECT_EQ(written.at(i), QStringLiteral("view%1").arg(i, 8, 10, QLatin1Char('0')));
            struct stat info;
            ASSERT_EQ(stat(folder.toLocal8Bit().constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0755u);

            cv::Mat colour, depthMetres;
            sourceFrame(i, colour, depthMetres);
            ASSERT_FALSE(colour.empty());
            ASSERT_FALSE(depthMetres.empty());
            if (c.flipCode != -2) {
                cv::flip(colour, colour, c.flipCode);
                cv::flip(depthMetres, depthMetres, c.flipCode);
            }

            // RGBA with an opaque alpha; the colours those of the frame.
            const cv::Mat png = cv::imread((folder + QStringLiteral("/colour.png")).toStdString(), cv::IMREAD_UNCHANGED);
            ASSERT_EQ(png.type(), CV_8UC4);
            ASSERT_EQ(png.size(), colour.size());
            std::vector<cv::Mat> channels;
            cv::split(png, channels);
            EXPECT_EQ(cv::countNonZero(channels[3] != 255), 0);
            cv::Mat bgr;
            cv::merge(std::vector<cv::Mat>{channels[0], channels[1], channels[2]}, bgr);
            EXPECT_EQ(cv::norm(bgr, colour, cv::NORM_INF), 0.0);

            // Metres of the camera's millimetres.
            const cv::Mat depth = readDepthMetres((folder + QStringLiteral("/depth.raw")).toStdString());
            ASSERT_EQ(depth.size(), depthMetres.size());
            EXPECT_LE(cv::norm(depth, depthMetres, cv::NORM_INF), 0.0011);
            EXPECT_EQ(QFileInfo(folder + QStringLiteral("/depth.raw")).size(), 8 + 4 * qint64(depth.total()));
        }
    }
}

// A camera that gives nothing for a while is asked again after a pause, not
// in a busy loop, and a "waiting ..." line a second names what the recorder
// waits for; the frames that come then are recorded.
TEST(FrameRecorder, ACameraThatGivesNothingIsWaitedForWithALineASecond)
{
    ASSERT_FALSE(camera().isEmpty());
    const int frames = frameFolders(camera() + QStringLiteral("/frames")).size();
    const QString root = QDir(work()).filePath(QStringLiteral("late-camera"));
    ASSERT_TRUE(QDir().mkpath(root));
    qputenv("VYR_TEST_CAMERA_IDLE_MS", "2500");
    const liveRun::Run result = record({root});
    qunsetenv("VYR_TEST_CAMERA_IDLE_MS");
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;

    const int waiting = liveRun::occurrences(result.out, "waiting ... for a frame from the camera ASUS_0: none grabbed");
    EXPECT_GE(waiting, 1) << result.out;
    EXPECT_LE(waiting, 4) << result.out; // one at once, then one a second
    // Some tens of grabs in 2.5 s; a loop without a pause makes hundreds of thousands.
    const std::string grabs = "test camera: ";
    const std::size_t at = result.out.find(" grabs without a frame");
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::size_t from = result.out.rfind(grabs, at) + grabs.size();
    EXPECT_LT(std::stol(result.out.substr(from, at - from)), 1000);
    EXPECT_EQ(frameFolders(root).size(), frames);
}

TEST(FrameRecorder, StopsWhenAFrameFolderCannotBeMade)
{
    ASSERT_FALSE(camera().isEmpty());
    // Recording twice into one root stops at the first frame; so does a
    // root that does not exist. Neither waits without a terminal.
    const QString root = QDir(work()).filePath(QStringLiteral("twice"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_EQ(record({root}).status, 0);
    const int frames = frameFolders(root).size();

    const liveRun::Run again = record({root});
    ASSERT_TRUE(again.finished);
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.out.find("ERROR " + root.toStdString() + "/view00000000 already exists\n"), std::string::npos)
        << again.out;
    EXPECT_EQ(frameFolders(root).size(), frames);

    const QString missing = QDir(work()).filePath(QStringLiteral("missing/root"));
    const liveRun::Run lost = record({missing});
    ASSERT_TRUE(lost.finished);
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.out.find("MKDIR ERROR: No such file or directory\n"), std::string::npos) << lost.out;
    EXPECT_NE(lost.out.find("FAILED to create dir '" + missing.toStdString() + "/view00000000' (status -1)\n"),
              std::string::npos)
        << lost.out;
}

// A disk that fills up: the file that cannot be written whole is named and
// the recording stops with a failure, instead of going on and ending with
// success over truncated frames.
TEST(FrameRecorder, StopsWhenAFrameCannotBeWrittenWhole)
{
    ASSERT_FALSE(camera().isEmpty());
    const QString root = QDir(work()).filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(root));
    // The recorder's files limited to one byte less than a depth file: the
    // colour image (compressed) fits, the depth file does not, and its write
    // fails as one on a full disk does.
    cv::Mat colour, depthMetres;
    sourceFrame(0, colour, depthMetres);
    ASSERT_FALSE(depthMetres.empty());
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit limited = before;
    limited.rlim_cur = rlim_t(8 + 4 * depthMetres.total() - 1);
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    vyrTest::PluginFolder plugins(recorderPlugins());
    ASSERT_TRUE(plugins.isValid());
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const liveRun::Run full =
        liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {root}, work(), camera() + QStringLiteral("/frames"));
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &previous, nullptr);

    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.status, 1);
    const std::string depth = root.toStdString() + "/view00000000/depth.raw";
    EXPECT_NE(full.out.find("calibration_save_uncompressed - failed to write '" + depth + "': File too large\n"),
              std::string::npos)
        << full.out;
    EXPECT_EQ(frameFolders(root).size(), 1);
}

TEST(FrameRecorder, UsageAndMissingCameraEndWithAFailure)
{
    const liveRun::Run usage = record({});
    ASSERT_TRUE(usage.finished);
    EXPECT_NE(usage.status, 0);
    EXPECT_NE(usage.err.find("Usage: "), std::string::npos);

    vyrTest::PluginFolder none(QStringList{});
    const QString root = QDir(work()).filePath(QStringLiteral("nocamera"));
    ASSERT_TRUE(QDir().mkpath(root));
    const liveRun::Run run = liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {root}, work(), QString());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Acquisition: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("One of the plugin could not be loaded."), std::string::npos) << run.err;
    EXPECT_TRUE(frameFolders(root).isEmpty());
}
