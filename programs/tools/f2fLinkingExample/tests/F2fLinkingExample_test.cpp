// The linking example end to end, headless: a numbered three-camera dataset
// made from a generated scene's frames 360 to 362 for camera "c6", with the
// scene's ground truth as the people detection and the build's tracker.

#include "LiveRun.h"

#include <QDir>
#include <QFile>

#include <opencv2/core.hpp>

#include <cstdint>
#include <fstream>

#include <gtest/gtest.h>

namespace {

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

// A recorded frame's depth (metres) as the dataset's text depth file
// (millimetres, 240 x 320).
bool writeTextDepth(const QString& raw, const QString& text)
{
    std::ifstream in(raw.toStdString(), std::ios::binary);
    int32_t counts[2] = {0, 0};
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    if (!in || counts[0] != 240 || counts[1] != 320)
        return false;
    std::vector<float> metres(240 * 320);
    in.read(reinterpret_cast<char*>(metres.data()), std::streamsize(metres.size() * sizeof(float)));
    std::ofstream out(text.toStdString());
    for (int r = 0; r < 240; ++r) {
        for (int c = 0; c < 320; ++c)
            out << int(metres[std::size_t(r * 320 + c)] * 1000.0f) << ' ';
        out << '\n';
    }
    return bool(in) && bool(out);
}

struct Dataset
{
    QString cfg;
    QString data;
};

// Folders 0 to 362; 360 to 362 hold camera c6's frames, 360 also c3's colour
// image without its depth; c7 has nothing.
const Dataset& dataset()
{
    static Dataset d;
    if (d.data.isEmpty()) {
        QString error;
        const QString camera = liveRun::renderScene(work(), &error, 30, true, 0,
                                                    {QStringLiteral("--first"), QStringLiteral("360"),
                                                     QStringLiteral("--last"), QStringLiteral("362")});
        EXPECT_FALSE(camera.isEmpty()) << error.toStdString();
        d.cfg = liveRun::makeConfiguration(work(), camera);
        d.data = QDir(work()).filePath(QStringLiteral("dataset"));
        for (int i = 0; i <= 362; ++i)
            QDir().mkpath(d.data + QLatin1Char('/') + QString::number(i));
        for (int i = 360; i <= 362; ++i) {
            const QString raw = camera + QStringLiteral("/frames/view%1/raw/").arg(i, 8, 10, QLatin1Char('0'));
            const QStringList colours = QDir(raw).entryList({QStringLiteral("color*")}, QDir::Files);
            EXPECT_EQ(colours.size(), 1);
            const QString frame = d.data + QLatin1Char('/') + QString::number(i) + QLatin1Char('/');
            EXPECT_TRUE(QFile::copy(raw + colours.value(0), frame + QStringLiteral("color_c6.png")));
            EXPECT_TRUE(writeTextDepth(raw + QStringLiteral("depth.raw"), frame + QStringLiteral("depth_c6.raw")));
            if (i == 360) {
                EXPECT_TRUE(QFile::copy(raw + colours.value(0), frame + QStringLiteral("color_c3.png")));
            }
        }
    }
    return d;
}

liveRun::Run run(const QStringList& arguments)
{
    vyrTest::PluginFolder plugins(liveRun::chainPlugins());
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), QString());
}

} // namespace

TEST(F2fLinkingExample, TracksEachCameraFromFrame360)
{
    const Dataset& d = dataset();
    const liveRun::Run result = run({d.cfg, d.data});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string data = d.data.toStdString();
    // c6: three frames stamped 62 ms apart from midnight.
    for (const char* time : {"0:0:22:320\n", "0:0:22:382\n", "0:0:22:444\n"})
        EXPECT_EQ(liveRun::occurrences(result.out, time), 1) << time;
    // c3: the colour image without its depth, the next line run on; then
    // nothing.
    EXPECT_NE(result.out.find("Depth file not exists: " + data + "/360/depth_c3.raw" + "Color file not exists: " +
                              data + "/361/color_c3.png\n"),
              std::string::npos)
        << result.out;
    for (int i = 360; i <= 362; ++i)
        EXPECT_NE(result.out.find("Color file not exists: " + data + "/" + std::to_string(i) + "/color_c7.png\n"),
                  std::string::npos);
    // The person of the scene is tracked and drawn with its trajectory.
    EXPECT_EQ(liveRun::occurrences(result.out, "\n length: ") > 0, true) << result.out;
}

TEST(F2fLinkingExample, UsageAndSmallDatasets)
{
    const Dataset& d = dataset();
    for (const QStringList& arguments : {QStringList{}, QStringList{d.cfg}}) {
        const liveRun::Run usage = run(arguments);
        ASSERT_TRUE(usage.finished);
        EXPECT_EQ(usage.status, 1);
        EXPECT_EQ(usage.out.rfind("You need to provide the path to the configuration files\n", 0), 0u);
    }
    // 360 folders or fewer: no frame for any camera.
    const QString small = QDir(work()).filePath(QStringLiteral("small"));
    for (int i = 0; i < 360; ++i)
        QDir().mkpath(small + QLatin1Char('/') + QString::number(i));
    const liveRun::Run none = run({d.cfg, small});
    ASSERT_TRUE(none.finished);
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out.find("file not exists"), std::string::npos);
}
