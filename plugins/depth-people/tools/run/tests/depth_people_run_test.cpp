// vyr-depth-people over frames rendered by vyr-scenegen: one line per frame,
// nothing while the room is learnt, the person once in view; a parameter
// folder that cannot be read ends it with status 1 and names the file.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStringList>

namespace {

// Gives the exit code, or -1 when the program cannot start, crashes or runs past five minutes
// (300000 ms). On a failed start or a timeout it returns before the output is read, so out and err
// keep their old contents.
int runProgram(const QString& program, const QStringList& args, QString* out = nullptr, QString* err = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000))
        return -1;
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(DepthPeopleRunner, ObjectsPerFrameOfAFrameFolder)
{
    const QString out = QString::fromStdString(::testing::TempDir()) + "/scene";
    ASSERT_EQ(runProgram(SCENEGEN_PROGRAM, {VYR_TESTDATA_DIR "/scenes/walk-sit-leave.json", "-o", out, "--frames",
                                            "--last", "120"}),
              0);
    QString printed, errors;
    ASSERT_EQ(runProgram(RUNNER_PROGRAM, {VYR_SOURCE_DIR "/plugins/depth-people/models", out + "/cam0/frames"},
                         &printed, &errors),
              0)
        << errors.toStdString();
    const QStringList lines = printed.split('\n', Qt::SkipEmptyParts);
    int frames = 0, objects = 0;
    for (const QString& line : lines) {
        const QStringList w = line.split(' ');
        if (w.value(0) == "frame") {
            // The running count doubles as the expected number: frames must come out in order from
            // 0 without a gap, so a skipped frame fails here.
            EXPECT_EQ(w.value(1).toInt(), frames);
            if (frames < 10) {
                EXPECT_EQ(w.value(3), "0") << line.toStdString();
            }
            ++frames;
        } else {
            EXPECT_EQ(w.value(0), "object") << line.toStdString();
            ++objects;
        }
    }
    // Frames 0 to 120 inclusive make 121.
    EXPECT_EQ(frames, 121);
    // Object lines are summed over the whole run; the loose bound leaves room for frames in which
    // the person is missed.
    EXPECT_GT(objects, 20);

    // The generated scene folder stands in as a parameter folder without a parameter file. Status
    // 1 also means that no frame was found, so the message is checked as well.
    EXPECT_EQ(runProgram(RUNNER_PROGRAM, {out, out + "/cam0/frames"}, nullptr, &errors), 1);
    EXPECT_TRUE(errors.contains("paramsNew.txt")) << errors.toStdString();
}

} // namespace
