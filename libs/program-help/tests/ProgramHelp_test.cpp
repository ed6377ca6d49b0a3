// Every program, tool, benchmark and script of the build answers --help and
// -h with its usage and status 0, and does nothing else: it writes no file,
// neither in the folder it is started from nor in the temporary folder.
// The private temporary folder of test and benchmark programs goes when
// the program ends and when it is interrupted.

#include "PrivateTempFolder.h"
#include "ProgramHelp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The programs and benchmarks of the build, and the scripts a user runs.
QStringList programs()
{
    QStringList found;
    QDirIterator it(QStringLiteral(VYR_BUILD_DIR "/bin"), QDir::Files | QDir::Executable);
    while (it.hasNext())
        found << it.next();
    found.sort();
    for (const char* script : {"vyr", "tools/demo/demo.sh", "tools/demo/sample-config.sh",
                               "tools/scenegen/render-sample.sh", "tools/fuzz/build.sh", "core/data/fuzz/build.sh",
                               "libs/mobile-object-xml/fuzz/build.sh"})
        found << QStringLiteral(VYR_SOURCE_DIR "/") + QLatin1String(script);
    return found;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

TEST(ProgramHelp, EveryProgramPrintsItsUsageAndDoesNothingElse)
{
    const QStringList all = programs();
    ASSERT_GT(all.size(), 7) << "no program built in " VYR_BUILD_DIR "/bin";
    for (const char* option : {"--help", "-h"}) {
        // A few at a time: each starts quickly, the machine is shared.
        for (int first = 0; first < all.size(); first += 6) {
            struct Started
            {
                QString program;
                QTemporaryDir work, temp;
                QProcess process;
            };
            std::vector<std::unique_ptr<Started>> batch;
            for (int i = first; i < std::min<int>(first + 6, all.size()); ++i) {
                auto s = std::make_unique<Started>();
                s->program = all[i];
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                environment.insert(QStringLiteral("TMPDIR"), s->temp.path());
                s->process.setProcessEnvironment(environment);
                s->process.setWorkingDirectory(s->work.path());
                s->process.setStandardInputFile(QProcess::nullDevice());
                // A second argument that would be a folder to a program
                // that took --help for one.
                s->process.start(s->program, {QLatin1String(option), QStringLiteral("folder")});
                batch.push_back(std::move(s));
            }
            for (auto& s : batch) {
                SCOPED_TRACE(QFileInfo(s->program).fileName().toStdString() + " " + option);
                const bool finished = s->process.waitForFinished(120000);
                if (!finished)
                    s->process.kill();
                ASSERT_TRUE(finished);
                const QString out = QString::fromLocal8Bit(s->process.readAllStandardOutput());
                EXPECT_EQ(s->process.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(s->process.exitCode(), 0) << s->process.readAllStandardError().toStdString();
                EXPECT_TRUE(out.contains(QStringLiteral("usage"), Qt::CaseInsensitive)) << out.toStdString();
                EXPECT_EQ(entries(s->work.path()), QStringList());
                EXPECT_EQ(entries(s->temp.path()), QStringList());
            }
        }
    }
}

TEST(ProgramHelp, AskedForAnywhereOnTheLine)
{
    struct Case
    {
        std::vector<const char*> argv;
        bool asked;
    };
    const Case cases[] = {
        {{"program"}, false},
        {{"program", "--help"}, true},
        {{"program", "cfg", "-h"}, true},
        {{"program", "-help"}, false},
        {{"program", "--helper", "h"}, false},
        {{"--help"}, false}, // the program's own name is never an option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        EXPECT_EQ(helpRequested(int(c.argv.size()), c.argv.data()), c.asked);
    }
    const char* const named[] = {"/usr/local/bin/vyr-scenegen"};
    EXPECT_EQ(programName(named), "vyr-scenegen");
}

// The private folder of a process that is interrupted, and of one that
// ends, is gone; the signal still ends the first one.
TEST(PrivateTempFolder, RemovedWhenTheProcessEndsOrIsInterrupted)
{
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "ended");
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            const std::string folder = PrivateTempFolder::make("program-help-test");
            ::mkdir((folder + "/work").c_str(), 0700);
            if (FILE* file = std::fopen((folder + "/work/frame.raw").c_str(), "w"))
                std::fclose(file);
            const std::string line = folder + "\n";
            if (::write(channel[1], line.data(), line.size()) < 0)
                ::_exit(3);
            if (interrupted)
                ::raise(SIGTERM);
            std::exit(0);
        }
        ::close(channel[1]);
        std::string folder;
        char c = 0;
        while (::read(channel[0], &c, 1) == 1 && c != '\n')
            folder += c;
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (interrupted) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGTERM);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
        ASSERT_FALSE(folder.empty());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    }
}
