// The walking-test harness program run as a process against a receiver on
// 127.0.0.1.

#include <TestReceiver.h>

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace
{

// Holds what one run of the program leaves behind: its status and both console streams, complete.
struct HarnessRun
{
    // The value -1 stays when the program does not finish. The tests expect 0 or 1, so such a run
    // cannot pass as a result.
    int status = -1;
    std::string out, err;
};

// Starts the program, waits for its end and only then reads the streams, so the texts hold the
// whole output and not a part of it.
HarnessRun runHarness(const QStringList& arguments)
{
    QProcess process;
    process.start(VYR_GAIT_ANALYSIS_TEST, arguments);
    HarnessRun run;
    // False after 30 seconds, and also when the program could not be started. The run then goes
    // back with status -1 and empty texts, and the QProcess destructor ends a program still
    // running.
    if (!process.waitForFinished(30000))
        return run;
    // An exit code means something only after a normal exit, so a crash is mapped to -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// Walking results go out only with event streaming switched on.
void writeParameters(const QTemporaryDir& dir, const std::string& portLine)
{
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the program is started. The caller supplies the whole port line because its quoting
    // is what the tests vary.
    std::ofstream(dir.path().toStdString() + "/appParameters.txt")
        << "%YAML:1.0\nPatientIdentification: \"P042\"\n"
        << "EnableEventStreaming: 1\n"
        << "EventStreamingSocketConnectionURL: \"127.0.0.1\"\n"
        << portLine << "\n";
}

// One string of ten lines: five for the single task, then five for the dual task, every line
// closed by a newline.
const char* const kTenLines = "P042,25,1,SINGLE_TASK,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264\n"
                              "P042,25,1,WALKING_SPEED,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,1.154191\n"
                              "P042,25,1,TOTAL_DISTANCE_WALKED,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,5.918694\n"
                              "P042,25,1,NUMBER_OF_STEPS,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,10\n"
                              "P042,25,1,STRIDE_LENGTH,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,1.296888\n"
                              "P042,52,1,DUAL_TASK,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363\n"
                              "P042,52,1,WALKING_SPEED,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363,0.575523\n"
                              "P042,52,1,TOTAL_DISTANCE_WALKED,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363,5.902566\n"
                              "P042,52,1,NUMBER_OF_STEPS,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363,15\n"
                              "P042,52,1,STRIDE_LENGTH,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363,1.141173\n";

TEST(GaitAnalysisTest, SendsTheTenResultLinesToTheReceiver)
{
    // The receiver comes first because its port has to be written into the parameter file.
    TestReceiver receiver;
    QTemporaryDir dir;
    writeParameters(dir, "EventStreamingSocketConnectionPort: \"" + receiver.port() + "\"");
    const HarnessRun run = runHarness({dir.path()});
    EXPECT_EQ(run.status, 0);
    // The expected list has one element: the ten lines must arrive as a single message, not as
    // ten.
    EXPECT_EQ(receiver.messages(), std::vector<std::string>{kTenLines});
    EXPECT_NE(run.out.find("\nParameter files Common Path: " + dir.path().toStdString()), std::string::npos);
    EXPECT_NE(run.out.find(std::string("Events being sent: \n") + kTenLines), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

// The port stands without quotes here. The parameter error goes to the standard output and does
// not stop the run, which still tries to deliver and reports that failure on the error stream.
TEST(GaitAnalysisTest, PortWrittenAsANumberIsReportedAndTheRunEnds)
{
    QTemporaryDir dir;
    writeParameters(dir, "EventStreamingSocketConnectionPort: " + closedPort());
    const HarnessRun run = runHarness({dir.path()});
    // The results that could not be delivered end the run with status 1.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Error at Retrieving Event Streaming parameter: Socket Connection Port"), std::string::npos)
        << run.out;
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // error text begins.
    EXPECT_EQ(run.err.rfind("Communication Exception: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("line(s) could not be delivered"), std::string::npos) << run.err;
}

// With the port in quotes only the delivery fails. The lines are still printed, so the results can
// be read from the console.
TEST(GaitAnalysisTest, ReceiverNotListeningIsReportedAndTheRunEnds)
{
    QTemporaryDir dir;
    writeParameters(dir, "EventStreamingSocketConnectionPort: \"" + closedPort() + "\"");
    const HarnessRun run = runHarness({dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("Communication Exception: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("line(s) could not be delivered"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("Events being sent: \n"), std::string::npos);
}

// A call without a path counts as a normal end: status 0, the usage on the standard output and
// nothing on the error stream.
TEST(GaitAnalysisTest, WithoutArgumentOnlyTheUsageIsPrinted)
{
    const HarnessRun run = runHarness({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "You are expected to provide the path to the configuration files and to the RGB-D Images as "
                       "parameters.(An third but optional parameter is the starting time in terms of image "
                       "timestamp)\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
