// The stream description: defaults, the checks of its setters and their
// messages, the default hooks, and copies.

#include "context_testSupport.h"

#include "vyrAbstractDataStream.h"
#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Device and stream name start as the text "Default", not as empty strings, while the url starts
// both empty and invalid. The device setter table below depends on this starting value.
TEST(StreamDescription, NewStreamHasDefaults)
{
    vyrAbstractDataStream stream;
    EXPECT_EQ(stream.device(), "Default");
    EXPECT_EQ(stream.streamName(), "Default");
    EXPECT_TRUE(stream.url().isEmpty());
    EXPECT_FALSE(stream.url().isValid());
    EXPECT_EQ(stream.getCameraCalibration().getReferentialName(), "Default");
    EXPECT_EQ(stream.identifier(), "vyrAbstractDataStream");
}

// Each case runs on a new stream, so the value before the call is "Default". That is why passing
// "Default" counts as a repeat (level 17), while the empty string is refused (level 256). Both
// leave the stored value as it was.
TEST(StreamDescription, DeviceSetterTable)
{
    struct Case
    {
        QString value;
        QString stored;
        int level;
        const char* message; // nullptr: no message
    };
    const std::vector<Case> cases = {
        {"", "Default", 256, "You have provided a wrong device string."},
        {"Default", "Default", 17, "You have already provided this device string."},
        {"ASUS_0", "ASUS_0", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        vyrAbstractDataStream stream;
        vyrTest::LogCapture log(1);
        stream.device(c.value);
        EXPECT_EQ(stream.device(), c.stored);
        if (c.message) {
            // Checking the total as well as the match shows that the message came once and that
            // nothing else was logged with it.
            ASSERT_EQ(log.entries.size(), 1u);
            EXPECT_EQ(log.count(c.level, c.message), 1);
        } else {
            EXPECT_TRUE(log.entries.empty());
        }
    }
}

TEST(StreamDescription, UrlSetterRefusesInvalidAndRepeatedUrls)
{
    vyrAbstractDataStream stream;
    const QUrl video = QUrl::fromLocalFile("/data/run1/video.avi");
    vyrTest::LogCapture log(1);

    // A default QUrl equals the stream's own empty url, yet it is reported as wrong (256) and not
    // as repeated (17): the refusal of invalid urls takes precedence over the check for a repeat.
    stream.url(QUrl());
    EXPECT_EQ(log.count(256, "You have provided a wrong url."), 1);
    EXPECT_TRUE(stream.url().isEmpty());

    stream.url(video);
    EXPECT_EQ(stream.url(), video);
    // The one entry is still the earlier refusal, so an accepted url logs nothing.
    EXPECT_EQ(log.entries.size(), 1u);

    stream.url(video);
    EXPECT_EQ(log.count(17, "You have already provided this url."), 1);

    // The host lacks its closing bracket, so QUrl holds it as invalid. The count reaches 2 because
    // the capture still holds the first refusal, and the url stored before must survive.
    stream.url(QUrl("http://[::1"));
    EXPECT_EQ(log.count(256, "You have provided a wrong url."), 2);
    EXPECT_EQ(stream.url(), video);

    // The stream name takes anything.
    stream.streamName("");
    EXPECT_EQ(stream.streamName(), "");
    // The three entries are two refusals and one repeat, so the empty stream name was taken
    // silently, unlike an empty device.
    EXPECT_EQ(log.entries.size(), 3u);
}

// The base class keeps neither value: what the setters receive is dropped, and the getters answer
// with the fixed values -1 and "". Each call leaves a level 1 notice that names the hook.
TEST(StreamDescription, FrameRateAndResolutionAreDefaultHooks)
{
    vyrAbstractDataStream stream;
    vyrTest::LogCapture log(0);
    stream.fps(30);
    EXPECT_EQ(stream.fps(), -1);
    stream.resolution("640x480");
    EXPECT_EQ(stream.resolution(), "");
    const char* prefix = "Using default implementation of ";
    const char* suffix = " for vyrAbstractDataStream";
    // Getter and setter share a name, so only the full signature tells their notices apart. Each
    // hook was called once above, hence a count of 1 for each string.
    for (const char* signature :
         {"virtual void vyrAbstractDataStream::fps(int)", "virtual int vyrAbstractDataStream::fps() const",
          "virtual void vyrAbstractDataStream::resolution(QString)",
          "virtual QString vyrAbstractDataStream::resolution() const"}) {
        EXPECT_EQ(log.count(1, QString(prefix) + signature + suffix), 1) << signature;
    }

    // Above level 1 the notices are not written.
    vyrTest::LogCapture quiet(2);
    stream.fps();
    EXPECT_TRUE(quiet.entries.empty());
}

TEST(StreamDescription, CopiesCarryEveryField)
{
    vyrAbstractDataStream source;
    source.device("KINECT_0");
    source.streamName("bedroom");
    source.url(QUrl::fromLocalFile("/data/run1.avi"));
    vyrAbstractDataCalibration calibration;
    calibration.setReferentialName("room1");
    source.setCameraCalibration(calibration);
    EXPECT_EQ(source.getCameraCalibration().getReferentialName(), "room1");

    vyrTest::LogCapture log(0);
    // The caller owns the raw pointer that clone() returns, so the unique_ptr takes it at once.
    // This also lets the test choose the moment of destruction further down.
    std::unique_ptr<vyrAbstractDataStream> clone(source.clone());
    vyrAbstractDataStream assigned;
    assigned = source;
    for (const vyrAbstractDataStream* s : {clone.get(), &assigned}) {
        EXPECT_EQ(s->device(), "KINECT_0");
        EXPECT_EQ(s->streamName(), "bedroom");
        EXPECT_EQ(s->url(), QUrl::fromLocalFile("/data/run1.avi"));
        EXPECT_EQ(s->getCameraCalibration().getReferentialName(), "room1");
    }
    EXPECT_EQ(log.count(0, "virtual vyrAbstractDataStream* vyrAbstractDataStream::clone()"), 1);
    EXPECT_EQ(log.count(0, "vyrAbstractDataStream& vyrAbstractDataStream::operator=(const "
                           "vyrAbstractDataStream&)"),
              1);
    // Two copies were made but one such message is expected: only one of the two routes, clone()
    // or assignment, logs a pass through this overload.
    EXPECT_EQ(log.count(0, "virtual void vyrAbstractDataStream::copy(const mroAbstractData&)"), 1);

    clone.reset();
    // Only the clone has been destroyed at this point. The source and the assigned stream live to
    // the end of the test, so one destructor message is expected.
    EXPECT_EQ(log.count(0, "virtual vyrAbstractDataStream::~vyrAbstractDataStream()"), 1);
}

TEST(StreamDescription, CopyIgnoresItselfAndOtherClasses)
{
    vyrAbstractDataStream stream;
    stream.device("ASUS_0");
    // Seen as mroAbstractData, the argument does not show its real class in its static type. Here
    // it is the stream itself, and the device must survive being copied onto itself.
    stream.copy(static_cast<const mroAbstractData&>(stream));
    EXPECT_EQ(stream.device(), "ASUS_0");

    vyrDataContext context;
    vyrTest::LogCapture log(1);
    // A context shares the base class but has no stream fields to give, so copy() logs a level 17
    // message and leaves the stream unchanged.
    stream.copy(static_cast<const mroAbstractData&>(context));
    EXPECT_EQ(log.count(17, "Copy can't be done at the vyrAbstractDataStream level."), 1);
    EXPECT_EQ(stream.device(), "ASUS_0");
}

} // namespace
