/*
 * Tests DataFlowReplay, which turns a data flow reader's frames and start/stop answers into
 * BeforeStart, Frame and End steps. Two tests feed it a scripted reader held in memory, so the
 * order of the answers, the stamps and the missing images are set exactly. The last one writes a
 * real recording to a temporary folder through the writer plug-in and replays it through the
 * reader plug-in. The plug-in manager has to be initialised before the factory is asked for either
 * process.
 */
#include "monitoring/DataFlowReplay.h"

#include "ConsoleOutput.h"
#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrAbstractProcessDataFlowWriter.h"
#include "vyrDataImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace
{

// A reader that plays a script: per call, whether the start and the stop
// are reached, the frame's stamp and whether its images hold pixels.
class ScriptedReader : public vyrAbstractProcessDataFlowReader
{
public:
    // The image flags default to true, so an entry such as {true, false, at(0, 2)} is a complete
    // frame inside the window.
    struct Call
    {
        bool start;
        bool stop;
        QDateTime stamp;
        bool depth = true;
        bool colour = true;
    };
    std::vector<Call> script;
    // Counts reads, and so is one past the entry now being played; the tests also use it to see
    // how far the replay read.
    std::size_t calls = 0;

    // Each call moves the script on by one entry and overwrites the same two images, so the
    // returned pointers stay owned by this reader and show the next frame's pixels after the next
    // call. Reading past the end of the script makes at() throw.
    QList<vyrAbstractData*>& getDataFlow() override
    {
        const Call& c = script.at(calls++);
        // An empty cv::Mat stands for a picture that is missing from the frame; the vyrDataImage
        // itself stays in the list.
        depthImage.setImage(c.depth ? cv::Mat(4, 4, CV_16UC1, cv::Scalar(1000)) : cv::Mat());
        colourImage.setImage(c.colour ? cv::Mat(4, 4, CV_8UC3, cv::Scalar(9, 9, 9)) : cv::Mat());
        CSynchronizer stamp;
        stamp.setDateTime(c.stamp);
        setSynchronizer(stamp);
        list = {&depthImage, &colourImage};
        return list;
    }
    // Answers for the entry that was read last, so getDataFlow() must have run first: with calls
    // at 0 the index wraps round and at() throws.
    bool HasReachedWantedStartTime() override { return script.at(calls - 1).start; }
    bool HasReachedWantedStopTime() override { return script.at(calls - 1).stop; }

    vyrDataImage depthImage;
    vyrDataImage colourImage;
    QList<vyrAbstractData*> list;
};

// The date and hour are fixed, so at(1, 0, 100) is 10:01:00.100 on that day.
QDateTime at(int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2014, 3, 12), QTime(10, minute, second, ms));
}

// Collects the steps up to and including End. A replay that fails to end runs off the script, and
// the exception from at() stops the loop.
std::vector<DataFlowReplay::Step> replay(ScriptedReader& reader, std::string* printed = nullptr)
{
    DataFlowReplay frames(reader);
    std::vector<DataFlowReplay::Step> steps;
    const auto out = vyrTest::ConsoleOutput::of([&] {
        for (;;) {
            steps.push_back(frames.next());
            if (steps.back() == DataFlowReplay::End)
                break;
        }
    });
    if (printed)
        *printed = out.out;
    return steps;
}

using S = DataFlowReplay::Step;

} // namespace

TEST(DataFlowReplay, EndIsTestedBeforeStartAndEveryFrameAgainstTheStop)
{
    struct ReplayCase
    {
        const char* name;
        std::vector<ScriptedReader::Call> script;
        std::vector<S> steps;
    };
    // Entries with an empty QDateTime() are those where the reader reports the stop, so the
    // expected End has to come from the flag and not from a stamp.
    const ReplayCase cases[] = {
        {"before start, frames, stop",
         {{false, false, at(0, 1)}, {true, false, at(0, 2)}, {true, false, at(0, 3)}, {true, true, QDateTime()}},
         {S::BeforeStart, S::Frame, S::Frame, S::End}},
        // The window holds no frame: the reader reports the stop without the
        // start; the replay ends instead of dropping frames for ever.
        {"empty window", {{false, true, QDateTime()}}, {S::End}},
        {"start and stop together", {{true, true, at(0, 5)}}, {S::End}},
        // A frame stamped after the wanted stop (10:01:00) ends the replay
        // even though the reader does not say so.
        {"frame after the stop", {{true, false, at(0, 59, 900)}, {true, false, at(1, 0, 100)}}, {S::Frame, S::End}},
        {"frame at the stop", {{true, false, at(1, 0, 0)}, {true, true, QDateTime()}}, {S::Frame, S::End}},
    };
    for (const ReplayCase& c : cases) {
        ScriptedReader reader;
        reader.wantedStopYear = 2014;
        reader.wantedStopMonth = 3;
        reader.wantedStopDay = 12;
        reader.wantedStopHour = 10;
        reader.wantedStopMinute = 1;
        reader.script = c.script;
        EXPECT_EQ(replay(reader), c.steps) << c.name;
        // Catches a replay that ends with the right steps but reads too few entries.
        EXPECT_EQ(reader.calls, c.script.size()) << c.name;
    }
}

TEST(DataFlowReplay, AFrameWithoutPicturesIsReadAgainOnceThenTheReplayEndsWithAMessage)
{
    ScriptedReader once;
    // The first entry lacks its colour image, so one next() takes two reads and returns the second
    // entry: three reads give two steps.
    once.script = {{true, false, at(0, 1), true, false}, {true, false, at(0, 2)}, {true, true, QDateTime()}};
    EXPECT_EQ(replay(once), (std::vector<S>{S::Frame, S::End}));
    EXPECT_EQ(once.calls, 3u);

    ScriptedReader twice;
    twice.setDir(QStringLiteral("/records/a"));
    // The third entry is complete but must stay unread: two incomplete frames in a row already end
    // the replay, hence the two calls checked below.
    twice.script = {{true, false, at(0, 1), true, false}, {true, false, at(0, 2), true, false},
                    {true, false, at(0, 3)}};
    std::string printed;
    EXPECT_EQ(replay(twice, &printed), std::vector<S>{S::End});
    EXPECT_EQ(twice.calls, 2u);
    EXPECT_NE(printed.find("No colour image in two frames in a row from the recording in /records/a"),
              std::string::npos)
        << printed;

    ScriptedReader noDepth;
    // The second entry lacks both images, and the message still names the depth image.
    noDepth.script = {{true, false, at(0, 1), false, true}, {true, false, at(0, 2), false, false}};
    EXPECT_EQ(replay(noDepth, &printed), std::vector<S>{S::End});
    EXPECT_NE(printed.find("No depth image"), std::string::npos) << printed;
}

// A recording made by the writer plug-in, replayed by the reader plug-in:
// N frames in one minute, then frames of the next minute, with the stop at
// the start of the next minute, give N frames and the reader's stop line.
TEST(DataFlowReplay, FramesOfOneMinuteThenAStopAtTheNextMinuteGiveThoseFrames)
{
    qputenv("VYR_PLUGIN_PATH", QByteArray(VYR_PLUGIN_FOLDER));
    ASSERT_TRUE(mroPluginManager::instance()->initialize());
    QTemporaryDir dir(QDir(QString::fromStdString(::testing::TempDir())).filePath("replay-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    {
        // The inner block destroys the writer before the reader is created on the same folder.
        std::unique_ptr<mroAbstractProcess> process(mroAbstractProcessFactory::instance()->create(
            QStringLiteral("DepthCompressorProcessDataFlowWriter")));
        auto* writer = qobject_cast<vyrAbstractProcessDataFlowWriter*>(process.get());
        ASSERT_NE(writer, nullptr);
        writer->setFilePath(QFile(dir.filePath("recording")));
        // 57.1 s to 59.9 s, then 0.3 s and 0.7 s into the next minute.
        for (int k = 0; k < 10; ++k) {
            CSynchronizer stamp;
            stamp.setDateTime(at(0, 57, 100).addMSecs(400 * k));
            stamp.setFrameNumber(unsigned(k + 1));
            writer->setSynchronizer(stamp);
            QSharedPointer<vyrDataImage> depth(new vyrDataImage), colour(new vyrDataImage);
            // Each frame's depth value carries its index, so the replay can check order and
            // content from a single pixel.
            depth->setImage(cv::Mat(480, 640, CV_16UC1, cv::Scalar(1500 + k)));
            colour->setImage(cv::Mat(480, 640, CV_8UC3, cv::Scalar(20, 40, 60)));
            writer->setDataFlow({depth, colour});
            ASSERT_TRUE(writer->writeDataFlow()) << k;
        }
    }
    std::unique_ptr<mroAbstractProcess> process(
        mroAbstractProcessFactory::instance()->create(QStringLiteral("DepthCompressorProcessDataFlowReader")));
    auto* reader = qobject_cast<vyrAbstractProcessDataFlowReader*>(process.get());
    ASSERT_NE(reader, nullptr);
    reader->setDir(dir.path());
    reader->wantedStartYear = 2014, reader->wantedStartMonth = 3, reader->wantedStartDay = 12;
    reader->wantedStartHour = 10, reader->wantedStartMinute = 0;
    reader->wantedStopYear = 2014, reader->wantedStopMonth = 3, reader->wantedStopDay = 12;
    reader->wantedStopHour = 10, reader->wantedStopMinute = 1;
    reader->wantedStopSecond = 0, reader->wantedStopMillisecond = 0;

    DataFlowReplay frames(*reader);
    std::vector<QDateTime> stamps;
    // An ASSERT that fails in here leaves only the lambda; the checks after it still run.
    const auto out = vyrTest::ConsoleOutput::of([&] {
        for (S step = frames.next(); step != S::End; step = frames.next()) {
            ASSERT_EQ(step, S::Frame);
            // The number of stamps gathered so far is the index of this frame, so the third frame
            // must read 1502.
            EXPECT_EQ(frames.depth().at<unsigned short>(100, 100), 1500 + int(stamps.size()));
            stamps.push_back(frames.stamp().getDateTime());
        }
    });
    // Frame k is stamped 57.1 s + 0.4 s * k: k = 7 gives 59.9 s and k = 8 gives 60.3 s, past the
    // stop, so eight of the ten remain. This also guards front() and back() against an empty
    // vector.
    ASSERT_EQ(stamps.size(), 8u);
    EXPECT_EQ(stamps.front(), at(0, 57, 100));
    EXPECT_EQ(stamps.back(), at(0, 59, 900));
    EXPECT_NE(out.out.find("REACHED asked stop reading time (press)"), std::string::npos);
}
