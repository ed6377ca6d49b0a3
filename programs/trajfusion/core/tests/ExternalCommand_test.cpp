#include "ExternalCommand.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <cerrno>

namespace {

// A program that never ends in place of gnuplot or dot: it is stopped after
// its time limit and the run is reported as failed; a program that ends in
// time is judged by its exit status.
TEST(ExternalCommand, ChildIsStoppedAfterItsTimeLimit)
{
    const QString pidFile = QDir(QString::fromStdString(::testing::TempDir())).filePath("child.pid");
    QFile::remove(pidFile);
    const struct
    {
        const char* what;
        QString script;
        bool succeeds;
        const char* error;
    } cases[] = {
        {"never ends", "echo started; echo $$ > '" + pidFile + "'; exec sleep 1000", false,
         "sh did not end within 0.3 s and was stopped: started"},
        {"ends in time", "echo done", true, ""},
        {"fails in time", "echo bad input; exit 3", false, "sh failed with status 3: bad input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_EQ(ExternalCommand::run(QStringLiteral("sh"), {QStringLiteral("-c"), c.script}, error,
                                       ExternalCommand::Input::Closed, 300),
                  c.succeeds);
        EXPECT_EQ(error.toStdString(), c.error);
    }
    // The stopped child is gone, not left running.
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t child = static_cast<pid_t>(file.readAll().trimmed().toLong());
    ASSERT_GT(child, 0);
    EXPECT_EQ(::kill(child, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

} // namespace
