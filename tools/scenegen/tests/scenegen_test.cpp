// Tests of the synthetic scene generator: scene files, gait and postures,
// and every written file read back with the system's own readers.

#include "BodyModel.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "SceneWriter.h"

#include "CSynchronizer.h"
#include "Information3D.h"
#include "mobile-object-xml/MobileObjectXml.h"
#include "Qow_RGBD_CameraCompression3.h"
#include "ProcessPlugins.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// A small room with a chair, two zones, one camera and one person who
// walks, sits, gets up and leaves.
const char* kScene = R"({
  "name": "fixture", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 14, "seed": 5,
  "room": { "size": [5.0, 4.0, 2.7] },
  "furniture": [ { "name": "chair", "type": "chair", "centre": [1.0, 3.0], "yaw": -90 } ],
  "zones": [
    { "name": "a", "points": [[0.5, 0.5], [2.5, 0.5], [2.5, 3.5], [0.5, 3.5]] },
    { "name": "b", "points": [[2.5, 0.5], [4.5, 0.5], [4.5, 3.5], [2.5, 3.5]] }
  ],
  "cameras": [ { "name": "cam0", "position": [2.5, 0.1, 2.4], "lookAt": [2.5, 2.5, 0.6] } ],
  "people": [ { "id": 7, "height": 1.80, "start": [4.0, 2.0], "heading": 180,
    "actions": [
      { "do": "walk", "to": [[2.0, 2.2], [1.0, 2.5]], "speed": 1.0, "step": 0.65 },
      { "do": "sit", "chair": "chair", "duration": 1.5 },
      { "do": "wait", "duration": 2 },
      { "do": "standup", "duration": 1.5 },
      { "do": "walk", "to": [[3.0, 1.5]], "speed": 1.0 },
      { "do": "leave" } ] } ]
})";

// Parses a scene and records a test failure when it is refused. The check is EXPECT because ASSERT
// cannot be used in a function that returns a value; after a failure the caller still gets s and
// goes on with it.
SceneDescription fixture(const QByteArray& json = kScene)
{
    SceneDescription s;
    QString error;
    EXPECT_TRUE(SceneDescription::fromJson(json, s, &error)) << error.toStdString();
    return s;
}

// Gives an empty array both for an empty file and for one that cannot be opened, so two missing
// files compare equal. A test that compares contents needs its own check that something was read.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under a folder with a digest of its content.
std::map<QString, QByteArray> digests(const QString& root)
{
    // Keyed by the path relative to root, so trees under different roots can be compared with ==;
    // equality then means the same file names with the same contents. The map sorts its keys,
    // which makes the order of the directory walk irrelevant.
    std::map<QString, QByteArray> out;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(root).relativeFilePath(path)] =
            QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha1);
    }
    return out;
}

// First frame at which the person of the fixture has the given posture.
int firstFrameWith(const SceneDescription& scene, BodyModel::Posture posture)
{
    BodyModel body(scene, scene.people[0], 0);
    for (int k = 0; k < scene.frameCount(); ++k) {
        // Frame k is taken at k / fps seconds, so at 30 fps frame 45 is 1.5 s. Frames in which the
        // person is absent are skipped, whatever posture the pose carries.
        const BodyModel::Pose p = body.poseAt(k / scene.fps);
        if (p.present && p.posture == posture)
            return k;
    }
    // The posture does not occur. A caller that adds to the result must bear this in mind: -1 + 30
    // is frame 29, a valid frame but the wrong one.
    return -1;
}

} // namespace

// Checks values that a scene file may leave out and values worked out from others: the fixture
// gives its camera no size or intrinsics, and a lookAt point in place of angles.
TEST(SceneDescriptionTest, DefaultsAndCameraLookAt)
{
    const SceneDescription s = fixture();
    ASSERT_EQ(s.cameras.size(), 1u);
    const SceneDescription::Camera& c = s.cameras[0];
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 480);
    EXPECT_DOUBLE_EQ(c.fx, 525);
    EXPECT_DOUBLE_EQ(c.cx, 320);
    EXPECT_DOUBLE_EQ(c.cy, 240);
    // From (2.5, 0.1) to (2.5, 2.5) the camera looks along +y, which is a yaw of 90 degrees.
    EXPECT_NEAR(c.yaw, 90, 1e-9);
    // The look-at point is 2.4 m ahead and 2.4 - 0.6 = 1.8 m lower, so the tilt is about 36.9
    // degrees, positive when looking down.
    EXPECT_NEAR(c.tilt, std::atan2(1.8, 2.4) * 180 / M_PI, 1e-9);
    // 30 frames per second for 14 s.
    EXPECT_EQ(s.frameCount(), 420);
    // One frame is 33.33 ms, cut to 33. Frame 3 must land on 100 ms, which adding up whole steps
    // of 33 ms would miss at 99.
    EXPECT_EQ(s.frameTime(1).time().msec(), 33);
    EXPECT_EQ(s.frameTime(3).time().msec(), 100);
    EXPECT_EQ(s.people[0].actions.size(), 6u);
}

// Each case is a scene that the reader must refuse with a message containing the given text, so a
// refusal for some other reason fails the test as well.
TEST(SceneDescriptionTest, RejectsFaultyScenes)
{
    // A valid camera for the cases whose fault lies elsewhere; without one the scene would be
    // refused for having no camera.
    const QByteArray camera = R"("cameras": [ { "position": [0, 0, 2.5], "yaw": 45, "tilt": 25 } ])";
    struct Case
    {
        const char* what;
        QByteArray json;
        const char* message;
    };
    // Cases with a quoted name such as "id" ask that the message names the field at fault. Two
    // cases separate the limits on length: 1000 fps for 3600 s is 3.6 million frames, while 1e7
    // fps for 0.001 s is only 10,000 frames, so there the rate itself has to be refused.
    const std::vector<Case> cases = {
        {"not JSON", "{ \"fps\": ", "JSON"},
        {"no camera", "{}", "camera"},
        {"unknown action", "{" + camera + R"(, "people": [ { "start": [1, 1], "actions": [ { "do": "fly" } ] } ] })",
         "unknown action"},
        {"chair that does not exist",
         "{" + camera + R"(, "people": [ { "start": [1, 1], "actions": [ { "do": "sit", "chair": "x" } ] } ] })",
         "no chair"},
        {"height out of range", "{" + camera + R"(, "people": [ { "start": [1, 1], "height": 2.6 } ] })", "height"},
        {"step too long",
         "{" + camera + R"(, "people": [ { "start": [1, 1], "actions": [ { "do": "walk", "to": [2, 2], "step": 2 } ] } ] })",
         "step"},
        {"zone of two points", "{" + camera + R"(, "zones": [ { "name": "z", "points": [[0, 0], [1, 1]] } ] })",
         "three points"},
        {"colour out of range", "{" + camera + R"(, "people": [ { "start": [1, 1], "shirt": [0, 300, 0] } ] })",
         "shirt"},
        {"negative fps", "{" + camera + R"(, "fps": -3 })", "fps"},
        {"person without start", "{" + camera + R"(, "people": [ { "id": 1 } ] })", "start"},
        // Names and sizes that would write outside the output folder or
        // exhaust memory and disk: refused, naming the field.
        {"camera name with a slash", R"({ "cameras": [ { "name": "a/b", "yaw": 0, "tilt": 20 } ] })", "\"name\""},
        {"camera name going up", R"({ "cameras": [ { "name": "..", "yaw": 0, "tilt": 20 } ] })", "\"name\""},
        {"camera name with dots inside", R"({ "cameras": [ { "name": "x..y", "yaw": 0, "tilt": 20 } ] })", "\"name\""},
        {"camera name hidden", R"({ "cameras": [ { "name": ".cam", "yaw": 0, "tilt": 20 } ] })", "\"name\""},
        {"absurd camera width", R"({ "cameras": [ { "width": 1e9, "yaw": 0, "tilt": 20 } ] })", "\"width\""},
        {"camera height not whole", R"({ "cameras": [ { "height": 480.5, "yaw": 0, "tilt": 20 } ] })", "\"height\""},
        {"absurd identifier", "{" + camera + R"(, "people": [ { "id": 1e12, "start": [1, 1] } ] })", "\"id\""},
        {"identifier 0 (no person in the label images)", "{" + camera + R"(, "people": [ { "id": 0, "start": [1, 1] } ] })",
         "\"id\""},
        {"too many frames", "{" + camera + R"(, "fps": 1000, "duration": 3600 })", "\"duration\""},
        {"absurd fps", "{" + camera + R"(, "fps": 1e7, "duration": 0.001 })", "\"fps\""},
        {"enter without leaving",
         "{" + camera + R"(, "people": [ { "start": [1, 1], "actions": [ { "do": "enter", "after": 1 } ] } ] })",
         "\"enter\""},
        {"walking after leaving",
         "{" + camera + R"(, "people": [ { "start": [1, 1], "actions": [ { "do": "leave" }, { "do": "walk", "to": [2, 2] } ] } ] })",
         "\"leave\""},
        {"lamp outside the room", "{" + camera + R"(, "lighting": { "lamps": [ { "position": [1, 1, 9] } ] } })",
         "\"position\""},
        {"probability above 1", "{" + camera + R"(, "sensor": { "flyingPixels": 2 } })", "\"flyingPixels\""},
        {"stance wider than a stride", "{" + camera + R"(, "people": [ { "start": [1, 1], "stance": 1.2 } ] })",
         "\"stance\""},
        {"arm beyond straight up", "{" + camera + R"(, "people": [ { "start": [1, 1], "raisedArm": 200 } ] })",
         "\"raisedArm\""},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so no message of the previous one is left to satisfy the check
        // below.
        SceneDescription s;
        QString error;
        EXPECT_FALSE(SceneDescription::fromJson(c.json, s, &error)) << c.what;
        EXPECT_TRUE(error.contains(c.message)) << c.what << ": " << error.toStdString();
    }
}

// Follows the fixture's first walk strike by strike, then compares both walks with the figures
// that walks() reports.
TEST(BodyModelTest, GaitAlternatesFeetAndPlantedFootStays)
{
    const SceneDescription s = fixture();
    BodyModel body(s, s.people[0], 0);
    const auto& strikes = body.heelStrikes();
    ASSERT_GE(strikes.size(), 6u);
    // First walk: 2.0 + sqrt(1.09) m at about 0.65 m a step: 5 steps and the closing step.
    int firstWalk = 0;
    // The first walk lasts about 3.05 s; sitting down, waiting and getting up then take 5 s, so
    // 4.0 s lies between the strikes of the two walks.
    while (firstWalk < int(strikes.size()) && strikes[size_t(firstWalk)].time < 4.0)
        ++firstWalk;
    // 3.054 / 0.65 is 4.7, hence 5 steps of 0.611 m; the sixth strike is the closing step.
    EXPECT_EQ(firstWalk, 6);
    // Starts at 1 because each strike is compared with the one before it: the feet alternate and
    // the times rise strictly.
    for (int i = 1; i < firstWalk; ++i) {
        EXPECT_NE(strikes[size_t(i)].foot, strikes[size_t(i - 1)].foot) << "strike " << i;
        EXPECT_GT(strikes[size_t(i)].time, strikes[size_t(i - 1)].time);
    }
    // Between a strike and the next one, the striking foot stays where it landed, on the floor.
    for (int i = 0; i + 1 < firstWalk; ++i) {
        const auto& a = strikes[size_t(i)];
        // Sampled every 10 ms up to the next strike, since the rule holds only until then.
        for (double t = a.time; t < strikes[size_t(i + 1)].time; t += 0.01) {
            const BodyModel::Pose p = body.poseAt(t);
            EXPECT_LT((p.foot[a.foot] - a.position).norm(), 1e-9) << "t " << t;
        }
        // The foot position is the ankle, not the sole: 0.039 of the body height, which is 0.0702
        // m for 1.80 m.
        EXPECT_NEAR(a.position.z, 0.039 * 1.8, 1e-9);
    }
    // The walks as a walking test would measure them.
    const std::vector<BodyModel::Walk> walks = body.walks();
    // Stops the test on a wrong count, because walks[0] and walks[1] are read below.
    ASSERT_EQ(walks.size(), 2u);
    // The path is 2.010 + 1.044 = 3.054 m.
    const double length = std::hypot(2.0, 0.2) + std::hypot(1.0, 0.3);
    EXPECT_NEAR(walks[0].distance, length, 1e-9);
    // The step count includes the closing step, but the step length does not: 3.054 m is divided
    // by 5, not by 6.
    EXPECT_EQ(walks[0].steps, firstWalk);
    EXPECT_NEAR(walks[0].stepLength, length / 5, 1e-9);
    EXPECT_NEAR(walks[0].end - walks[0].start, length / 1.0, 1e-9);
    // At 1 m/s a step of 0.611 m takes 0.611 s, which gives about 98 steps a minute.
    EXPECT_NEAR(walks[0].cadence, 60.0 / (length / 5), 1e-9);
    // A strike belongs to the second walk when it falls after the start and no later than the end.
    // The end is inclusive, with 1e-9 s for rounding, so that a strike at the very end is counted.
    int inSecond = 0;
    for (const auto& strike : strikes)
        inSecond += strike.time > walks[1].start && strike.time <= walks[1].end + 1e-9;
    EXPECT_EQ(inSecond, walks[1].steps);

    // Each foot lands beside the path, on its own side.
    const BodyModel::Pose mid = body.poseAt(1.0);
    // The heading turned by 90 degrees to the left. At 1 s the person walks almost along -x, so
    // left is about (-0.10, -1.00, 0).
    const Vec3 left(-std::sin(mid.heading), std::cos(mid.heading), 0);
    // Positive when the left foot is further left than the right one; crossed feet would give a
    // negative value.
    EXPECT_GT((mid.foot[BodyModel::Left] - mid.foot[BodyModel::Right]).dot(left), 0.1);
}

// Reads the fixture's whole script as a sequence of postures, then checks the seated and the
// standing body in detail.
TEST(BodyModelTest, TimelineOfPosturesAndLeaving)
{
    const SceneDescription s = fixture();
    BodyModel body(s, s.people[0], 0);
    std::vector<QString> sequence;
    for (int k = 0; k < s.frameCount(); ++k) {
        const BodyModel::Pose p = body.poseAt(k / s.fps);
        const QString name = p.present ? BodyModel::postureName(p.posture) : "absent";
        // Only a change of name is added, so 420 frames shrink to the four entries expected below.
        if (sequence.empty() || sequence.back() != name)
            sequence.push_back(name);
    }
    EXPECT_EQ(sequence, (std::vector<QString>{"standing", "sitting", "standing", "absent"}));

    // Seated: the pelvis is above the seat, the head well below a standing head.
    const int seated = firstFrameWith(s, BodyModel::Sitting) + 30;
    const BodyModel::Pose p = body.poseAt(seated / s.fps);
    const BodyModel::Joints j = body.joints(p);
    // The seat is 0.45 m high and the pelvis lies 0.09 m above it for a person of 1.75 m; scaled
    // to 1.80 m that makes 0.543 m in all.
    EXPECT_NEAR(j.pelvis.z, 0.45 + 0.09 * 1.8 / 1.75, 1e-6);
    EXPECT_LT(j.head.z, 1.45);
    EXPECT_GT(j.head.z, 1.05);
    // Standing: the head centre one vertical head radius below the top of the head.
    const BodyModel::Joints standing = body.joints(body.poseAt(0));
    EXPECT_NEAR(standing.head.z, 1.80 - body.headRadiusVertical(), 1e-9);
}

// A wide stance puts the standing feet that far apart, both on the floor
// (the pelvis comes down for it), also after a walk's closing step; the
// walk itself keeps its gait. A raised arm lifts the right hand sideways:
// level with the shoulder at 90 degrees, above the head at 150.
TEST(BodyModelTest, WideStanceAndRaisedArm)
{
    // Builds a scene whose person differs only in the members given in extra. That text is pasted
    // in front of a comma, so it must be whole JSON members without a comma at its end. The person
    // waits for 1 s, walks 2 m in 2 s and waits again until 5 s.
    const auto person = [](const char* extra) {
        return fixture(QByteArray(R"({ "cameras": [ { "position": [0, 0, 2.5], "yaw": 45, "tilt": 25 } ],
          "duration": 8, "people": [ { "height": 1.80, "start": [1, 1], "heading": 0, )") + extra + R"(,
          "actions": [ { "do": "wait", "duration": 1 }, { "do": "walk", "to": [[3, 1]], "speed": 1.0 },
                       { "do": "wait", "duration": 2 } ] } ] })");
    };
    const double ankle = 0.039 * 1.8;
    // The two people differ in nothing but the stance; the one with 0 gives the natural pose to
    // compare with.
    const SceneDescription natural = person(R"("stance": 0)"), wide = person(R"("stance": 0.7)");
    BodyModel naturalBody(natural, natural.people[0], 0), wideBody(wide, wide.people[0], 0);
    for (double t : {0.5, 5.0}) { // before the walk, after its closing step
        SCOPED_TRACE(t);
        const BodyModel::Pose p = wideBody.poseAt(t);
        const BodyModel::Joints j = wideBody.joints(p);
        for (int f = 0; f < 2; ++f)
            EXPECT_NEAR(j.ankle[f].z, ankle, 1e-6) << "foot " << f;
        // The stance is the distance between the ankle joints themselves.
        EXPECT_NEAR((j.ankle[0] - j.ankle[1]).norm(), 0.7, 1e-6);
        // Spread legs of the same length reach less far down, so the pelvis has to drop, here by
        // more than 1 cm, for both feet to stay on the floor.
        EXPECT_LT(p.pelvis.z, naturalBody.poseAt(t).pelvis.z - 0.01);
        const BodyModel::Joints n = naturalBody.joints(naturalBody.poseAt(t));
        // The natural feet are closer together than 0.3 m, so the 0.7 m above comes from the
        // stance setting.
        EXPECT_LT((n.ankle[0] - n.ankle[1]).norm(), 0.3);
    }
    // Mid-walk the gait is the same.
    EXPECT_NEAR((wideBody.poseAt(1.9).foot[0] - naturalBody.poseAt(1.9).foot[0]).norm(), 0.0, 1e-9);
    // 1.9 s is 0.9 s into the walk, away from both waits, so a stance that leaked into the gait
    // would show in the foot or in the pelvis height.
    EXPECT_NEAR(wideBody.poseAt(1.9).pelvis.z, naturalBody.poseAt(1.9).pelvis.z, 1e-9);

    struct Arm
    {
        double degrees, lowest, highest; // the right hand's height, metres
    };
    // The limits are absolute heights for a person of 1.80 m: level with the shoulder means 1.2 to
    // 1.6 m, and at 150 degrees the hand must be above 1.85 m, over the top of the head.
    for (const Arm& a : {Arm{90, 1.2, 1.6}, Arm{150, 1.85, 2.3}}) {
        // The string passed in is a temporary that lives until the end of this statement; that is
        // long enough because person() joins it into its own text.
        const SceneDescription s = person(("\"raisedArm\": " + std::to_string(a.degrees)).c_str());
        BodyModel body(s, s.people[0], 0);
        const BodyModel::Joints j = body.joints(body.poseAt(0.5));
        SCOPED_TRACE(a.degrees);
        EXPECT_GE(j.hand[BodyModel::Right].z, a.lowest);
        EXPECT_LE(j.hand[BodyModel::Right].z, a.highest);
        EXPECT_LT((j.hand[BodyModel::Right] - j.shoulder[BodyModel::Right]).dot(j.left), -0.1); // out to the right
        // The left arm must stay down, whatever the right one does.
        EXPECT_LT(j.hand[BodyModel::Left].z, 1.0);
    }
}

// Tries every value a 16-bit depth can hold. The conversion back multiplies the metres by 1000 and
// cuts off the fraction, so a float a hair too small would come back one millimetre short: a
// product of 1233.9999 becomes 1233.
TEST(SceneWriterTest, DepthValuesSurviveTheReadersConversion)
{
    for (int mm = 0; mm <= 65535; ++mm) {
        const float m = SceneWriter::metresFromMillimetres(mm);
        // ASSERT stops at the first bad value; otherwise a faulty formula could report up to
        // 65,536 failures.
        ASSERT_EQ(int(m * 1000.0f), mm) << mm;
        // The value must also stay within 0.01 mm of the true metres, which bounds how far it may
        // be shifted to survive the cut.
        ASSERT_LT(std::fabs(double(m) - mm / 1000.0), 1e-5) << mm;
    }
}

// Gives each test a folder of its own and a fresh fixture scene, which the test may change before
// it makes a generator from it.
class RenderedSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running, so the tests can rely on dir being
        // usable.
        ASSERT_TRUE(dir.isValid());
        scene = fixture();
    }

    // Removed with its content when the object is destroyed after the test.
    QTemporaryDir dir;
    SceneDescription scene;
};

// Runs the same scene twice and once with another seed, then compares the files of the three runs.
TEST_F(RenderedSceneTest, SameSeedGivesIdenticalFilesAndAnotherSeedDoesNot)
{
    SceneGenerator::Options o;
    o.recorder = true;
    o.compressed = true;
    // Frames 20 to 24 run from 0.667 s to 0.8 s. The lamp below comes on at 0.75 s, between frames
    // 22 and 23, so both states of the light are in the files.
    o.firstFrame = 20;
    o.lastFrame = 24;
    o.verbose = false;
    // Every realism switch on, a lamp switched on among the frames.
    SceneDescription::Lamp lamp;
    lamp.position = Vec3(1.0, 1.0, 2.0);
    lamp.on = 0.75;
    scene.lighting.lamps.push_back(lamp);
    QString error;
    o.outDir = dir.path() + "/a";
    // A new generator for each run: identical files then show that the output follows from the
    // scene and its seed, not from state left by an earlier run.
    ASSERT_TRUE(SceneGenerator(scene).run(o, &error)) << error.toStdString();
    o.outDir = dir.path() + "/b";
    ASSERT_TRUE(SceneGenerator(scene).run(o, &error)) << error.toStdString();
    SceneDescription other = scene;
    other.seed = 6;
    o.outDir = dir.path() + "/c";
    ASSERT_TRUE(SceneGenerator(other).run(o, &error)) << error.toStdString();

    const auto a = digests(dir.path() + "/a"), b = digests(dir.path() + "/b"), c = digests(dir.path() + "/c");
    // Guards against empty trees, which would compare equal. Five frames in two layouts, with a
    // colour image, a depth file and a calibration file each, already make 30 files.
    EXPECT_GT(a.size(), 20u);
    EXPECT_EQ(a, b);
    const QString depth = "cam0/frames/view00000022/raw/depth.raw";
    // at() throws for a missing key, so the path is checked in the first tree before it is used.
    ASSERT_EQ(a.count(depth), 1u);
    // The seed must reach the depth values themselves; one file is enough to show it.
    EXPECT_NE(a.at(depth), c.at(depth));
}

// Writes two frames for two cameras in both layouts and compares the files with a frame rendered
// again in memory.
TEST_F(RenderedSceneTest, FrameFoldersInBothLayoutsForEveryCamera)
{
    // A copy of the first camera, so its size of 640 x 480 and its centre of 320, 240 carry over;
    // the focal length of 580 is what tells its calibration from the first one's.
    SceneDescription::Camera second = scene.cameras[0];
    second.name = "side";
    second.position = Vec3(0.2, 2.0, 2.6);
    second.yaw = 0;
    second.tilt = 30;
    second.fx = second.fy = 580;
    scene.cameras.push_back(second);
    SceneGenerator::Options o;
    o.outDir = dir.path();
    o.recorder = true;
    o.firstFrame = 29;
    o.lastFrame = 30;
    o.verbose = false;
    QString error;
    SceneGenerator generator(scene);
    ASSERT_TRUE(generator.run(o, &error)) << error.toStdString();
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    // Drawn again after the run. The files can match it only when a frame's noise depends on the
    // frame and the camera, not on how many frames were drawn before.
    generator.renderFrame(30, 0, image, truth);

    // Monitoring programs' layout: the colour file carries the frame's stamp.
    const QString raw = dir.path() + "/cam0/frames/view00000030/raw";
    const QStringList colour = QDir(raw).entryList({"color*"}, QDir::Files);
    // Frame 30 is exactly 1 s after the start at 10:00:00.000, so the name ends in 100001000:
    // hour, minute, second and milliseconds.
    ASSERT_EQ(colour, QStringList{"color20140312100001000.png"});
    const cv::Mat c = cv::imread((raw + "/" + colour[0]).toStdString(), cv::IMREAD_COLOR);
    ASSERT_FALSE(c.empty());
    // The infinity norm is the largest difference in any channel of any pixel, so 0 means
    // identical images.
    EXPECT_EQ(cv::norm(c, image.colour, cv::NORM_INF), 0);

    // Recorder's layout: an RGBA PNG with full alpha, and the same depth file.
    const QString rec = dir.path() + "/cam0/recorder/view00000030";
    // IMREAD_UNCHANGED keeps the alpha channel, which IMREAD_COLOR would drop. OpenCV gives the
    // planes as blue, green, red, alpha, so the first three can be merged straight into an image
    // to compare with the rendered one.
    const cv::Mat rgba = cv::imread((rec + "/colour.png").toStdString(), cv::IMREAD_UNCHANGED);
    ASSERT_EQ(rgba.channels(), 4);
    std::vector<cv::Mat> planes;
    cv::split(rgba, planes);
    EXPECT_EQ(cv::countNonZero(planes[3] != 255), 0);
    cv::Mat bgr;
    cv::merge(std::vector<cv::Mat>{planes[0], planes[1], planes[2]}, bgr);
    EXPECT_EQ(cv::norm(bgr, image.colour, cv::NORM_INF), 0);
    EXPECT_EQ(readAll(rec + "/depth.raw"), readAll(raw + "/depth.raw"));
    // The file opens with two 32-bit integers, rows and then columns. The size check has to come
    // before the reads: readAll gives an empty array for a missing file, and the comparison above
    // would accept two of those.
    const QByteArray header = readAll(raw + "/depth.raw").left(8);
    ASSERT_EQ(header.size(), 8);
    EXPECT_EQ(*reinterpret_cast<const qint32*>(header.constData()), 480);
    EXPECT_EQ(*reinterpret_cast<const qint32*>(header.constData() + 4), 640);

    // The second camera: its own folders and calibration; the same person at
    // the same room position, seen in its own camera space.
    EXPECT_TRUE(QFile::exists(dir.path() + "/side/frames/view00000030/raw/depth.raw"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/side/recorder/view00000030/colour.png"));
    EXPECT_TRUE(readAll(dir.path() + "/side/vyr_context.xml").contains("<data>\n    580. 0. 320."));

    // Beside every frame's image, in both layouts, the zone editor's camera
    // file with that camera's parameters.
    for (const auto& [folder, camera] : {std::make_pair(raw, scene.cameras[0]), std::make_pair(rec, scene.cameras[0]),
                                         std::make_pair(dir.path() + "/side/frames/view00000030/raw", second),
                                         std::make_pair(dir.path() + "/side/recorder/view00000029", second)}) {
        SCOPED_TRACE(folder.toStdString());
        cv::FileStorage calibration((folder + "/calibration.yml").toStdString(), cv::FileStorage::READ);
        ASSERT_TRUE(calibration.isOpened());
        cv::Mat k;
        calibration["depth_intrinsics"] >> k;
        // at() does not check its indices in a release build, so the size is settled first.
        ASSERT_EQ(k.size(), cv::Size(3, 3));
        EXPECT_EQ(k.at<double>(0, 0), camera.fx);
        EXPECT_EQ(k.at<double>(1, 1), camera.fy);
        EXPECT_EQ(k.at<double>(0, 2), camera.cx);
        EXPECT_EQ(k.at<double>(1, 2), camera.cy);
    }
    std::vector<PersonTruth> sideTruth;
    // This overwrites image with the second camera's view; the first camera's truth stays in its
    // own vector.
    generator.renderFrame(30, 1, image, sideTruth);
    ASSERT_EQ(truth.size(), 1u);
    ASSERT_EQ(sideTruth.size(), 1u);
    EXPECT_LT((truth[0].headRoom - sideTruth[0].headRoom).norm(), 1e-12);
    // In millimetres: the cameras stand about 3 m apart, so the same head must have clearly
    // different camera coordinates.
    EXPECT_GT((truth[0].headCamera - sideTruth[0].headCamera).norm(), 500.0);
    // toRoom takes metres while the truth is in millimetres, hence the division. Undoing the
    // second camera's transform must lead back to the same head.
    const Vec3 back = generator.renderer(1).toRoom(sideTruth[0].headCamera / 1000.0);
    EXPECT_LT((back - sideTruth[0].headRoom).norm(), 1e-9);
}

// Checks one frame's geometry with the system's own calibration code: the context file gives the
// intrinsics and the zones, the depth file the distances, and the floor and the head must come out
// where the scene has them.
TEST_F(RenderedSceneTest, BackProjectionPutsFloorOnThePlaneAndHeadAtTruth)
{
    const int frame = 45; // walking, in the middle of the room
    SceneGenerator::Options o;
    o.outDir = dir.path();
    o.firstFrame = frame;
    o.lastFrame = frame;
    o.verbose = false;
    QString error;
    SceneGenerator generator(scene);
    ASSERT_TRUE(generator.run(o, &error)) << error.toStdString();
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    generator.renderFrame(frame, 0, image, truth);
    ASSERT_EQ(truth.size(), 1u);

    const QString contextFile = dir.path() + "/cam0/vyr_context.xml";
    vyrDataContext context;
    ASSERT_TRUE(context.read(contextFile));
    const std::list<ContextElement> elements = context.getContext();
    // The order matters below: front() is taken as the first zone and back() as the chair.
    ASSERT_EQ(elements.size(), 3u); // two zones and the chair
    EXPECT_EQ(elements.front().name, "a");
    EXPECT_EQ(elements.front().points.size(), 4u);
    EXPECT_EQ(elements.back().semantic, "object");
    EXPECT_EQ(elements.back().cubePoints.size(), 8u);

    vyrAbstractDataCalibrationWithDepth calibration;
    ASSERT_TRUE(calibration.read(contextFile));
    EXPECT_DOUBLE_EQ(calibration.getIntrinsicMatrix().at<double>(0, 0), 525);
    EXPECT_DOUBLE_EQ(calibration.getIntrinsicMatrix().at<double>(1, 2), 240);
    // The frame number is padded to eight digits, here view00000045.
    calibration.setDepthInformation(dir.path() + "/cam0/frames/view" + QString::number(frame).rightJustified(8, '0')
                                    + "/raw/depth.raw");
    const cv::Mat& metres = calibration.getDepthInformation();
    ASSERT_EQ(metres.rows, 480);
    ASSERT_EQ(metres.cols, 640);

    // The depth file gives back the rendered millimetres exactly.
    cv::Mat mm(480, 640, CV_16UC1);
    // Multiplies and cuts off the fraction, the same conversion that the depth values are made to
    // survive; rounding here would hide a value that falls just short.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            mm.at<ushort>(y, x) = ushort(int(metres.at<float>(y, x) * 1000.0f));
    EXPECT_EQ(cv::norm(mm, image.depth, cv::NORM_INF), 0);

    // The ground plane fitted to the zones is the floor (camera millimetres).
    const std::vector<double> plane = calibration.computePlaneEquationFromContextualObjects(&context);
    ASSERT_EQ(plane.size(), 4u);
    const SceneRenderer& r = generator.renderer(0);
    // Focal length times baseline links depth and disparity, z = fb / disparity. With a baseline
    // of 0.075 m it is 39.375.
    const double fb = 525 * scene.sensor.baseline;
    // Every fourth pixel in both directions is looked at, 19,200 in all. The floor pixels are
    // found with the noise-free depth and then judged by the depth that was written, so noise
    // cannot decide which pixels are tested.
    int floorPixels = 0, onPlane = 0;
    for (int y = 0; y < 480; y += 4)
        for (int x = 0; x < 640; x += 4) {
            // Owner 0 means no person. A written depth of 0 is a pixel without a measurement,
            // which has no point to test.
            const float ideal = image.ideal.at<float>(y, x);
            if (image.owner.at<uchar>(y, x) != 0 || ideal <= 0 || image.depth.at<ushort>(y, x) == 0)
                continue;
            // Pixels beside a depth step may mix both sides (flying pixels).
            bool besideStep = false;
            for (const cv::Point d : {cv::Point(-1, 0), cv::Point(1, 0), cv::Point(0, -1), cv::Point(0, 1)}) {
                // At the image border the neighbour is clamped to the pixel itself, which gives a
                // difference of 0 and so no step.
                const cv::Point q(std::clamp(x + d.x, 0, 639), std::clamp(y + d.y, 0, 479));
                // The limit is a share of the depth, so it grows with distance.
                besideStep |= std::fabs(image.ideal.at<float>(q) - ideal) > scene.sensor.edgeStep * ideal;
            }
            if (besideStep)
                continue;
            // Back to the room through the pinhole model, with the noise-free depth. Only points
            // within 1 mm of z = 0 count as floor; walls and furniture drop out.
            const Vec3 room = r.toRoom(Vec3((x - 320) / 525.0 * ideal, (y - 240) / 525.0 * ideal, ideal));
            if (std::fabs(room.z) > 1e-3)
                continue; // not the floor
            ++floorPixels;
            // imageToWorld gives metres, while the plane and the distance to it are in
            // millimetres.
            const cv::Point3d p = calibration.imageToWorld(cv::Point2d(x, y)) * 1000.0;
            const double z = p.z / 1000.0;
            // Disparity noise and quantisation, as depth: z^2 / (f b) per pixel of disparity.
            const double tolerance = 1000.0 * z * z / fb * (3.6 * scene.sensor.disparityNoise
                                                            + scene.sensor.disparityStep) + 2.0;
            if (calibration.computePointDistanceToPlane(p, plane) <= tolerance)
                ++onPlane;
        }
    // Without this an empty set of floor pixels would pass the next line.
    EXPECT_GT(floorPixels, 1000);
    EXPECT_EQ(onPlane, floorPixels);

    // The head: the surface seen at the projected head centre lies one head
    // radius in front of the true centre.
    const PersonTruth& p = truth[0];
    ASSERT_TRUE(p.headInImage);
    // The projected centre is rounded to a whole pixel, so the point read is up to half a pixel
    // off the line to the true centre; the limits below leave room for that.
    const cv::Point3d surface = calibration.imageToWorld(cv::Point2d(std::round(p.headU), std::round(p.headV))) * 1000.0;
    ASSERT_GT(surface.z, 0);
    const double gap = std::sqrt(std::pow(surface.x - p.headCamera.x, 2) + std::pow(surface.y - p.headCamera.y, 2)
                                 + std::pow(surface.z - p.headCamera.z, 2));
    // A head radius of 95 mm at a height of 1.75 m, scaled to 1.80 m: 97.7 mm.
    const double radius = 95.0 * 1.8 / 1.75;
    // For a surface 2 m away this is 1000 x 4 / 39.375 x 0.6 + 3, about 64 mm.
    const double noise = 1000.0 * std::pow(surface.z / 1000.0, 2) / fb * 0.6 + 3.0;
    EXPECT_NEAR(gap, radius, 12.0 + noise);
    // The gap alone would also fit a point behind the head; the surface has to be on the near
    // side.
    EXPECT_LT(surface.z, p.headCamera.z);
    // The truth's floor position lies on the fitted plane too.
    const cv::Point3d position(p.positionCamera.x, p.positionCamera.y, p.positionCamera.z);
    EXPECT_LT(calibration.computePointDistanceToPlane(position, plane), 1.0);
}

// Runs the whole scene without frame folders and compares three accounts of it: the JSON truth,
// the XML read directly, and the XML replayed through the reader plugin.
TEST_F(RenderedSceneTest, GroundTruthAndMobileObjectXmlReadBack)
{
    SceneGenerator::Options o;
    o.outDir = dir.path();
    o.frames = false;
    o.verbose = false;
    QString error;
    ASSERT_TRUE(SceneGenerator(scene).run(o, &error)) << error.toStdString();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readAll(dir.path() + "/cam0/mobiles.xml")));
    EXPECT_EQ(doc.documentElement().tagName(), "Drasmund");
    // Frames without a visible person have an element too, so the count equals the number of
    // frames.
    EXPECT_EQ(doc.documentElement().elementsByTagName("MobFrame").size(), scene.frameCount());
    const QJsonObject truth = QJsonDocument::fromJson(readAll(dir.path() + "/cam0/groundtruth.json")).object();
    const QJsonArray frames = truth.value("frames").toArray();
    ASSERT_EQ(frames.size(), scene.frameCount());
    // Every footfall of the walks is in the per-frame truth, the last one
    // before leaving included.
    int steps = 0;
    for (const QJsonValue& w : truth.value("walks").toArray())
        steps += w.toObject().value("steps").toInt();
    EXPECT_EQ(truth.value("walks").toArray().size(), 2);
    EXPECT_EQ(truth.value("heelStrikes").toArray().size(), steps);
    int withPerson = 0, without = 0;
    // Every seventh frame, 60 of the 420; the two counters show afterwards that both visible and
    // empty frames were among them.
    for (int k = 0; k < frames.size(); k += 7) {
        const QJsonArray persons = frames[k].toObject().value("persons").toArray();
        const std::vector<MobileObjectXml::ReadMobile> mobiles = MobileObjectXml::readFrame(doc, unsigned(k));
        // Either the person is absent or no pixel of them shows. The XML writer leaves the person
        // out in both cases, so the list of mobiles must be empty.
        if (persons.isEmpty() || persons[0].toObject().value("visiblePixels").toInt() == 0) {
            EXPECT_TRUE(mobiles.empty()) << k;
            ++without;
            continue;
        }
        ++withPerson;
        ASSERT_EQ(mobiles.size(), 1u) << k;
        const QJsonObject p = persons[0].toObject();
        const QJsonArray box = p.value("imageBox").toArray();
        const QJsonArray pos = p.value("positionCamera").toArray();
        const QJsonObject info = p.value("information3D").toObject();
        EXPECT_EQ(mobiles[0].id, 7);
        EXPECT_EQ(mobiles[0].type, "PERSON");
        EXPECT_EQ(mobiles[0].x, box[0].toInt());
        EXPECT_EQ(mobiles[0].y, box[1].toInt());
        EXPECT_EQ(mobiles[0].width, box[2].toInt());
        EXPECT_EQ(mobiles[0].height, box[3].toInt());
        EXPECT_NEAR(mobiles[0].px, pos[0].toDouble(), 0.05);
        EXPECT_NEAR(mobiles[0].pz, pos[2].toDouble(), 0.05);
        EXPECT_NEAR(mobiles[0].py, pos[1].toDouble(), 0.05);
        // The 3-D extents are the person's size: width, depth, height.
        EXPECT_NEAR(mobiles[0].w3D, info.value("width").toDouble(), 0.05);
        EXPECT_NEAR(mobiles[0].l3D, info.value("depth").toDouble(), 0.05);
        EXPECT_NEAR(mobiles[0].h3D, info.value("height").toDouble(), 0.05);
    }
    EXPECT_GT(withPerson, 20);
    EXPECT_GT(without, 3); // before entering the view and after leaving

    // Replayed through the reader process, frame by frame, as the XML
    // monitoring programs do: the actors are the visible ground-truth people.
    QString loadError;
    // The reader is created by its name after the plugin is loaded, so the load comes first and a
    // failure stops the test with the loader's message.
    auto* plugin = vyrTest::loadPlugin(QStringLiteral(SCENEGEN_XML_PLUGIN_FILE), &loadError);
    ASSERT_NE(plugin, nullptr) << loadError.toStdString();
    std::unique_ptr<vyrAbstractProcessXMLReaderWriter> reader =
        vyrTest::createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    ASSERT_TRUE(reader);
    reader->setInputXML((dir.path() + "/cam0/mobiles.xml").toStdString());
    int replayed = 0;
    for (int k = 0; k < frames.size(); k += 11) {
        // The stamp tells the reader which frame is meant, so setSynchronizer comes before
        // applyXMLReader, and the actors are fetched after it.
        CSynchronizer stamp;
        stamp.setDateTime(scene.frameTime(k));
        stamp.setFrameNumber(unsigned(k));
        reader->setSynchronizer(stamp);
        reader->applyXMLReader();
        const QList<QSharedPointer<vyrDataActor>> actors = reader->getActorList();
        const QJsonArray persons = frames[k].toObject().value("persons").toArray();
        const bool visible = !persons.isEmpty() && persons[0].toObject().value("visiblePixels").toInt() > 0;
        // Checked for empty frames as well: an actor left over from an earlier frame would show up
        // here.
        ASSERT_EQ(actors.size(), visible ? 1 : 0) << k;
        if (!visible)
            continue;
        ++replayed;
        const QJsonArray box = persons[0].toObject().value("imageBox").toArray();
        EXPECT_EQ(actors[0]->getIdent(), 7u);
        EXPECT_EQ(actors[0]->getBoundingBox2D(), cv::Rect(box[0].toInt(), box[1].toInt(), box[2].toInt(),
                                                          box[3].toInt()));
    }
    // Makes sure the loop compared real actors and did not skip its way to the end.
    EXPECT_GT(replayed, 10);
}

// The actors replayed from the sample scene carry the 3-D size that the
// event recognition reads a posture from: the person's height while
// standing, much less while seated, and a body neither wider nor deeper
// than 1.2 times its height (which would read as lying).
TEST_F(RenderedSceneTest, ReplayedActorsOfTheSampleSceneHaveThePersonsSize)
{
    // A missing file reads as empty, which is not valid JSON, so the assertion on the parse
    // catches that too.
    SceneDescription sample;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(readAll(QStringLiteral(VYR_TESTDATA_DIR) + "/scenes/walk-sit-leave.json"),
                                           sample, &error))
        << error.toStdString();
    ASSERT_EQ(sample.people.size(), 1u);
    // Scene heights are in metres, the actors' sizes in millimetres.
    const double personHeight = sample.people[0].height * 1000.0;
    SceneGenerator::Options o;
    o.outDir = dir.path();
    // Neither the frame folders nor the context file are read in this test.
    o.frames = false;
    o.context = false;
    o.verbose = false;
    ASSERT_TRUE(SceneGenerator(sample).run(o, &error)) << error.toStdString();
    const QJsonArray frames = QJsonDocument::fromJson(readAll(dir.path() + "/cam0/groundtruth.json"))
                                  .object()
                                  .value("frames")
                                  .toArray();
    ASSERT_EQ(frames.size(), sample.frameCount());

    QString loadError;
    ASSERT_NE(vyrTest::loadPlugin(QStringLiteral(SCENEGEN_XML_PLUGIN_FILE), &loadError), nullptr)
        << loadError.toStdString();
    std::unique_ptr<vyrAbstractProcessXMLReaderWriter> reader =
        vyrTest::createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    ASSERT_TRUE(reader);
    reader->setInputXML((dir.path() + "/cam0/mobiles.xml").toStdString());
    int standing = 0, seated = 0;
    // Start values outside the range of real heights, so the first measured frame replaces them.
    double lowestStanding = 1e9, highestStanding = 0, highestSeated = 0;
    // Every frame is replayed here, since the short transitions between postures have to pass as
    // well.
    for (int k = 0; k < frames.size(); ++k) {
        const QJsonArray persons = frames[k].toObject().value("persons").toArray();
        if (persons.isEmpty() || persons[0].toObject().value("visiblePixels").toInt() == 0)
            continue;
        CSynchronizer stamp;
        stamp.setDateTime(sample.frameTime(k));
        stamp.setFrameNumber(unsigned(k));
        reader->setSynchronizer(stamp);
        reader->applyXMLReader();
        const QList<QSharedPointer<vyrDataActor>> actors = reader->getActorList();
        ASSERT_EQ(actors.size(), 1) << k;
        const QJsonObject p = persons[0].toObject();
        const QString posture = p.value("posture").toString(), action = p.value("action").toString();
        const Information3D info = actors[0]->getInformation3D();
        const double h = info.getHeight(), w = info.getWidth(), d = info.getDepth();
        const QJsonArray pos = p.value("positionCamera").toArray();
        const cv::Point3f at = actors[0]->getCurrentPosition();
        EXPECT_NEAR(at.x, pos[0].toDouble(), 0.05) << k;
        EXPECT_NEAR(at.y, pos[1].toDouble(), 0.05) << k;
        EXPECT_NEAR(at.z, pos[2].toDouble(), 0.05) << k;
        // Keeps the sample scene to upright postures, for which the limits below are made.
        ASSERT_NE(posture, "lying") << k;
        // Neither posture reads as lying, transitions included.
        EXPECT_LT(w / h, 1.2) << k << " " << posture.toStdString();
        EXPECT_LT(d / h, 1.2) << k << " " << posture.toStdString();
        // Lower bounds against a collapsed size, whose ratio near 0 would pass the two checks
        // above.
        EXPECT_GT(w, 250.0) << k;
        EXPECT_GT(d, 150.0) << k;
        // The action is checked too, because a body that is sitting down or getting up could count
        // as standing while it is already lower.
        if (posture == "standing" && (action == "walk" || action == "wait")) {
            // Upright, the top of the head; walking lowers the hips by the
            // stride (legs apart) and the gait's bob: a few centimetres.
            ++standing;
            lowestStanding = std::min(lowestStanding, h);
            highestStanding = std::max(highestStanding, h);
            EXPECT_LE(h, personHeight + 0.5) << k;
            EXPECT_GT(h, personHeight * 0.95) << k;
        } else if (posture == "sitting") {
            // Taken over the sitting frames with their transitions, so the gap tested at the end
            // holds for the highest of them.
            highestSeated = std::max(highestSeated, h);
            EXPECT_LT(h, personHeight - 200.0) << k;
            // While waiting the body is settled on the chair, so the limit is tighter there: 300
            // mm below the full height in place of 200.
            if (action == "wait") {
                ++seated;
                EXPECT_LT(h, personHeight - 300.0) << k;
                EXPECT_GT(h, personHeight / 2) << k;
            }
        }
    }
    // Counts in frames; they keep the height checks from passing on too few samples.
    EXPECT_GT(standing, 200);
    EXPECT_GT(seated, 60);
    EXPECT_NEAR(highestStanding, personHeight, 0.5);
    // The lowest standing height and the highest sitting one stay more than 150 mm apart, so a
    // single threshold can tell the two.
    EXPECT_GT(lowestStanding - highestSeated, 150.0);
}

// The 3-D size of the truth in every posture, from the body: lying makes the
// body long along its facing direction and low; the highest and lowest
// points are camera millimetres at the right heights above the floor.
TEST(BodySizeTest, SizeFollowsThePosture)
{
    // One person of 1.60 m goes through the three postures in one script. The sensor model is off,
    // as only the truth is examined.
    const SceneDescription scene = fixture(R"({
      "name": "size", "start": "2014-03-12T10:00:00.000", "fps": 10, "duration": 16, "seed": 1,
      "sensor": { "enabled": false },
      "room": { "size": [5.0, 4.0, 2.7] },
      "furniture": [ { "name": "chair", "type": "chair", "centre": [1.0, 3.0], "yaw": -90 } ],
      "cameras": [ { "name": "cam0", "position": [2.5, 0.1, 2.4], "lookAt": [2.5, 2.5, 0.6] } ],
      "people": [ { "id": 3, "height": 1.60, "start": [1.0, 2.2], "heading": 90,
        "actions": [
          { "do": "wait", "duration": 1 },
          { "do": "sit", "chair": "chair", "duration": 1.5 },
          { "do": "wait", "duration": 2 },
          { "do": "lie", "at": [3.0, 2.0], "heading": 0, "duration": 2 },
          { "do": "wait", "duration": 2 } ] } ]
    })");
    SceneGenerator generator(scene);
    const SceneRenderer& r = generator.renderer(0);
    // Floor plane in camera millimetres: unit normal up, through the origin of the room.
    const Vec3 origin = r.toCamera(Vec3(0, 0, 0)) * 1000.0;
    // One metre upward expressed in millimetres, a vector of length 1000. The dot product with it
    // is 1000 times the height, which the division takes out again: for a point 1 m up, 1000 x
    // 1000 / 1000 = 1000 mm.
    const Vec3 up = r.toCamera(Vec3(0, 0, 1)) * 1000.0 - origin;
    auto aboveFloor = [&](const Vec3& camera) { return (camera - origin).dot(up) / 1000.0; };

    struct Case
    {
        double time;
        const char* posture;
        double minHeight, maxHeight; // millimetres
        bool long3D;                 // wider or deeper than 1.2 times the height
    };
    // The times are seconds; at 10 fps they are frames 5, 40 and 130.
    const Case cases[] = {
        {0.5, "standing", 1590, 1610, false},
        {4.0, "sitting", 1000, 1300, false},
        {13.0, "lying", 150, 450, true},
    };
    for (const Case& c : cases) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(int(c.time * scene.fps), 0, image, truth);
        ASSERT_EQ(truth.size(), 1u) << c.posture;
        const PersonTruth& p = truth[0];
        EXPECT_EQ(p.posture, c.posture);
        EXPECT_GT(p.height3D, c.minHeight) << c.posture;
        EXPECT_LT(p.height3D, c.maxHeight) << c.posture;
        // A lying body has its length in the width or the depth while its height is small, which
        // takes the ratio over 1.2.
        const double ratio = std::max(p.width3D, p.depth3D) / p.height3D;
        EXPECT_EQ(ratio > 1.2, c.long3D) << c.posture << " " << ratio;
        EXPECT_NEAR(aboveFloor(p.highestCamera), p.height3D, 0.01) << c.posture;
        // The lowest point may be up to 60 mm off the floor, but no more than a rounding error
        // below it.
        EXPECT_LT(aboveFloor(p.lowestCamera), 60.0) << c.posture;
        EXPECT_GT(aboveFloor(p.lowestCamera), -0.01) << c.posture;
        const double centre = aboveFloor(p.centroidCamera);
        // The centre of the box lies midway between the lowest and the highest point, and the
        // highest is height3D above the floor: 0 and 1600 would give 800.
        EXPECT_NEAR(centre, (aboveFloor(p.lowestCamera) + p.height3D) / 2, 0.01) << c.posture;
        EXPECT_NEAR(aboveFloor(p.positionCamera), 0.0, 0.01) << c.posture;
    }
}

// Writes frames 60 to 62, then opens the recording with the codec and compares each frame with one
// rendered again.
TEST_F(RenderedSceneTest, CompressedRecordingReadsBackThroughTheCodec)
{
    SceneGenerator::Options o;
    o.outDir = dir.path();
    o.frames = false;
    o.compressed = true;
    o.firstFrame = 60;
    o.lastFrame = 62;
    o.verbose = false;
    QString error;
    SceneGenerator generator(scene);
    ASSERT_TRUE(generator.run(o, &error)) << error.toStdString();

    Qow_RGBD_CameraCompression3_parameters p;
    // The time window runs from 10:00:00.000 to 10:59:59.999 on the day of the scene, wide enough
    // for the three frames at about 2 s.
    p.SetReadMode(2014, 3, 12, 10, 0, 0, 0, 2014, 3, 12, 10, 59, 59, 999);
    p.SetCameraType(1);
    const QByteArray folder = (dir.path() + "/cam0/recording").toLocal8Bit();
    p.SetDirectory(folder.constData());
    p.SetDepthStem("depth");
    p.SetBGRStem("bgrimage");
    p.SetMaxFPS(30.0f);
    Qow_RGBD_CameraCompression3 reader;
    ASSERT_TRUE(reader.Construct(p));
    // ReadNextFrame fills raw buffers, so both must have the full 640 x 480 size beforehand.
    std::vector<float> depth(640 * 480);
    cv::Mat colour(480, 640, CV_8UC3);
    int read = 0;
    // Results other than FrameRead are allowed between frames; the limit of 20 keeps a reader that
    // does not deliver from looping for ever.
    for (int attempt = 0; attempt < 20 && read < 3; ++attempt) {
        int stamp[7];
        const auto status = reader.ReadNextFrame(true, depth.data(), colour.data, stamp);
        if (status == Qow_RGBD_CameraCompression3::NoMoreFrames)
            break;
        if (status != Qow_RGBD_CameraCompression3::FrameRead)
            continue;
        // The frames are expected in order and without gaps, so the count read so far gives the
        // frame number.
        const int frame = 60 + read;
        const QDateTime expected = scene.frameTime(frame);
        EXPECT_EQ(stamp[5], expected.time().second());
        EXPECT_EQ(stamp[6], expected.time().msec());
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(frame, 0, image, truth);
        // Near-lossless depth: centimetre codes, and the codec's tolerance
        // of at most 5 cm on what the JPEG changes.
        double worst = 0, sum = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The codec gives metres row by row, the rendered image millimetres.
                const double e = std::fabs(depth[size_t(y * 640 + x)] - image.depth.at<ushort>(y, x) / 1000.0);
                worst = std::max(worst, e);
                sum += e;
            }
        // 5 cm of tolerance, half a centimetre from the centimetre codes and 0.1 mm of slack.
        EXPECT_LE(worst, 0.0551) << frame;
        // The mean error may be 2 cm at most, so errors near the worst case cannot be common.
        EXPECT_LE(sum / (640.0 * 480), 0.02) << frame;
        // JPEG colour: close on average.
        EXPECT_LT(cv::norm(colour, image.colour, cv::NORM_L1) / (640.0 * 480 * 3), 4.0) << frame;
        ++read;
    }
    // Fails when the loop ended early and the checks above saw fewer frames.
    EXPECT_EQ(read, 3);
}

// Sends one ray at each shape and compares the hit, its distance and its normal with known values.
TEST(PrimitiveTest, RayHitsAndNormals)
{
    const Vec3 o(0, 0, 0), x(1, 0, 0);
    struct Case
    {
        const char* what;
        Primitive shape;
        Vec3 origin, direction;
        bool hit;
        double t;
        Vec3 normal;
    };
    // The room is hit from within: it spans x from -1 to 5, y from -2 to 2 and z from 0 to 2, and
    // its normals point inward.
    Primitive room;
    room.type = Primitive::RoomInside;
    room.a = Vec3(2, 0, 1);
    room.half = Vec3(3, 2, 1);
    // Most rays start at the origin and run along +x, so t is the x of the near surface: a capsule
    // of radius 0.5 around x = 3 is met at 2.5. The turned ellipsoid has its 1 m half-axis along x
    // and is met at 3.0 instead of 3.5; the turned box shows its half-side of 0.25 and is met at
    // 3.75. The cylinder that is missed starts at z = 0.5, above the ray.
    const std::vector<Case> cases = {
        {"capsule side", Primitive::capsule(Vec3(3, 0, -1), Vec3(3, 0, 1), 0.5, {}, 1), o, x, true, 2.5, {-1, 0, 0}},
        {"capsule end", Primitive::capsule(Vec3(3, 0, 0), Vec3(5, 0, 0), 0.5, {}, 1), o, x, true, 2.5, {-1, 0, 0}},
        {"capsule missed", Primitive::capsule(Vec3(3, 1, -1), Vec3(3, 1, 1), 0.5, {}, 1), o, x, false, 0, {}},
        {"capsule behind", Primitive::capsule(Vec3(-3, 0, -1), Vec3(-3, 0, 1), 0.5, {}, 1), o, x, false, 0, {}},
        {"ellipsoid", Primitive::ellipsoid(Vec3(4, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0.5, 1, 2), {}, 1),
         o, x, true, 3.5, {-1, 0, 0}},
        {"ellipsoid turned", Primitive::ellipsoid(Vec3(4, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(0.5, 1, 2), {}, 1),
         o, x, true, 3.0, {-1, 0, 0}},
        {"box turned 90 degrees", Primitive::box(Vec3(4, 0, 0), Vec3(1, 0.25, 1), M_PI / 2, {}), o, x, true, 3.75, {-1, 0, 0}},
        {"box from above", Primitive::box(Vec3(0, 0, 0), Vec3(1, 1, 0.5), 0.3, {}), Vec3(0.2, 0.1, 3), Vec3(0, 0, -1), true, 2.5, {0, 0, 1}},
        {"cylinder side", Primitive::cylinder(Vec3(3, 0, -1), 0.5, 2, {}), o, x, true, 2.5, {-1, 0, 0}},
        {"cylinder top", Primitive::cylinder(Vec3(0, 0, -2), 0.5, 1, {}), o, Vec3(0, 0, -1), true, 1.0, {0, 0, 1}},
        {"cylinder below its base", Primitive::cylinder(Vec3(3, 0, 0.5), 0.5, 1, {}), o, x, false, 0, {}},
        {"room from inside", room, Vec3(1, 0, 1), x, true, 4.0, {-1, 0, 0}},
        {"room floor", room, Vec3(1, 0, 1.5), Vec3(0, 0, -1), true, 1.5, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        double t = 0;
        Vec3 n;
        const bool hit = c.shape.intersect(c.origin, c.direction, 1e-6, t, n);
        // Stops on a wrong result, because the distance and normal checked below mean nothing
        // without a hit.
        ASSERT_EQ(hit, c.hit) << c.what;
        if (!hit)
            continue;
        EXPECT_NEAR(t, c.t, 1e-9) << c.what;
        // The normal is brought to unit length first, so only its direction is compared.
        EXPECT_NEAR((n.normalized() - c.normal).norm(), 0, 1e-9) << c.what;
        // The bounds hold the hit point.
        Vec3 lo, hi;
        c.shape.bounds(lo, hi);
        // The hit lies on the surface and can therefore lie exactly on the bounds, so the
        // comparison allows 1e-9 for rounding.
        const Vec3 p = c.origin + c.direction * t;
        EXPECT_TRUE(p.x >= lo.x - 1e-9 && p.x <= hi.x + 1e-9 && p.y >= lo.y - 1e-9 && p.y <= hi.y + 1e-9
                    && p.z >= lo.z - 1e-9 && p.z <= hi.z + 1e-9)
            << c.what;
    }
}

TEST(SensorModelTest, QuantisationRangeAndProjectorShadow)
{
    // A camera 1 m above the floor looking along +x at a tall box 1.6 m away
    // in front of the wall 3.8 m away; the projector sits 7.5 cm to its right.
    const QByteArray json = R"({
      "duration": 1, "seed": 1,
      "sensor": { "disparityNoise": 0, "dropout": 0, "edgeDropout": 0, "colourNoise": 0, "flyingPixels": 0 },
      "room": { "size": [4.0, 4.0, 3.0] },
      "furniture": [ { "name": "pillar", "type": "box", "centre": [2.0, 2.0], "size": [0.4, 0.4, 2.5] } ],
      "cameras": [ { "position": [0.2, 2.0, 1.0], "yaw": 0, "tilt": 0 } ]
    })";
    SceneDescription scene = fixture(json);
    SceneRenderer renderer(scene, 0);
    SceneRenderer::Frame image;
    // The scene has no people, so only the room and the box are drawn.
    renderer.render({}, 0, image);

    // The centre row of a level camera looks straight ahead at a height of 1 m, across the box and
    // the wall.
    const int row = 240;
    const double fb = 525 * 0.075;
    // Depth steps of a disparity quantised to 1/8 pixel: within half a step of the truth.
    for (int x = 0; x < 640; ++x) {
        const double z = image.ideal.at<float>(row, x);
        const int mm = image.depth.at<ushort>(row, x);
        if (mm == 0)
            continue;
        // Half of 1/8 pixel is 0.0625. At the box this allows 2560 / 39.375 x 0.0625 + 0.6 = 4.7
        // mm, at the wall 23.5 mm; the 0.6 covers the rounding to whole millimetres.
        EXPECT_LE(std::fabs(mm - 1000 * z), 1000 * z * z / fb * 0.0625 + 0.6) << x;
    }
    // The front of the box is at x = 1.8 and the wall at x = 4.0, while the camera stands at x =
    // 0.2.
    const double zBox = 1.6, zWall = 3.8;
    EXPECT_NEAR(image.ideal.at<float>(row, 320), zBox, 1e-5);
    EXPECT_NEAR(image.ideal.at<float>(row, 200), zWall, 1e-5);
    // The box reaches 0.2 m to either side, which is 65.6 columns at 1.6 m, so it covers columns
    // 255 to 385.
    const int boxLeft = int(std::ceil(320 - 525 * 0.2 / zBox));
    const int boxRight = int(std::floor(320 + 525 * 0.2 / zBox));
    // 39.375 x (1 / 1.6 - 1 / 3.8) is 14.2 columns. The loops below stay clear of the edges, where
    // rounding decides: shadow in columns 243 to 253, lit wall in 229 to 238 and 387 to 414.
    const double shadow = fb * (1 / zBox - 1 / zWall); // columns of wall that the projector cannot light
    // Left of the box: the shadow on the wall; right of it: lit wall.
    for (int x = boxLeft - int(shadow) + 2; x < boxLeft - 1; ++x)
        EXPECT_EQ(image.depth.at<ushort>(row, x), 0) << x;
    for (int x = boxLeft - int(shadow) - 12; x < boxLeft - int(shadow) - 2; ++x)
        EXPECT_GT(image.depth.at<ushort>(row, x), 3700) << x;
    for (int x = boxRight + 2; x < boxRight + 30; ++x)
        EXPECT_GT(image.depth.at<ushort>(row, x), 3700) << x;
    for (int x = boxLeft + 2; x < boxRight - 1; ++x)
        EXPECT_NEAR(image.depth.at<ushort>(row, x), 1600, 10) << x;

    // Beyond the range: no depth on the wall, the box still measured.
    scene.sensor.maxRange = 3.0;
    SceneRenderer shortRange(scene, 0);
    // The range of 3.0 m lies between the box at 1.6 m and the wall at 3.8 m.
    shortRange.render({}, 0, image);
    EXPECT_EQ(image.depth.at<ushort>(row, 200), 0);
    EXPECT_GT(image.depth.at<ushort>(row, 320), 0);

    // Without the sensor model: the exact depth in millimetres everywhere.
    scene.sensor.enabled = false;
    SceneRenderer exact(scene, 0);
    exact.render({}, 0, image);
    EXPECT_EQ(image.depth.at<ushort>(row, 200), 3800);
    EXPECT_EQ(image.depth.at<ushort>(row, 320), 1600);
    // This column lies in the projector's shadow and had depth 0 with the sensor model on; without
    // the model the wall is measured there too.
    EXPECT_EQ(image.depth.at<ushort>(row, boxLeft - 5), 3800);
}

// A floor lamp is a thin pole under a wide shade whose top is the lamp's
// height: seen level from 1.8 m, the pole is a few columns wide, the shade
// as wide as its diameter, and above the top only the wall remains.
TEST(SensorModelTest, FloorLampIsAPoleUnderAShade)
{
    const QByteArray json = R"({
      "duration": 1, "seed": 1, "sensor": { "enabled": false },
      "room": { "size": [4.0, 4.0, 3.0] },
      "furniture": [ { "name": "lamp", "type": "floorlamp", "centre": [2.0, 2.0], "size": [0.4, 0.4, 1.6] } ],
      "cameras": [ { "position": [0.2, 2.0, 1.0], "yaw": 0, "tilt": 0 } ]
    })";
    SceneDescription scene = fixture(json);
    ASSERT_EQ(scene.furniture.size(), 1u);
    // The size of 0.4 m is the shade's diameter, kept as a radius.
    EXPECT_DOUBLE_EQ(scene.furniture[0].radius, 0.2);
    SceneRenderer renderer(scene, 0);
    SceneRenderer::Frame image;
    renderer.render({}, 0, image);
    // The row at which a height appears at a given distance. The camera is 1 m up and looks level,
    // so 1.45 m at a distance of 1.6 m is row 240 - 147.7, rounded to 92.
    const auto rowAt = [](double height, double distance) { return int(std::lround(240 - 525 * (height - 1.0) / distance)); };
    const double wall = 3.8;
    struct Probe
    {
        const char* what;
        int col, row;
        double depth;
    };
    // The lamp stands 1.8 m away. The pole's radius of 0.015 m puts its front at 1.785 m, the
    // shade's of 0.2 m at 1.6 m. Ten columns to the side are 34 mm at that distance and miss the
    // pole; 80 columns are 0.27 m and miss the shade. The depth of -1 marks the side of the shade,
    // whose round surface recedes, so only an upper limit of 2 m is checked there.
    const Probe probes[] = {
        {"pole", 320, 240, 1.8 - 0.015},
        {"beside the pole", 330, 240, wall},
        {"shade's middle", 320, rowAt(1.45, 1.6), 1.6},
        {"shade's side", 320 + 40, rowAt(1.45, 1.6), -1},
        {"above the shade", 320, rowAt(1.7, 1.6) - 2, wall},
        {"beside the shade", 320 + 80, rowAt(1.45, 1.6), wall},
    };
    for (const Probe& p : probes) {
        const double z = image.ideal.at<float>(p.row, p.col);
        if (p.depth < 0)
            EXPECT_LT(z, 2.0) << p.what;
        else
            EXPECT_NEAR(z, p.depth, 0.01) << p.what;
    }
}
