// The evaluation program end to end, headless, in its three modes: a
// generated scene's frame folders, its ground truth as the people detection.

#include "LiveRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <opencv2/imgcodecs.hpp>

#include <gtest/gtest.h>

namespace {

QString work()
{
    return QString::fromStdString(::testing::TempDir());
}

// One rendered scene serves the whole test program. The fields hold plain paths and the frame
// count, and the tests derive their expected numbers from that count instead of fixing them.
struct Scene
{
    QString camera;
    QString detection; // the detection's configuration folder
    int frames = 0;
};

// Renders the scene on the first call and keeps it in a function-local static, so later tests
// reuse the same folders. An empty camera path marks the scene as not yet made: if rendering gives
// back an empty path, the next call tries again. The checks are EXPECT because gtest's ASSERT
// macros return without a value and cannot stand in a function that returns one.
const Scene& scene()
{
    static Scene s;
    if (s.camera.isEmpty()) {
        QString error;
        s.camera = liveRun::renderScene(work(), &error, 4, true, 4.0);
        EXPECT_FALSE(s.camera.isEmpty()) << error.toStdString();
        s.detection = liveRun::makeConfiguration(work(), s.camera) + QStringLiteral("/depthSegmentation");
        // Each frame is a folder of its own under "frames", so the number of subfolders is the
        // number of frames.
        s.frames = QDir(s.camera + QStringLiteral("/frames")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    }
    return s;
}

// Runs the program in the temporary folder with the ground-truth detection in place of the real
// one. The plugin folder is a named local, so that it lasts until runProgram has returned.
liveRun::Run run(const QStringList& arguments)
{
    vyrTest::PluginFolder plugins(
        {QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestGroundTruthDetectionPlugin.so"),
         QStringLiteral(VYR_BUILD_DIR "/plugins/libfakeTrackerPlugin.so")});
    EXPECT_TRUE(plugins.isValid());
    return liveRun::runProgram(QStringLiteral(VYR_PROGRAM), arguments, work(), QString());
}

// The records of an evaluation file: frame index and its boxes.
std::vector<std::pair<int, int>> records(const QString& path)
{
    std::vector<std::pair<int, int>> found;
    // The leading line break and space belong to the record's own text. Only the index and the
    // count are captured, and the box lines after them are skipped: "\n frameId:
    // 3\nnumber_of_rect: 2\n1 2 30 40" gives (3, 2).
    const QRegularExpression record(QStringLiteral("\n frameId: (\\d+)\nnumber_of_rect: (\\d+)"));
    auto it = record.globalMatch(liveRun::readText(path));
    while (it.hasNext()) {
        const auto match = it.next();
        found.emplace_back(match.captured(1).toInt(), match.captured(2).toInt());
    }
    return found;
}

} // namespace

// Starts at frame 2, so each pass skips the first two frames and handles frames - 2 of them.
TEST(DepthSegEval, EvaluateAppendsOneRecordPerProcessedFrame)
{
    const Scene& s = scene();
    ASSERT_GT(s.frames, 8);
    const QString frames = s.camera + QStringLiteral("/frames");
    const QString output = QDir(work()).filePath(QStringLiteral("evaluate.txt"));
    // Both passes name the same output file. If the second overwrote it, only half of the records
    // expected below would be there.
    for (int pass = 0; pass < 2; ++pass) {
        const liveRun::Run result =
            run({s.detection, frames, QStringLiteral("2"), QStringLiteral("evaluate"), output});
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(liveRun::occurrences(result.out, "\n frameNumber: "), s.frames - 2);
    }
    // Two runs, appended; indices from 2; frames with the person carry its
    // box, those before it none.
    const auto found = records(output);
    // Fatal, because the loop below reads the records on the assumption that there are two full
    // passes.
    ASSERT_EQ(int(found.size()), 2 * (s.frames - 2));
    int withPerson = 0;
    for (int i = 0; i < int(found.size()); ++i) {
        // The remainder starts the expected index again at the second pass: with 10 frames a pass
        // has 8 records, so record 7 is frame 9 and record 8 is frame 2 again.
        EXPECT_EQ(found[std::size_t(i)].first, 2 + i % (s.frames - 2));
        EXPECT_LE(found[std::size_t(i)].second, 1);
        withPerson += found[std::size_t(i)].second;
    }
    // The upper bound in the loop also holds when nothing is detected, so this sum is what shows
    // that the person was found at all.
    EXPECT_GT(withPerson, 0);
}

// Starts at frame 0, so the names of the saved files run from 0 to frames - 1 without a gap.
TEST(DepthSegEval, SaveWritesEachFrameWithItsBoxes)
{
    const Scene& s = scene();
    const QString output = QDir(work()).filePath(QStringLiteral("saved"));
    ASSERT_TRUE(QDir().mkpath(output));
    const liveRun::Run result =
        run({s.detection, s.camera + QStringLiteral("/frames"), QStringLiteral("0"), QStringLiteral("save"), output});
    ASSERT_TRUE(result.finished);
    ASSERT_EQ(result.status, 0) << result.err;
    for (int i = 0; i < s.frames; ++i) {
        // Five digits, padded with zeros: frame 7 has the base name "00007", to which ".dep" and
        // "color.png" are added.
        const QString base = output + QStringLiteral("/%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString depth = liveRun::readText(base + QStringLiteral(".dep"));
        EXPECT_TRUE(depth.startsWith(QStringLiteral("width: 320 height: 240\n timestamp: "))) << i;
        // Two header lines end in a line break, and the 240 rows have breaks only between them: 2
        // + 239 = 241.
        EXPECT_EQ(depth.count(QLatin1Char('\n')), 241) << i;
        const cv::Mat colour = cv::imread((base + QStringLiteral("color.png")).toStdString());
        // imread gives an empty image when the file is missing or unreadable, so the size check
        // covers those cases too.
        EXPECT_EQ(colour.size(), cv::Size(320, 240)) << i;
    }
    // The frames' stamps: the scene starts 2014-03-12 10:00:00 local time
    // and runs at 4 frames a second.
    EXPECT_NE(result.out.find("\n frameNumber: 1\n milisecond: 250"), std::string::npos);
    EXPECT_NE(result.out.find("\n depth file name: " + output.toStdString() + "/00000.dep"), std::string::npos);
    EXPECT_NE(result.out.find("\n body plane: "), std::string::npos);
}

TEST(DepthSegEval, OtherModesWriteNothing)
{
    const Scene& s = scene();
    const QString frames = s.camera + QStringLiteral("/frames");
    // Background mode saves only when a key ends the run; an unknown mode,
    // or three or four arguments, select no mode; a start beyond the
    // entries processes nothing.
    const QString output = QDir(work()).filePath(QStringLiteral("none.txt"));
    // A command line and the number of frames the program should still report for it, although it
    // saves nothing.
    struct Case
    {
        QStringList arguments;
        int frames;
    };
    // The start argument decides the count: 0 gives all the frames, 1 leaves out one, and 999
    // leaves none but still ends with status 0.
    const Case cases[] = {{{s.detection, frames, QStringLiteral("0"), QStringLiteral("background"), output}, s.frames},
                          {{s.detection, frames, QStringLiteral("0"), QStringLiteral("evaluation"), output}, s.frames},
                          {{s.detection, frames, QStringLiteral("1"), QStringLiteral("evaluate")}, s.frames - 1},
                          {{s.detection, frames, QStringLiteral("999")}, 0}};
    // The cases share one output path, so a file left by one of them would make the later ones
    // fail too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const liveRun::Run result = run(c.arguments);
        ASSERT_TRUE(result.finished);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(liveRun::occurrences(result.out, "\n frameNumber: "), c.frames);
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_FALSE(QFile::exists(QStringLiteral("evaluate")));
    }
}

// The people detection itself with the committed models, their folder given
// with or without its trailing "/": the models are found either way. A
// folder without them stops the program, naming the refused file.
TEST(DepthSegEval, DetectionModelsAreFoundWithOrWithoutTheTrailingSeparator)
{
    const Scene& s = scene();
    const QString frames = s.camera + QStringLiteral("/frames");
    // run() would install the ground-truth detection, so this test sets up its own plugin folder
    // with the real one.
    vyrTest::PluginFolder plugins({QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthPeoplePlugin.so"),
                                   QStringLiteral(VYR_BUILD_DIR "/plugins/libfakeTrackerPlugin.so")});
    ASSERT_TRUE(plugins.isValid());
    const QString models = QStringLiteral(VYR_SOURCE_DIR "/plugins/depth-people/models");
    for (const QString& folder : {models, models + QLatin1Char('/')}) {
        SCOPED_TRACE(folder.toStdString());
        // Three arguments only: the models' folder, the frames and the start. Without a mode no
        // output file is involved, and the frames from 12 on are counted.
        const liveRun::Run result =
            liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {folder, frames, QStringLiteral("12")}, work(), QString());
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("refused"), std::string::npos) << result.err;
        EXPECT_EQ(liveRun::occurrences(result.out, "\n frameNumber: "), s.frames - 12);
    }
    // The folder exists but is empty, so the refusal comes from the missing model file and not
    // from a missing folder.
    const QString empty = QDir(work()).filePath(QStringLiteral("no-models"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const liveRun::Run refused =
        liveRun::runProgram(QStringLiteral(VYR_PROGRAM), {empty, frames}, work(), QString());
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.status, 1);
    // The message must hold the full path with the separator put in, as the folder was given
    // without one.
    EXPECT_NE(refused.err.find(empty.toStdString() + "/paramsNew.txt"), std::string::npos) << refused.err;
    // The program has to stop before its first frame, not just fail at the end.
    EXPECT_EQ(liveRun::occurrences(refused.out, "\n frameNumber: "), 0);
}

// Two wrong command lines: the detection folder alone, and a negative start.
TEST(DepthSegEval, UsageErrorsEndWithAFailure)
{
    const Scene& s = scene();
    for (const QStringList& arguments :
         {QStringList{s.detection}, QStringList{s.detection, s.camera, QStringLiteral("-2")}}) {
        const liveRun::Run result = run(arguments);
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 1);
        // rfind with position 0 tries only the start of the text, so this asks whether the output
        // begins with the usage lines.
        EXPECT_EQ(result.out.rfind("\nUsage: program path1 path2 startingFrame\npath1: ", 0), 0u);
        EXPECT_EQ(result.out.back(), '0');
    }
}
