// The frame-chain pieces that the monitoring programs share: the command
// line, the recording countdown, the minute log, the start-up check of the
// processes, the mobile-object file of a run and the key wait.

#include "monitoring/AcquisitionFlip.h"
#include "ConsoleOutput.h"
#include "monitoring/DepthChain.h"
#include "monitoring/DetectionAhead.h"
#include "monitoring/FrameRecorder.h"
#include "monitoring/KeyWait.h"
#include "LogCapture.h"
#include "monitoring/MinuteLog.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringCommandLine.h"
#include "monitoring/ProcessCreation.h"
#include "ProcessPlugins.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataImage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <thread>
#include <sstream>
#include <vector>

namespace {

std::string readAll(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file. The callers
    // compare with text that is not empty, so a missing file still fails their tests.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

CSynchronizer at(unsigned frame, int minute, int second)
{
    // Only frame, minute and second vary. Date, hour and milliseconds are fixed, so at(0, 4, 59)
    // is 2014-03-12 10:04:59.250. The expected texts of the recorder and minute log tests spell
    // out these fixed parts and must change with them.
    CSynchronizer stamp;
    stamp.setDateTime(QDateTime(QDate(2014, 3, 12), QTime(10, minute, second, 250)));
    stamp.setFrameNumber(frame);
    return stamp;
}

} // namespace

TEST(MonitoringCommandLine, SwitchesAreTakenOutBeforeThePositionalArguments)
{
    // One command line and what parse() must make of it. A flip code of -2 means that no flip
    // switch was given; -1, 0 and 1 belong to "-flip", "-flipx" and "-flipy".
    struct Case
    {
        std::vector<const char*> arguments;
        // Input, not result: tells parse() whether this program knows "-kinect" as a switch. The
        // expected outcome is the field kinect below.
        bool kinectSwitch;
        std::vector<std::string> positional;
        int flipCode;
        bool noRgb;
        bool kinect;
    };
    // The first argument is the program name and is never read as a switch, which the last row
    // shows: "-flip" alone leaves the code at -2. With several flip switches the last one counts,
    // so "-flip" followed by "-flipy" gives 1.
    const std::vector<Case> cases = {
        {{"prog"}, false, {}, -2, false, false},
        {{"prog", "cfg"}, false, {"cfg"}, -2, false, false},
        // A switch second is a switch, not the recording file.
        {{"prog", "cfg", "-flip"}, false, {"cfg"}, -1, false, false},
        {{"prog", "-flipx", "cfg", "rec", "-flip"}, false, {"cfg", "rec"}, -1, false, false},
        {{"prog", "cfg", "-flip", "-flipy"}, false, {"cfg"}, 1, false, false},
        {{"prog", "cfg", "-flipx"}, false, {"cfg"}, 0, false, false},
        {{"prog", "cfg", "rec", "-no_rgb_recording"}, false, {"cfg", "rec"}, -2, true, false},
        {{"prog", "cfg", "-kinect", "rec"}, true, {"cfg", "rec"}, -2, false, true},
        // Where "-kinect" is no switch it is an ordinary argument.
        {{"prog", "cfg", "-kinect"}, false, {"cfg", "-kinect"}, -2, false, false},
        // Only whole arguments are switches.
        {{"prog", "cfg", "-flipped", "--flip"}, false, {"cfg", "-flipped", "--flip"}, -2, false, false},
        {{"-flip"}, false, {}, -2, false, false},
    };
    for (const Case& c : cases) {
        // The vector has no null pointer after its last element, unlike the argv of main(), so
        // parse() has to go by the count.
        const MonitoringCommandLine line =
            MonitoringCommandLine::parse(int(c.arguments.size()), c.arguments.data(), c.kinectSwitch);
        SCOPED_TRACE(::testing::PrintToString(c.positional));
        EXPECT_EQ(line.positional, c.positional);
        EXPECT_EQ(line.flipCode, c.flipCode);
        EXPECT_EQ(line.noRgbRecording, c.noRgb);
        EXPECT_EQ(line.kinect, c.kinect);
        // A positional argument that was not given reads as an empty string, so a program can ask
        // for the recording file without checking the count first.
        EXPECT_EQ(line.configurationFolder(), c.positional.empty() ? "" : c.positional[0]);
        EXPECT_EQ(line.recordingFile(), c.positional.size() > 1 ? c.positional[1] : "");
    }
}

namespace {

// A writer that keeps the frame numbers it was asked to write and the list
// it was given; it fails to write the frames from `failFrom` on.
class CountingWriter : public vyrAbstractProcessDataFlowWriter
{
public:
    // Holds each frame handed over, including one whose writing then fails, because the number is
    // noted before the result is worked out.
    std::vector<unsigned> written;
    QList<QSharedPointer<vyrAbstractData>> last;
    // The comparison is strict: with failFrom at 12, frame 11 is still written and frame 12 is the
    // first to fail. The default lies above every frame number used here.
    unsigned failFrom = std::numeric_limits<unsigned>::max();

    void setDataFlow(const QList<QSharedPointer<vyrAbstractData>>& images) override { last = images; }
    bool writeDataFlow() override
    {
        // The number comes from the writer's own synchronizer, so the recorder has to pass on the
        // stamp of the frame before it calls this method. Otherwise the list would hold the number
        // of another frame.
        written.push_back(getSynchronizer().getFrameNumber());
        return written.back() < failFrom;
    }
};

int occurrences(const std::string& text, const std::string& part)
{
    // The search goes on one character after the start of a match, so overlapping matches count
    // too: "aa" occurs twice in "aaa". The parts searched for in these tests cannot overlap
    // themselves.
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::vector<unsigned> frames(unsigned first, unsigned last)
{
    // Both ends belong to the list: frames(10, 12) gives 10, 11, 12. A first above last gives an
    // empty list.
    std::vector<unsigned> numbers;
    for (unsigned f = first; f <= last; ++f)
        numbers.push_back(f);
    return numbers;
}

} // namespace

TEST(FrameRecorder, WritesTheFramesWithActorsAndTheCountdownAfterThem)
{
    // One recording of 80 frames. The written list shows how long each form goes on after the last
    // frame with people.
    struct Case
    {
        const char* name;
        FrameRecorder::Form form;
        unsigned firstWithActors, lastWithActors; // 0, 0: none
        bool everyFrame;
        std::vector<unsigned> written;
    };
    // In the live form people are last seen in frame 12 and writing ends at 61, which is 49 frames
    // more. In the recorder form they are last seen in frame 20 and writing ends at 24, which is 4
    // more. Both ends lie well before frame 79, so a countdown that ran too long would show.
    const std::vector<Case> cases = {
        {"live", FrameRecorder::LiveForm, 10, 12, false, frames(10, 61)},
        {"recorder", FrameRecorder::RecorderForm, 10, 20, false, frames(10, 24)},
        {"nobody", FrameRecorder::RecorderForm, 0, 0, false, {}},
        {"every frame", FrameRecorder::RecorderForm, 0, 0, true, frames(0, 79)},
    };
    QSharedPointer<vyrDataImage> depth(new vyrDataImage);
    QSharedPointer<vyrDataImage> colour(new vyrDataImage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<CountingWriter>();
        // The recorder takes ownership of the writer in the next statement. This plain pointer is
        // for looking at the results and may be used only while the recorder is in scope.
        CountingWriter* writer = owned.get();
        FrameRecorder recorder(std::move(owned), c.form);
        // GoogleTest allows one capture of standard output at a time, so each case has to collect
        // its text before the next one starts.
        testing::internal::CaptureStdout();
        for (unsigned f = 0; f < 80; ++f) {
            // The test for lastWithActors above 0 is needed for the rows with 0, 0: without it
            // frame 0 would satisfy both limits and count as a frame with people.
            const bool actors = c.lastWithActors > 0 && f >= c.firstWithActors && f <= c.lastWithActors;
            recorder.record(actors, c.everyFrame, depth, colour, at(f, 0, 0));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(writer->written, c.written);
        // Whether a line is printed for each saved frame is a property of the form. The count must
        // then equal the number of written frames, and be 0 for a form that does not trace.
        const bool traced = c.form.traceSaving;
        EXPECT_EQ(occurrences(printed, " .. saving - done\n"), traced ? int(c.written.size()) : 0);
        // With nothing written the writer was never given a list, and first() and last() need a
        // list that is not empty.
        if (!c.written.empty()) {
            // Depth first, colour last.
            ASSERT_EQ(writer->last.size(), 2);
            EXPECT_EQ(writer->last.first().data(), depth.data());
            EXPECT_EQ(writer->last.last().data(), colour.data());
        }
        EXPECT_FALSE(recorder.failed());
        EXPECT_EQ(FrameRecorder::exitStatus(&recorder, 0), 0);
    }
}

TEST(FrameRecorder, AFrameThatCannotBeWrittenEndsTheRecordingAndFailsTheRun)
{
    QSharedPointer<vyrDataImage> depth(new vyrDataImage);
    QSharedPointer<vyrDataImage> colour(new vyrDataImage);
    auto owned = std::make_unique<CountingWriter>();
    CountingWriter* writer = owned.get();
    // Frame 12 lies in the middle of the stretch with people, so the recorder has every reason to
    // go on after the failure: frames 13 to 24 would otherwise follow.
    writer->failFrom = 12;
    // Set before the writer is handed over, because the error message is expected to name this
    // path.
    writer->setFilePath(QFile(QStringLiteral("rec/record")));
    FrameRecorder recorder(std::move(owned), FrameRecorder::RecorderForm);
    std::vector<unsigned> recorded;
    const vyrTest::ConsoleOutput printed = vyrTest::ConsoleOutput::of([&] {
        // The loop runs far past the failure on purpose. It shows that later frames neither reach
        // the writer nor repeat the message.
        for (unsigned f = 0; f < 40; ++f) {
            // People from frame 10 to 20: the frames 10 to 24 would be written.
            if (recorder.record(f >= 10 && f <= 20, false, depth, colour, at(f, 0, 0)))
                recorded.push_back(f);
        }
    });
    const std::string& reported = printed.err;

    // The failed frame is the last one handed to the writer.
    EXPECT_EQ(writer->written, frames(10, 12));
    // record() returns true only for a frame that was really written, so frame 12 is in the
    // writer's list but not in this one. The trace line is likewise printed twice, not three
    // times.
    EXPECT_EQ(recorded, frames(10, 11));
    EXPECT_EQ(occurrences(printed.out, " .. saving - done\n"), 2);
    EXPECT_TRUE(recorder.failed());
    // Said once, with the recording and the frame's time.
    EXPECT_NE(reported.find("The recording to 'rec/record' failed at the frame of 2014-03-12 10:00:00.250"),
              std::string::npos)
        << reported;
    EXPECT_EQ(occurrences(reported, "The recording"), 1) << reported;
    // A failed recording turns the status 0 into 1. Without a recorder the given status is passed
    // through unchanged, be it 0 or 1.
    EXPECT_EQ(FrameRecorder::exitStatus(&recorder, 0), 1);
    EXPECT_EQ(FrameRecorder::exitStatus(nullptr, 0), 0);
    EXPECT_EQ(FrameRecorder::exitStatus(nullptr, 1), 1);
}

TEST(MinuteLog, FirstFrameAndEveryChangeOfMinute)
{
    const std::string path = ::testing::TempDir() + "minute_log.txt";
    // Lines left by an earlier run must not be in the text compared below. The result is ignored,
    // since there may be no such file.
    std::remove(path.c_str());
    MinuteLog log(path);
    // The result is true when a line was written. What counts is the change of the minute and not
    // the time passed: frame 2 comes one second after frame 1 and is logged, frame 3 comes 30
    // seconds after frame 2 and is not.
    EXPECT_TRUE(log.log(at(0, 4, 59)));
    EXPECT_FALSE(log.log(at(1, 4, 59)));
    EXPECT_TRUE(log.log(at(2, 5, 0)));
    EXPECT_FALSE(log.log(at(3, 5, 30)));
    EXPECT_TRUE(log.log(at(4, 4, 0))); // any other minute, also an earlier one
    // The fields are written without leading zeros, so 10:05:00 becomes "10:5:0". The log object
    // still exists here, which means that each line must have reached the file by the time log()
    // returns.
    EXPECT_EQ(readAll(path), "2014-3-12T10:4:59.250\n2014-3-12T10:5:0.250\n2014-3-12T10:4:0.250\n");

    // A log that cannot be opened is skipped; the minute is still taken.
    MinuteLog nowhere(::testing::TempDir() + "no/such/folder/log.txt");
    // False therefore has two meanings: the minute has not changed, or the line could not be
    // written.
    EXPECT_FALSE(nowhere.log(at(0, 1, 0)));
}

TEST(ProcessCreation, MissingProcessesAreLoggedInOrderThenThePluginLine)
{
    vyrTest::LogCapture log(0);
    // One object serves for every process that was created. The same pointer may appear under
    // several names.
    CountingWriter present;
    EXPECT_FALSE(reportMissingProcesses({{"Acquisition: ", &present}, {"Segmentation: ", &present}}));
    EXPECT_TRUE(log.texts().isEmpty());

    // The result is true as soon as one process is missing, and the check does not stop there:
    // both null entries are logged, in the order of the list.
    EXPECT_TRUE(reportMissingProcesses(
        {{"Acquisition: ", &present}, {"Segmentation: ", nullptr}, {"Tracking: ", nullptr}, {"EventRecognition: ", &present}}));
    // The lines that name a process are looked up with 16 and the closing line with 17. The
    // closing line is expected once, however many processes are missing.
    const QStringList texts = log.texts(16);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Segmentation: ")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Tracking: ")));
    EXPECT_EQ(log.texts(17), QStringList{QStringLiteral("One of the plugin could not be loaded.")});

    // A type no plug-in provides gives no process.
    EXPECT_FALSE(createProcess<vyrAbstractProcessDataFlowWriter>("noSuchProcessType"));
}

namespace {

// A people detection that notes the start-up calls it gets.
class StartUpDetection : public vyrAbstractProcessDepthSegmentation
{
public:
    // The list of calls belongs to the test and has to outlive this object.
    explicit StartUpDetection(std::vector<std::string>& calls, bool refuse = false)
        : m_calls(calls), m_refuse(refuse)
    {
    }
    void setParameterFile(const std::string& fileName, std::string folder) override
    {
        // Folder and file name are joined without a separator, so the folder has to arrive with
        // its own "/" for the expected path to come out. The call is noted before a refusal, so a
        // refused set-up still shows this entry.
        m_calls.push_back("parameters " + folder + fileName);
        if (m_refuse)
            setConfigurationError("the file " + folder + fileName + " was refused");
    }
    void setCalibrationWithDepth(vyrAbstractDataCalibrationWithDepth*) override { m_calls.push_back("calibration"); }
    void computeEquationPlan(const vyrDataContext* context) override
    {
        // Notes the number of context elements, which tells the test which context was handed
        // over. The pointer must not be null here.
        m_calls.push_back("plane from " + std::to_string(context->getContext().size()));
    }

private:
    // A reference, so the entries remain readable after the chain has dropped this detection for
    // another.
    std::vector<std::string>& m_calls;
    bool m_refuse;
};

} // namespace

TEST(DepthChain, DetectionSetUpFitsThePlaneOnlyFromTheProgramsNumberOfElements)
{
    // Contexts of none, one and two zones.
    std::vector<vyrDataContext> contexts(3);
    // The index equals the number of zones: contexts[2] is read from a file with two. contexts[0]
    // is left as constructed and serves as the context without elements.
    for (std::size_t n = 1; n < contexts.size(); ++n) {
        const std::string path = ::testing::TempDir() + "context" + std::to_string(n) + ".yml";
        std::ofstream file(path);
        file << "%YAML:1.0\ncontextList:\n";
        for (std::size_t k = 0; k < n; ++k)
            file << "   - { semantic: zone, name: z" << k << ", shape: polygon }\n";
        // Closing brings the buffered text to the file before read() opens it by its path.
        file.close();
        ASSERT_TRUE(contexts[n].read(QString::fromStdString(path)));
        ASSERT_EQ(contexts[n].getContext().size(), n);
    }

    struct FitCase
    {
        std::size_t elements;
        std::size_t minimum;
        bool fitted;
    };
    // The plane is fitted when the number of elements reaches the minimum: 1 of 1 and 2 of 1 are
    // fitted, 1 of 2 is not. With a minimum of 0 even a context without elements is used.
    const FitCase cases[] = {{0, 0, true},  {0, 1, false}, {1, 1, true}, {1, 2, false},
                             {2, 2, true},  {2, 1, true},  {0, 2, false}};
    vyrAbstractDataCalibrationWithDepth calibration;
    for (const FitCase& c : cases) {
        std::vector<std::string> calls;
        DepthChain chain;
        chain.detection = std::make_unique<StartUpDetection>(calls);
        EXPECT_TRUE(chain.setUpDetection("cfg", &calibration, &contexts[c.elements], c.minimum));
        // The order is part of the test: parameters first, then the calibration, and the plane
        // last if it is fitted at all.
        std::vector<std::string> expected = {"parameters cfg/depthSegmentation/paramsNew.txt", "calibration"};
        if (c.fitted)
            expected.push_back("plane from " + std::to_string(c.elements));
        EXPECT_EQ(calls, expected) << c.elements << " elements, fitted from " << c.minimum;
    }

    // Without a context there is nothing to fit.
    std::vector<std::string> calls;
    DepthChain chain;
    chain.detection = std::make_unique<StartUpDetection>(calls);
    // The minimum of 0 would let any context through, so a null pointer has to be caught by a
    // check of its own.
    chain.setUpDetectionCalibration(&calibration, nullptr, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"calibration"});

    // A refused parameter file ends the set-up with the process's line.
    calls.clear();
    chain.detection = std::make_unique<StartUpDetection>(calls, true);
    // Starts as true so that the check below can only pass if setUpDetection() really returned
    // false.
    bool accepted = true;
    const auto out = vyrTest::ConsoleOutput::of(
        [&] { accepted = chain.setUpDetection("cfg", &calibration, &contexts[2], 0); });
    EXPECT_FALSE(accepted);
    // Two elements with a minimum of 0 would be enough for a fit, so the missing calibration and
    // plane entries are due to the refusal alone.
    EXPECT_EQ(calls, std::vector<std::string>{"parameters cfg/depthSegmentation/paramsNew.txt"});
    EXPECT_EQ(out.err, "Refused: the file cfg/depthSegmentation/paramsNew.txt was refused\n");
}

TEST(MobileXmlLog, ARunThatWroteNoFrameLeavesAnEarlierFileAlone)
{
    QString error;
    // The plug-in has to be loaded first, because createProcess() gives no process for a type that
    // no plug-in provides.
    ASSERT_TRUE(vyrTest::loadPlugin(QStringLiteral(VYR_XML_PLUGIN_FILE), &error)) << error.toStdString();
    const std::string path = ::testing::TempDir() + "xml1.xml";

    auto first = createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    ASSERT_TRUE(first);
    first->setOutputXML(path);
    // The log gets a plain pointer and the process stays with the test. Declared after the
    // process, the log is also destroyed before it.
    MobileXmlLog written(first.get());
    QSharedPointer<vyrDataActor> actor(new vyrDataActor);
    actor->setIdent(3);
    written.write({actor}, at(0, 0, 0));
    // A frame without actors is written too, unlike a run in which write() is never called.
    written.write({}, at(1, 0, 0));
    written.close();
    // The second call must do nothing. If it ended the document again, the search for a single
    // closing tag below would fail.
    written.close();
    const std::string complete = readAll(path);
    // The closing tag and its line break are 12 characters long, so they must start 12 before the
    // end: nothing may follow them.
    EXPECT_EQ(complete.rfind("</Drasmund>\n"), complete.size() - 12);
    EXPECT_EQ(complete.find("</Drasmund>"), complete.rfind("</Drasmund>"));

    auto second = createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    // Naming the same file must not empty it. Only a first frame may open it, and this run closes
    // without one.
    second->setOutputXML(path);
    MobileXmlLog idle(second.get());
    idle.close();
    EXPECT_FALSE(idle.opened());
    EXPECT_EQ(readAll(path), complete);
}

TEST(KeyWait, EndsOnAKeyOnTimeOrWhenTheWindowCloses)
{
    // QApplication keeps a reference to argc and uses argv for as long as it exists, so both are
    // static like the application itself. It must also exist before the first QWidget is made.
    static int argc = 1;
    static char name[] = "monitoring_common_test";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    QWidget window;
    // Not shown: no wait at all.
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(waitKey(5000, &window), -1);
    // The limit lies far below the 5000 ms asked for and still leaves room for a slow machine.
    EXPECT_LT(clock.elapsed(), 1000);

    window.show();
    // Now the window is shown and no key comes, so the wait runs its full 20 ms and ends with the
    // same -1.
    EXPECT_EQ(waitKey(20, &window), -1);

    // The timer can only fire while waitKey() processes events, so the key arrives in the middle
    // of the wait. Sending is synchronous, which is why the event may live on the stack.
    QTimer::singleShot(10, &window, [&window] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
    });
    // Escape is sent without any text and still gives its character code 27. The next key carries
    // the text "q" and gives that character.
    EXPECT_EQ(waitKey(5000, &window), 27);

    QTimer::singleShot(10, &window, [&window] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
        QCoreApplication::sendEvent(&window, &press);
    });
    EXPECT_EQ(waitKey(5000, &window), 'q');

    // Closing the window ends a long wait at once.
    QTimer::singleShot(10, &window, [&window] { window.hide(); });
    clock.restart();
    EXPECT_EQ(waitKey(60000, &window), -1);
    EXPECT_LT(clock.elapsed(), 5000);
}

namespace {

// An acquisition holding one 2 x 2 frame: colour values 1 2 / 3 4 in every
// channel, depth 1000 2000 / 3000 4000.
class FixedAcquisition : public vyrAbstractProcessAcquisition
{
public:
    bool acquire() override
    {
        // The image objects are made once and only their contents are replaced afterwards, so
        // pointers taken after an earlier call stay valid.
        if (!getImage())
            getImage() = QSharedPointer<vyrDataImage>(new vyrDataImage);
        if (!getDepth())
            getDepth() = QSharedPointer<vyrDataImage>(new vyrDataImage);
        getImage()->setImage((cv::Mat_<cv::Vec3b>(2, 2) << cv::Vec3b(1, 1, 1), cv::Vec3b(2, 2, 2),
                              cv::Vec3b(3, 3, 3), cv::Vec3b(4, 4, 4)));
        // Each depth is 1000 times the colour value of the same pixel, so one expected list checks
        // both images.
        getDepth()->setImage((cv::Mat_<unsigned short>(2, 2) << 1000, 2000, 3000, 4000));
        return true;
    }
};

} // namespace

TEST(AcquisitionFlip, BothImagesFlippedWithTheCodeOfTheSwitch)
{
    struct Case
    {
        int code;
        std::vector<int> colour; // first channel, row by row
    };
    // The codes are those of cv::flip, with -2 for no flip. From 1 2 / 3 4, code 0 swaps the rows
    // to 3 4 / 1 2, code 1 swaps the columns to 2 1 / 4 3, and -1 does both.
    for (const Case& c : {Case{-2, {1, 2, 3, 4}}, Case{-1, {4, 3, 2, 1}}, Case{0, {3, 4, 1, 2}},
                          Case{1, {2, 1, 4, 3}}}) {
        SCOPED_TRACE(c.code);
        FixedAcquisition acquisition;
        acquisition.acquire();
        // A copy of the pointer from before the flip, to show that the flip changes the picture
        // inside the object and does not put another object in its place.
        const QSharedPointer<vyrDataImage> colour = acquisition.getImage();
        flipAcquisitionImages(acquisition, c.code);
        // The same image objects, as the views and the writer hold them.
        ASSERT_EQ(acquisition.getImage().data(), colour.data());
        const cv::Mat& flipped = acquisition.getImage()->getImage();
        const cv::Mat& depth = acquisition.getDepth()->getImage();
        for (int i = 0; i < 4; ++i) {
            // The index runs row by row: i = 2 is row 1, column 0.
            EXPECT_EQ(flipped.at<cv::Vec3b>(i / 2, i % 2)[0], c.colour[std::size_t(i)]);
            EXPECT_EQ(depth.at<unsigned short>(i / 2, i % 2), 1000 * c.colour[std::size_t(i)]);
        }
    }
}

namespace {

// A people detection that finds one object per frame, numbered after the
// frame, notes the thread it runs on, and fails on one frame.
class NumberingDetection : public vyrAbstractProcessDepthSegmentation
{
public:
    // The test numbers its frames from 1, so 0 matches none of them.
    unsigned failOn = 0;
    std::vector<std::thread::id> threads;

    void getPhysicalObjs(PhysicalObjs& objects) override
    {
        // Noted before the possible exception, so the failing call counts as well.
        threads.push_back(std::this_thread::get_id());
        const unsigned frame = getSynchronizer().getFrameNumber();
        if (frame == failOn)
            throw std::runtime_error("no body plane");
        vyrDataPhysicalObject object;
        object.setId(int(frame));
        // Only adds to the list and never clears it. The check for exactly one object per frame
        // therefore also shows that the chain empties the list between frames.
        objects.push_back(object);
    }
};

} // namespace

// Frames come out of the loop in order, each with its own objects and
// stamp, whether the detection runs a frame ahead or not; a loop ended early
// handles no frame after the last; the detection runs beside the rest of the
// chain when ahead; its failure comes out of the loop.
TEST(DepthChain, DetectionAheadKeepsEveryFrameWithItsOwnObjects)
{
    struct Case
    {
        bool ahead;
        unsigned stopAfter; // 0: run to the end
        unsigned failOn;    // 0: no failure
        std::vector<unsigned> handled;
        bool fails;
    };
    // Each pair of rows runs the same case with and without the detection ahead and expects the
    // same result. A failure on frame 4 must not cost frame 3, even if the detection of 4 ran
    // while 3 was still being handled.
    const std::vector<Case> cases = {
        {true, 0, 0, {1, 2, 3, 4, 5}, false}, {false, 0, 0, {1, 2, 3, 4, 5}, false},
        {true, 3, 0, {1, 2, 3}, false},       {false, 3, 0, {1, 2, 3}, false},
        {true, 0, 4, {1, 2, 3}, true},        {false, 0, 4, {1, 2, 3}, true},
    };
    for (const Case& c : cases) {
        DepthChain chain;
        // The chain owns the detection. The pointer stays usable for the thread check because the
        // chain lives until the end of this pass.
        auto* detection = new NumberingDetection;
        detection->failOn = c.failOn;
        chain.detection.reset(detection);
        unsigned read = 0;
        std::vector<unsigned> handled;
        bool failed = false;
        try {
            runWithDetectionAhead(
                chain,
                [&](ChainFrame& frame) {
                    // Returning false ends the input; here that is after five frames.
                    if (read == 5)
                        return false;
                    ++read;
                    // Stamp, colour value and index all carry the frame's number, so parts of two
                    // frames that got mixed would be noticed.
                    frame.stamp = at(read, 0, int(read));
                    frame.colour.setImage(cv::Mat(2, 2, CV_8UC3, cv::Scalar::all(read)));
                    frame.index = read;
                    return true;
                },
                [&](ChainFrame& frame) {
                    // When running ahead the next frame may already have been read, so the chain
                    // has to show the results of the frame being handled and not the newest ones.
                    EXPECT_EQ(chain.detectedStamp().getFrameNumber(), frame.index);
                    EXPECT_EQ(chain.objects.size(), 1u);
                    EXPECT_EQ(chain.objects.front().getId(), int(frame.index));
                    EXPECT_EQ(frame.colour.getImage().at<cv::Vec3b>(0, 0)[0], frame.index);
                    handled.push_back(unsigned(frame.index));
                    // The list holds at least one frame at this point, so a stopAfter of 0 never
                    // equals its size and the loop runs to the end.
                    return handled.size() != c.stopAfter;
                },
                c.ahead);
        } catch (const std::runtime_error&) {
            failed = true;
        }
        EXPECT_EQ(handled, c.handled) << c.ahead << " " << c.stopAfter << " " << c.failOn;
        EXPECT_EQ(failed, c.fails);
        // True when none of the detection calls ran on the thread of the test. The list is read
        // only after the loop has returned or thrown.
        const bool besideTheCaller =
            std::find(detection->threads.begin(), detection->threads.end(), std::this_thread::get_id()) ==
            detection->threads.end();
        EXPECT_EQ(besideTheCaller, c.ahead);
    }
}
