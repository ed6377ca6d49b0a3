// What a run recognised against the rendered scene's truth: the walking
// run table, the walking test's attempts and measures, postures and zones,
// the actors' people and the urgent events.

#include "ActivityAgreement.h"
#include "ActorMatch.h"
#include "SceneDescription.h"
#include "UrgentEventCheck.h"
#include "WalkingComparison.h"
#include "WalkingRunTable.h"
#include "mobile-object-xml/MobileObjectXml.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QSharedPointer<vyrDataEvent> event(unsigned id, const std::string& name, const SceneDescription& scene, double begin,
                                   double end, int actor = 1)
{
    const auto at = [&scene](double s) {
        CSynchronizer stamp;
        stamp.setDateTime(scene.start.addMSecs(qint64(std::llround(s * 1000))));
        return stamp;
    };
    QSharedPointer<vyrDataEvent> e(new vyrDataEvent);
    e->setKIVId(id);
    e->setKIVName(name);
    e->setKIVBegin(at(begin));
    e->setKIVEnd(at(end));
    e->setInvolvedActorId(actor);
    return e;
}

QString writeTable(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
}

TEST(WalkingRunTable, ValuesByColumnNameAndTheLatestRun)
{
    QTemporaryDir dir;
    writeTable(dir, "walkingInfo_2014-03-12_10-00-00.csv", "ID VIDEO, A, B\n2014-03-12_10-00-00,1,\n");
    const QString latest = writeTable(dir, "walkingInfo_2014-03-12_11-00-00.csv",
                                      "ID VIDEO, Single_Task Distance, Single_Task Number of Steps, Double_Task "
                                      "Distance\n2014-03-12_11-00-00,6.125,12,");
    writeTable(dir, "other.csv", "x\n1\n");
    ASSERT_EQ(WalkingRunTable::latest(dir.path()), latest);

    WalkingRunTable table;
    ASSERT_TRUE(table.read(latest));
    EXPECT_DOUBLE_EQ(table.value("Single_Task Distance"), 6.125);
    EXPECT_DOUBLE_EQ(table.value("Single_Task Number of Steps"), 12);
    EXPECT_TRUE(std::isnan(table.value("Double_Task Distance"))); // empty cell
    EXPECT_TRUE(std::isnan(table.value("Centroid Single_Task Distance")));

    EXPECT_FALSE(table.read(writeTable(dir, "walkingInfo_empty.csv", "")));
    EXPECT_FALSE(table.read(dir.filePath("missing.csv")));
    EXPECT_TRUE(WalkingRunTable::latest(dir.filePath("nowhere")).isEmpty());
}

// The truth of testdata/walking/there-and-back.json (4 m from walk_start to
// walk_end at 1 m/s in steps of 0.5 m, a turn, and back): out from frame 16 (0.533 s) to 107 (3.567 s),
// back from 163 (5.433 s) to 254 (8.467 s); 3.033 m in 3.034 s (frames are
// stamped to the millisecond), 6 steps each way, strides of 1 m along the
// walk, of 1.053 m as two steps between the ankles (each 0.165 m wide).
TEST(WalkingComparison, AttemptsAndMeasuresAgainstTheScene)
{
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromFile(VYR_TESTDATA_DIR "/walking/there-and-back.json", scene, &error))
        << error.toStdString();
    QTemporaryDir dir;
    WalkingRunTable table;
    ASSERT_TRUE(table.read(writeTable(dir, "walkingInfo_1.csv",
                                      "ID VIDEO, Single_Task Distance, Single_Task durationForSpeedST, Single_Task "
                                      "Number of Steps, Single_Task Average Stride, Centroid Single_Task Speed "
                                      "(Distance / Duration)\nrun,6.6733,6.068,13,0.95,1.0\n")));
    const std::list<QSharedPointer<vyrDataEvent>> events = {
        event(3, "WalkingTest_FirstAttempt_COMPLETED", scene, 0.5, 3.6),  // the one recognised for the way out
        event(4, "WalkingTest_FirstAttempt_COMPLETED", scene, 9.0, 9.0),  // overlaps no true attempt
        event(5, "InZone", scene, 0.0, 9.0),
    };
    const WalkingComparison comparison(scene, table, events);

    ASSERT_EQ(comparison.attempts.size(), 2u);
    EXPECT_TRUE(comparison.attempts[0].recognised);
    EXPECT_NEAR(comparison.attempts[0].beginError, 0.5 - 0.533, 1e-9);
    EXPECT_NEAR(comparison.attempts[0].endError, 3.6 - 3.567, 1e-9);
    EXPECT_FALSE(comparison.attempts[1].recognised);

    ASSERT_EQ(comparison.tasks.size(), 1u);
    const WalkingComparison::Task& task = comparison.tasks[0];
    const struct
    {
        const char* measure;
        double truth, error;
    } cases[] = {
        {WalkingComparison::kDistanceFeet, 6.0667, 10.0},  {WalkingComparison::kDuration, 6.068, 0.0},
        {WalkingComparison::kSteps, 12, 1},                {WalkingComparison::kStride, 1.0531, -9.79},
        {WalkingComparison::kStrideAlongWalk, 1.0, -5.0},
        {WalkingComparison::kSpeedCentroid, 0.9998, 0.02},
    };
    for (const auto& c : cases) {
        const WalkingComparison::Measure* m = task.find(c.measure);
        ASSERT_NE(m, nullptr) << c.measure;
        EXPECT_NEAR(m->truth, c.truth, 0.001) << c.measure;
        EXPECT_NEAR(m->error(), c.error, 0.05) << c.measure;
    }
    // Not in the table: no error to give.
    EXPECT_TRUE(std::isnan(task.find(WalkingComparison::kDistanceCentroid)->error()));
    EXPECT_NE(comparison.describe().find("not recognised"), std::string::npos);
}

// A person walks from x = 1 m (zone door) to x = 3 m (zone centre) at 1 m/s
// in steps of 0.5 m, then waits.
const QByteArray kVisit = R"({"name": "visit", "start": "2014-03-12T10:00:00.000", "fps": 10, "duration": 6,
    "zones": [{"name": "door", "points": [[0, 0], [2, 0], [2, 4], [0, 4]]},
              {"name": "centre", "points": [[2, 0], [4, 0], [4, 4], [2, 4]]}],
    "cameras": [{"name": "cam0", "position": [0.3, 4.7, 2.3], "lookAt": [3.5, 2.0, 0.5]}],
    "people": [{"id": 1, "height": 1.7, "enter": 1.0, "start": [1.0, 2.0], "heading": 0, "actions": [
        {"do": "walk", "to": [[3.0, 2.0]], "speed": 1.0, "step": 0.5}, {"do": "wait", "duration": 10}]}]})";

SceneDescription sceneOf(const QByteArray& json)
{
    SceneDescription scene;
    QString error;
    EXPECT_TRUE(SceneDescription::fromJson(json, scene, &error)) << error.toStdString();
    return scene;
}

// A walk through two zones and a wait. The events of the right posture and
// zones agree in every frame but the border frames; a "Sitting" event over
// the whole visit, as heights taken too low give, is counted against the
// posture and as sitting while walking.
TEST(ActivityAgreement, PosturesAndZonesFrameByFrame)
{
    const SceneDescription scene = sceneOf(kVisit);
    ASSERT_FALSE(scene.people.empty());
    // In the scene from 1.0 s to 5.9 s (50 frames); in the door zone until
    // x = 2 at 2.0 s, in the centre from then on.
    const std::map<unsigned, std::string> zones = {{2, "door"}, {3, "centre"}};
    const std::list<QSharedPointer<vyrDataEvent>> right = {
        event(1, "Standing", scene, 1.0, 5.9), event(2, "InZone", scene, 1.0, 1.9),
        event(3, "InZone", scene, 2.1, 5.9)};
    const ActivityAgreement good(scene, right, zones);
    EXPECT_EQ(good.frames, 50);
    EXPECT_EQ(good.postureAgreed, 50);
    EXPECT_EQ(good.zoneAgreed, 49); // 2.0 s: on the border, in both zones, the events name neither
    EXPECT_EQ(good.sittingWhileWalking, 0);

    std::list<QSharedPointer<vyrDataEvent>> sitting = right;
    sitting.push_back(event(4, "Sitting", scene, 1.0, 5.9));
    const ActivityAgreement bad(scene, sitting, zones);
    EXPECT_EQ(bad.postureAgreed, 0);
    EXPECT_EQ(bad.sittingWhileWalking, 20); // walking from 1.0 s to 3.0 s
    EXPECT_NE(bad.describe().find("\"Sitting\" while walking: 20 frames"), std::string::npos) << bad.describe();

    // The frames that disagree, split: a posture named wrongly (two at once
    // here), or none named, as after a chain loses the posture at 3.0 s.
    EXPECT_TRUE(good.withoutPosture.empty());
    EXPECT_EQ(good.postureWrong, 0);
    EXPECT_TRUE(bad.withoutPosture.empty());
    EXPECT_EQ(bad.postureWrong, 50);
    const ActivityAgreement lost(scene, {event(1, "Standing", scene, 1.0, 2.95)}, zones);
    EXPECT_EQ(lost.postureAgreed, 20);
    EXPECT_EQ(lost.postureWrong, 0);
    ASSERT_EQ(lost.withoutPosture.size(), 30u);
    EXPECT_EQ(*lost.withoutPosture.begin(), 30);
    EXPECT_NE(lost.describe().find("the others: 30 frames with no posture recognised, 0 with another"),
              std::string::npos)
        << lost.describe();

    // Only the frames the camera sees count: by the generator's truth table,
    // here the person is seen from frame 30 (3.0 s) on.
    QTemporaryDir dir;
    QByteArray table = "frame,time,id,posture,visible_pixels\n";
    for (int frame = 10; frame < 60; ++frame) {
        table += QByteArray::number(frame) + ",t,1,standing," + (frame < 30 ? "0" : "1200") + "\n";
        table += QByteArray::number(frame) + ",t,2,standing,800\n";
    }
    const std::set<int> seen = ActivityAgreement::seenFrames(writeTable(dir, "groundtruth.csv", table), 1);
    ASSERT_EQ(seen.size(), 30u);
    EXPECT_EQ(*seen.begin(), 30);
    const ActivityAgreement inView(scene, sitting, zones, &seen);
    EXPECT_EQ(inView.frames, 30);
    EXPECT_EQ(inView.sittingWhileWalking, 0);
    EXPECT_TRUE(ActivityAgreement::seenFrames(dir.filePath("missing.csv"), 1).empty());

    // The whole height is in view when the box keeps clear of the side and
    // top edges of the image; a box cut by the lower edge still shows it.
    QByteArray boxes = "frame,time,id,visible_pixels,box_x,box_y,box_w,box_h\n"
                       "1,t,1,900,0,100,40,200\n"     // cut by the left edge
                       "2,t,1,900,600,100,40,200\n"   // reaches the last column, 639
                       "3,t,1,900,300,0,40,200\n"     // cut by the top edge
                       "4,t,1,900,300,300,40,180\n"   // feet cut by the lower edge
                       "5,t,1,900,599,100,40,200\n"   // one column short of the right edge
                       "6,t,1,0,300,100,40,200\n"     // out of view
                       "7,t,2,900,300,100,40,200\n";  // another person
    const QString boxTable = writeTable(dir, "boxes.csv", boxes);
    EXPECT_EQ(ActivityAgreement::wholeFrames(boxTable, 1, 640), (std::set<int>{4, 5}));
    EXPECT_TRUE(ActivityAgreement::wholeFrames(writeTable(dir, "nobox.csv", table), 1, 640).empty());

    // The head beyond the image's edge, by its centre's image point.
    const QByteArray heads = "frame,time,id,visible_pixels,head_u,head_v\n"
                             "1,t,1,900,320,120\n"   // in view
                             "2,t,1,900,-3,120\n"    // beyond the left edge
                             "3,t,1,900,640,120\n"   // beyond the right edge: the last column is 639
                             "4,t,1,900,639.5,479\n" // in the last column and row
                             "5,t,1,900,320,-10\n"   // above the top edge
                             "6,t,1,900,320,480\n"   // below the lower edge
                             "7,t,1,0,-50,120\n"     // out of view altogether
                             "8,t,2,900,-3,120\n";   // another person
    EXPECT_EQ(ActivityAgreement::headOutFrames(writeTable(dir, "heads.csv", heads), 1, 640, 480),
              (std::set<int>{2, 3, 5, 6}));
    EXPECT_TRUE(ActivityAgreement::headOutFrames(boxTable, 1, 640, 480).empty());
}

// A person sits down (1.0 to 3.0 s), sits (to 5.0 s), stands up (to 7.0 s)
// and stands. A chain that names no posture while the height lies between
// sitting and standing, as the sample models do, agrees strictly only
// outside those frames; with a posture held until the next one and either
// posture while the body moves between the two, in every frame. What the
// tolerances never excuse: a wrong posture, two postures at once, a gap
// longer than the hold.
TEST(ActivityAgreement, PostureHeldAndEitherWhileSittingDownOrStandingUp)
{
    const QByteArray json = R"({"name": "sit", "start": "2014-03-12T10:00:00.000", "fps": 10, "duration": 9,
        "furniture": [{"name": "chair", "type": "chair", "centre": [2.0, 2.0], "size": [0.45, 0.45, 0.9]}],
        "zones": [{"name": "room", "points": [[0, 0], [4, 0], [4, 4], [0, 4]]}],
        "cameras": [{"name": "cam0", "position": [0.3, 0.3, 2.3], "lookAt": [2.0, 2.0, 0.5]}],
        "people": [{"id": 1, "height": 1.7, "enter": 1.0, "start": [2.0, 2.6], "heading": -90, "actions": [
            {"do": "sit", "chair": "chair", "duration": 2.0}, {"do": "wait", "duration": 2.0},
            {"do": "standup", "duration": 2.0}, {"do": "wait", "duration": 10}]}]})";
    const SceneDescription scene = sceneOf(json);
    ASSERT_FALSE(scene.people.empty());
    const std::map<unsigned, std::string> zones;
    // The chain's view: standing until the height drops below a standing
    // one, nothing, sitting from when it is a sitting one, and the same
    // way back; last standing until the person is lost at 8.0 s.
    const std::list<QSharedPointer<vyrDataEvent>> gaps = {
        event(1, "Standing", scene, 1.0, 2.0), event(2, "Sitting", scene, 2.6, 5.5),
        event(3, "Standing", scene, 6.5, 8.0)};

    const ActivityAgreement strict(scene, gaps, zones);
    EXPECT_EQ(strict.frames, 80);
    EXPECT_GT(strict.transitionFrames, 0);
    EXPECT_LT(strict.transitionFrames, 40); // not the turn to the chair nor the still pose
    EXPECT_EQ(strict.postureAgreed, strict.postureTolerated); // no hold: the gaps still count against
    EXPECT_LE(strict.postureAgreed, 80 - 5 - 9 - 9);          // the two gaps and the 9 frames after 8.0 s

    const ActivityAgreement held(scene, gaps, zones, nullptr, 2.0);
    EXPECT_EQ(held.postureAgreed, strict.postureAgreed);
    EXPECT_EQ(held.postureTolerated, 80);
    EXPECT_NE(held.describe().find("with the tolerances: 100.0 % (posture held up to 2.0 s"), std::string::npos)
        << held.describe();

    const struct
    {
        const char* what;
        QSharedPointer<vyrDataEvent> extra;
        int lost; // frames of the 80 no longer agreeing with the tolerances
    } cases[] = {
        {"lying while sitting down", event(4, "Lying", scene, 2.1, 2.5), 5},
        {"standing while seated", event(4, "Standing", scene, 3.5, 3.9), 5},
        // A posture of another identifier (the person went on under it, or
        // another person) is held only while none stands: from 5.6 s to
        // 6.4 s both are held, and two postures never agree.
        {"another identifier's posture, not held over a standing one", event(4, "Standing", scene, 3.0, 3.4, 2), 5},
        {"another identifier's posture held into a gap", event(4, "Standing", scene, 5.0, 5.4, 2), 5 + 9},
        {"a gap longer than the hold", nullptr, 3},
    };
    for (const auto& c : cases) {
        std::list<QSharedPointer<vyrDataEvent>> events = gaps;
        if (c.extra)
            events.push_back(c.extra);
        else
            events.back() = event(3, "Standing", scene, 6.5, 6.6); // lost at 6.6 s, held to 8.6 s
        const ActivityAgreement agreement(scene, events, zones, nullptr, 2.0);
        EXPECT_EQ(agreement.postureTolerated, 80 - c.lost) << c.what;
    }
}

// The body across a zone's border: the pelvis in one zone and a foot in
// another. An event of either zone agrees with the tolerances, one of a
// zone the body is not in never does.
TEST(ActivityAgreement, EitherZoneWithTheBodyAcrossTheBorder)
{
    const SceneDescription scene = sceneOf(kVisit);
    ASSERT_FALSE(scene.people.empty());
    const std::map<unsigned, std::string> zones = {{1, "door"}, {2, "centre"}, {3, "hall"}};
    const struct
    {
        const char* what;
        std::list<QSharedPointer<vyrDataEvent>> events;
        bool allTolerated;
    } cases[] = {
        // The measured position a tenth of a second behind or ahead.
        {"late", {event(1, "InZone", scene, 1.0, 2.1), event(2, "InZone", scene, 2.2, 5.9)}, true},
        {"early", {event(1, "InZone", scene, 1.0, 1.8), event(2, "InZone", scene, 1.9, 5.9)}, true},
        {"both at once on the border", {event(1, "InZone", scene, 1.0, 2.0), event(2, "InZone", scene, 2.0, 5.9)},
         true},
        {"a second late", {event(1, "InZone", scene, 1.0, 3.0), event(2, "InZone", scene, 3.1, 5.9)}, false},
        {"a zone the body is not in",
         {event(1, "InZone", scene, 1.0, 1.9), event(3, "InZone", scene, 2.0, 2.0), event(2, "InZone", scene, 2.1, 5.9)},
         false},
    };
    for (const auto& c : cases) {
        const ActivityAgreement agreement(scene, c.events, zones);
        EXPECT_GT(agreement.borderFrames, 0) << c.what;
        EXPECT_LE(agreement.zoneAgreed, agreement.zoneTolerated) << c.what;
        EXPECT_EQ(agreement.zoneTolerated == agreement.frames, c.allTolerated) << c.what;
        if (c.allTolerated) {
            EXPECT_LT(agreement.zoneAgreed, agreement.frames) << c.what;
        }
    }
}

} // namespace

// Two people in a run's tracked-people file and the scene's actors, the
// run's frames numbered from 1 and the scene's from 0 (as the programs and
// the generator write them): an actor follows the person it is nearest to,
// within the reach, in more than half of its frames, whatever its
// identifier; an actor near nobody, or near a person in too few frames,
// follows nobody.
TEST(ActorMatch, TheActorsPersonByPositionAtTheSameStamp)
{
    using MobileObjectXml::WrittenMobile;
    const auto mobile = [](unsigned id, float x, float z) {
        WrittenMobile m;
        m.id = id;
        m.type = "PERSON";
        m.px = m.x1 = x;
        m.pz = m.z1 = z;
        m.x2 = x + 400;
        m.y2 = 1700;
        m.z2 = z + 300;
        return m;
    };
    const auto file = [](const QTemporaryDir& dir, const char* name, unsigned firstFrame,
                         const std::vector<std::vector<WrittenMobile>>& frames) {
        std::string text = MobileObjectXml::RootStartLine;
        for (std::size_t n = 0; n < frames.size(); ++n) {
            MobileObjectXml::Stamp s;
            s.year = 2014;
            s.month = 3;
            s.day = 12;
            s.hour = 10;
            s.millisecond = unsigned(100 * n);
            s.frameNumber = firstFrame + unsigned(n);
            text += MobileObjectXml::frameText(frames[n], s);
        }
        text += MobileObjectXml::RootEndLine;
        return writeTable(dir, name, QByteArray::fromStdString(text));
    };
    QTemporaryDir dir;
    // Person 1 walks along x, person 2 stands at x = 3000.
    const QString truth = file(dir, "mobiles.xml", 0,
                               {{mobile(1, 0, 3000), mobile(2, 3000, 3000)},
                                {mobile(1, 500, 3000), mobile(2, 3000, 3000)},
                                {mobile(1, 1000, 3000), mobile(2, 3000, 3000)},
                                {mobile(1, 1500, 3000), mobile(2, 3000, 3000)}});
    const QString tracked = file(dir, "xml1.xml", 1,
                                 {{mobile(4, 100, 3100)},
                                  {mobile(4, 600, 2900), mobile(5, 2900, 3100), mobile(6, 6000, 3000)},
                                  {mobile(4, 1100, 3000), mobile(5, 3000, 3000), mobile(6, 6000, 3000)},
                                  {mobile(7, 1500, 3000), mobile(5, 2200, 3000), mobile(6, 3000, 3000)}});
    EXPECT_EQ(ActorMatch::match(tracked, truth), (std::map<int, int>{{4, 1}, {5, 2}, {7, 1}}));
    // Within 50 mm only the actor exactly on a person follows one.
    EXPECT_EQ(ActorMatch::match(tracked, truth, 50), (std::map<int, int>{{7, 1}}));
    EXPECT_TRUE(ActorMatch::match(dir.filePath("missing.xml"), truth).empty());
}

// A person sits (1 to 3 s, seated from 2.3 s), stands up (5 to 7 s: up
// from 6.0 s), sits again and stands up (up from 12.0 s), then lies on the
// floor (from about 13.5 s). Each urgent event is judged against that:
// one "SitsThenStands" per stand-up, paired with the sitting it ends;
// "Lying" only while the person lies; nothing real from an actor that
// follows nobody; events below "URGENT" are not judged.
TEST(UrgentEventCheck, RealAndFalseUrgentEvents)
{
    const QByteArray json = R"({"name": "sit-lie", "start": "2014-03-12T10:00:00.000", "fps": 10, "duration": 18,
        "furniture": [{"name": "chair", "type": "chair", "centre": [2.0, 2.0], "size": [0.45, 0.45, 0.9]}],
        "cameras": [{"name": "cam0", "position": [0.3, 0.3, 2.3], "lookAt": [2.0, 2.0, 0.5]}],
        "people": [{"id": 1, "height": 1.7, "enter": 1.0, "start": [2.5, 2.0], "heading": 180, "actions": [
            {"do": "sit", "chair": "chair", "duration": 2.0}, {"do": "wait", "duration": 2.0},
            {"do": "standup", "duration": 2.0}, {"do": "sit", "chair": "chair", "duration": 2.0},
            {"do": "wait", "duration": 2.0}, {"do": "standup", "duration": 2.0},
            {"do": "lie", "at": [3.0, 2.0], "heading": 0, "duration": 2.0}, {"do": "wait", "duration": 5}]}]})";
    const SceneDescription scene = sceneOf(json);
    ASSERT_FALSE(scene.people.empty());
    const auto urgent = [&scene](unsigned id, const char* name, const char* level, double begin, double end,
                                 int actor = 1) {
        QSharedPointer<vyrDataEvent> e = event(id, name, scene, begin, end, actor);
        e->setKIVAlarmLevel(level);
        return e;
    };
    const struct
    {
        const char* what;
        std::list<QSharedPointer<vyrDataEvent>> events;
        int urgent, falseUrgent, veryUrgent, falseVeryUrgent, unjudged;
    } cases[] = {
        {"one per stand-up, each with its own sitting",
         {urgent(1, "SitsThenStands", "URGENT", 2.3, 8.0), urgent(2, "SitsThenStands", "URGENT", 8.4, 13.0)},
         2, 0, 0, 0, 0},
        {"a second event for the same stand-up",
         {urgent(1, "SitsThenStands", "URGENT", 2.3, 8.0), urgent(2, "SitsThenStands", "URGENT", 2.5, 7.0)},
         2, 1, 0, 0, 0},
        {"the second stand-up also paired with the first sitting",
         {urgent(1, "SitsThenStands", "URGENT", 2.3, 13.0), urgent(2, "SitsThenStands", "URGENT", 2.3, 8.0),
          urgent(3, "SitsThenStands", "URGENT", 8.4, 13.0)},
         3, 1, 0, 0, 0},
        {"a stand-up where the person sits on", {urgent(1, "SitsThenStands", "URGENT", 2.3, 4.5)}, 1, 1, 0, 0, 0},
        {"lying on the floor", {urgent(1, "Lying", "VERYURGENT", 14.0, 17.9)}, 0, 0, 1, 0, 0},
        {"lying while seated, and a ghost's lying",
         {urgent(1, "Lying", "VERYURGENT", 3.0, 4.5), urgent(2, "Lying", "SUPERURGENT", 14.0, 17.9, 9)},
         0, 0, 2, 2, 0},
        {"levels below urgent, and other names",
         {urgent(1, "Lying", "NOTURGENT", 3.0, 4.5), urgent(2, "Sitting", "URGENT", 3.0, 4.5)}, 0, 0, 0, 0, 1},
    };
    const std::map<int, int> follows = {{1, 1}};
    for (const auto& c : cases) {
        const UrgentEventCheck check(scene, c.events, &follows);
        EXPECT_EQ(check.urgent, c.urgent) << c.what;
        EXPECT_EQ(check.falseUrgent, c.falseUrgent) << c.what;
        EXPECT_EQ(check.veryUrgent, c.veryUrgent) << c.what;
        EXPECT_EQ(check.falseVeryUrgent, c.falseVeryUrgent) << c.what;
        EXPECT_EQ(check.unjudged, c.unjudged) << c.what;
    }
    // Without actors' people every actor is the scene's first person, and
    // the false ones are named.
    const UrgentEventCheck unmatched(scene, {urgent(1, "Lying", "VERYURGENT", 3.0, 4.5, 9)});
    EXPECT_EQ(unmatched.falseVeryUrgent, 1);
    EXPECT_EQ(unmatched.describeFalse(), "Lying (VERYURGENT) actor 9 3.00 to 4.50 s\n");
}
