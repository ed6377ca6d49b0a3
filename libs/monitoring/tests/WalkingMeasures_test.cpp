#include "WalkingTestSupport.h"

#include <ConsoleOutput.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using vyrTest::ConsoleOutput;

namespace
{

std::vector<std::string> lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> cells(const std::string& row)
{
    std::vector<std::string> out;
    std::stringstream in(row);
    for (std::string cell; std::getline(in, cell, ',');)
        out.push_back(cell);
    if (!row.empty() && row.back() == ',')
        out.push_back("");
    return out;
}

TEST(WalkingSteps, StepsAreTheMaximaOfPersistenceAtLeast100)
{
    struct Case
    {
        std::vector<float> series;
        std::vector<float> steps;
    };
    const Case cases[] = {
        {{}, {}},
        {{0.f}, {}},
        {{0.f, 99.9f, 0.f}, {}},
        {{0.f, 100.f, 0.f}, {100.f}}, // exactly 100 counts
        {{0.f, 600.f, 150.f, 650.f, 200.f, 120.f, 700.f, 180.f}, {600.f, 650.f, 700.f}},
        {{0.f, 600.f, 550.f, 640.f, 0.f}, {640.f}}, // a dip of 90 is no step
    };
    for (const Case& c : cases)
        EXPECT_EQ(vectorOfSteps(c.series), c.steps);
}

TEST(WalkingSteps, StridesAndStatistics)
{
    EXPECT_TRUE(vectorOfStrides({}).empty());
    EXPECT_TRUE(vectorOfStrides({500.f}).empty());
    EXPECT_EQ(vectorOfStrides({1.f, 2.f, 3.f, 4.f, 5.f}), (std::vector<float>{3.f, 7.f}));

    EXPECT_TRUE(std::isnan(averageVector({})));
    EXPECT_EQ(varianceVector({}, averageVector({})), 0.0f);
    EXPECT_TRUE(std::isnan(varianceVector({600.f}, 600.f)));
    EXPECT_FLOAT_EQ(averageVector({600.f, 700.f}), 650.f);
    EXPECT_FLOAT_EQ(varianceVector({600.f, 700.f}, 650.f), 5000.f);
    EXPECT_FLOAT_EQ(stDevVector(5000.f), 70.710678f);

    EXPECT_FLOAT_EQ(distanceBetweenFeet(0, 0, 0, 3, 4, 12), 13.f);
    FeetElement p, q;
    q.second.second.x1 = 300;           // first foot moved 300
    q.second.second.x2 = 300;           // second foot moved 300: a tie takes the first
    EXPECT_EQ(distanceMaxPerFeet(p, q), 300.0);
    q.second.second.x2 = 500;
    EXPECT_EQ(distanceMaxPerFeet(p, q), 500.0);
    q.second.second.x1 = std::nan("");
    EXPECT_TRUE(std::isnan(distanceMaxPerFeet(p, q)));
    q.second.second.x1 = 0;
    q.second.second.x2 = std::nan("");
    EXPECT_EQ(distanceMaxPerFeet(p, q), 0.0);
}

class WalkingMeasures : public testing::Test
{
protected:
    void SetUp() override
    {
        resetWalkingTest();
        ASSERT_TRUE(dir.isValid());
        config = dir.path().toStdString() + "/";
        QDir(dir.path()).mkdir("DescriptionBasedEventRecognition");
        runTable = config + "DescriptionBasedEventRecognition/walkingInfo_2014-3-12_10-0-0.csv";
        total = config + "TotalWalkingInfo.csv";
    }
    void TearDown() override
    {
        walkinfo.close();
        walkinfoTotal.close();
        resetWalkingTest();
    }

    // One run: the tables opened, the attempts filed, the analysis made.
    std::string run(const std::vector<std::pair<TestWalk, const char*>>& attempts)
    {
        return ConsoleOutput::of([&] {
                   openWalkingTables(config + "DescriptionBasedEventRecognition/", "2014-3-12_10-0-0", total);
                   for (const auto& a : attempts)
                   {
                       a.first.record();
                       mapWalkInfoE[a.first.actor][a.first.beginMs] = a.first.event(a.second);
                   }
                   walkAnalysis(MonitoringSettings()); // streaming off
                   walkinfo.flush();
               })
            .out;
    }

    QTemporaryDir dir;
    std::string config, runTable, total;
};

TEST_F(WalkingMeasures, TwoTasksAreMeasuredAndWrittenInTheirColumns)
{
    TestWalk st1; // single task: 4 steps of 600 mm at 1 m/s, then 4 more
    st1.beginMs = walkingMs(10, 0, 0);
    TestWalk st2 = st1;
    st2.beginMs = walkingMs(10, 0, 5);
    st2.stepMm = 700;
    TestWalk dt1 = st1; // dual task: 6 steps of 500 mm at 0.5 m/s each way
    dt1.steps = 6;
    dt1.stepMm = 500;
    dt1.stepMs = 1000;
    dt1.speed = 500;
    dt1.beginMs = walkingMs(10, 0, 10);
    TestWalk dt2 = dt1;
    dt2.beginMs = walkingMs(10, 0, 20);
    const std::string out = run({{st1, kFirstAttemptEvent}, {st2, kSecondAttemptEvent},
                                 {dt1, kFirstAttemptEvent}, {dt2, kSecondAttemptEvent}});

    EXPECT_NEAR(globalDistanceST, 4.8, 1e-9);
    EXPECT_NEAR(globalSpeedST, 1.0, 1e-9);
    EXPECT_EQ(globalNumberOfStepsST, 8);
    EXPECT_NEAR(globalAvgStrideST, 1.3, 0.01);
    EXPECT_NEAR(globalDistanceDT, 6.0, 1e-9);
    EXPECT_NEAR(globalSpeedDT, 0.5, 1e-9);
    EXPECT_EQ(globalNumberOfStepsDT, 12);
    EXPECT_NEAR(globalAvgStrideDT, 1.0, 0.01);
    // 8 steps over 4.8 s while detected.
    EXPECT_NE(out.find("\nSingle_Task Cadence: 100 steps per minute\n"), std::string::npos) << out;

    const std::vector<std::string> table = lines(runTable);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(cells(table[0]).size(), 48u);
    EXPECT_EQ(table[0].substr(0, 32), "ID VIDEO, Single_Task Distance, ");
    const std::vector<std::string> row = cells(table[1]);
    ASSERT_EQ(row.size(), 48u);
    EXPECT_EQ(row[47], ""); // nothing left unmeasured
    EXPECT_EQ(out.find("Walking test: "), std::string::npos);
    EXPECT_EQ(row[0], "2014-3-12_10-0-0");
    EXPECT_EQ(row[1], "4.8");   // distance, m
    EXPECT_EQ(row[2], "7.4");   // total, s
    EXPECT_EQ(row[3], "4.8");   // detected, s
    EXPECT_EQ(row[6], "8");     // steps
    EXPECT_EQ(row[7], "100");   // cadence
    EXPECT_EQ(row[8], "4");     // strides
    EXPECT_EQ(row[19], "6");    // dual-task distance
    EXPECT_EQ(row[24], "12");   // dual-task steps
    EXPECT_EQ(row[37], "4.8");  // centroid distance
    EXPECT_EQ(row[40], "1");    // mean tracker speed, 1000 mm/s in m/s
    EXPECT_EQ(row[41], "1");    // centroid speed
    EXPECT_EQ(row[45], "0.5");
    EXPECT_EQ(row[46], "0.5");
    // Steps of 0.6 and 0.7 m: the variance in square metres, the deviation in metres.
    EXPECT_EQ(row[9], "0.65");
    EXPECT_NEAR(std::stod(row[12]), 0.002857, 1e-6);
    EXPECT_NEAR(std::stod(row[13]), 0.053452, 1e-6);

    const std::vector<std::string> cumulative = lines(total);
    ASSERT_EQ(cumulative.size(), 1u);
    EXPECT_EQ(cumulative[0], table[1]);
}

// Attempts cut mid-stride, 0.7 of a step after the feet were widest apart:
// one foot is ahead of the body at the begin and the other at the end, so
// the feet moved more than the person walked, and the first record is the
// widest of a step that began before the attempt. The distance and speed are
// the person's walk; the steps are the five whose widest lies within each
// attempt, all of 600 mm, so the strides are 1.2 m.
TEST_F(WalkingMeasures, AttemptsCutMidStrideMeasureThePersonsWalkAndWholeSteps)
{
    TestWalk first;
    first.steps = 5;
    first.phaseMs = 0.7 * first.stepMs;
    first.beginMs = walkingMs(10, 0, 0);
    TestWalk second = first;
    second.beginMs = walkingMs(10, 0, 5);
    run({{first, kFirstAttemptEvent}, {second, kSecondAttemptEvent}});

    // 2 x 5 steps of 0.6 s at 1 m/s.
    EXPECT_NEAR(globalDistanceST, 6.0, 1e-6);
    EXPECT_NEAR(globalSpeedST, 1.0, 1e-6);
    EXPECT_EQ(globalNumberOfStepsST, 10);
    EXPECT_NEAR(globalAvgStrideST, 1.2, 0.005); // peaks sampled at the frames
}

// Attempts cut at every phase of the gait, for a slow and a brisk walk: the
// steps are those whose heel strikes (the feet at their widest) fall after
// the attempt's begin, up to its end, and each attempt's count is right to
// one step, so a task's to two.
TEST_F(WalkingMeasures, StepsAreRightToOneAWhateverThePhaseAtTheBorders)
{
    struct Gait
    {
        double speed, stepMm; // mm/s, mm
    };
    for (const Gait gait : {Gait{450, 500}, Gait{1400, 750}})
        for (const double steps : {9.0, 9.02, 8.98})
        for (const double phase : {0.0, 0.1, 0.3, 0.45, 0.49, 0.5, 0.55, 0.7, 0.9, 0.97})
        {
            resetWalkingTest();
            TestWalk first;
            first.steps = steps;
            first.speed = gait.speed;
            first.stepMm = gait.stepMm;
            first.stepMs = 1000.0 * gait.stepMm / gait.speed;
            first.phaseMs = phase * first.stepMs;
            first.beginMs = walkingMs(10, 0, 0);
            TestWalk second = first;
            second.beginMs = walkingMs(10, 0, 30);
            second.startX = 5000;
            run({{first, kFirstAttemptEvent}, {second, kSecondAttemptEvent}});

            // The strikes at (k + 0.5) steps into the gait.
            int strikes = 0;
            for (int k = 0; k < 12; ++k)
            {
                const double t = (k + 0.5) * first.stepMs - first.phaseMs;
                strikes += t > 0 && t <= static_cast<double>(first.endMs() - first.beginMs);
            }
            EXPECT_LE(std::abs(globalNumberOfStepsST - 2 * strikes), 2)
                << gait.speed << " mm/s, " << steps << " steps from phase " << phase << ": "
                << globalNumberOfStepsST << " for " << 2 * strikes;
            EXPECT_NEAR(globalAvgStrideST, 2 * gait.stepMm * 0.001, 0.05 * 2 * gait.stepMm * 0.001)
                << gait.speed << " mm/s, " << steps << " steps from phase " << phase;
        }
}

// Another person in view makes the feet detection take a wrong foot for a
// frame or two: the feet distance jumps while the feet pass each other or
// just after a step, a maximum that lies well inside a step of the walk.
// Only maxima as far apart as the walk's own steps are steps, the one most
// like the walk's steps where two compete, so the count and the strides
// stay those of the walk, wherever the false maxima fall and whatever their
// height, narrower or wider than a step.
TEST_F(WalkingMeasures, ShortFalseMaximaBetweenStepsAreNoSteps)
{
    struct Case
    {
        double at;     // where the false maximum lies, in steps from the attempt's begin
        int frames;    // how long it lasts
        float distance; // mm
    };
    const Case cases[] = {
        {1.0, 1, 312.f}, {1.0, 2, 516.f}, {2.05, 1, 450.f}, {2.9, 2, 400.f}, {1.2, 1, 580.f}, {0.75, 1, 950.f},
    };
    for (const Case& c : cases)
    {
        resetWalkingTest();
        TestWalk first;
        first.beginMs = walkingMs(10, 0, 0);
        TestWalk second = first;
        second.beginMs = walkingMs(10, 0, 5);
        for (const TestWalk* walk : {&first, &second})
        {
            walk->record();
            auto& feet = mapWalkInfoFD[walk->actor];
            auto at = feet.lower_bound(walk->beginMs + static_cast<long long>(c.at * walk->stepMs));
            for (int k = 0; k < c.frames && at != feet.end(); ++k, ++at)
            {
                at->second.x2 = at->second.x1 + c.distance;
                at->second.y2 = at->second.y1;
                at->second.z2 = at->second.z1;
            }
        }
        const std::string out = ConsoleOutput::of([&] {
            openWalkingTables(config + "DescriptionBasedEventRecognition/", "2014-3-12_10-0-0", total);
            mapWalkInfoE[first.actor][first.beginMs] = first.event(kFirstAttemptEvent);
            mapWalkInfoE[second.actor][second.beginMs] = second.event(kSecondAttemptEvent);
            walkAnalysis(MonitoringSettings());
        }).out;
        EXPECT_EQ(globalNumberOfStepsST, 8) << c.at << " steps in, " << c.distance << " mm";
        EXPECT_NEAR(globalAvgStrideST, 1.2, 0.01) << c.at << " steps in, " << c.distance << " mm";
    }
}

// A step whose feet the detection did not see apart at its widest (the legs
// merged for those frames) is counted, but its length is not the walk's:
// the step and stride lengths leave it out.
TEST_F(WalkingMeasures, AStepNotSeenApartCountsWithoutItsLength)
{
    TestWalk first;
    first.beginMs = walkingMs(10, 0, 0);
    TestWalk second = first;
    second.beginMs = walkingMs(10, 0, 5);
    ConsoleOutput::of([&] {
        openWalkingTables(config + "DescriptionBasedEventRecognition/", "2014-3-12_10-0-0", total);
        first.record();
        second.record();
        // The second step of the first attempt seen at half its width.
        auto& feet = mapWalkInfoFD[first.actor];
        for (auto it = feet.lower_bound(first.beginMs + 600); it != feet.upper_bound(first.beginMs + 1200); ++it)
            it->second.x2 = it->second.x1 + 0.5 * (it->second.x2 - it->second.x1);
        mapWalkInfoE[first.actor][first.beginMs] = first.event(kFirstAttemptEvent);
        mapWalkInfoE[second.actor][second.beginMs] = second.event(kSecondAttemptEvent);
        walkAnalysis(MonitoringSettings());
    });
    EXPECT_EQ(globalNumberOfStepsST, 8);
    EXPECT_NEAR(globalAvgStrideST, 1.2, 0.01);
}

// A detection split at the walkway's end: the patient turns there under
// identifier 1 and walks back under identifier 2, which the walk-end zone
// never saw, so the way back is filed without a length. It is the patient
// of the first attempt: the way back begins where the patient last stood as
// far along the walk as the first attempt ended, whichever identifier they
// had there, and the task is measured from both identifiers' records.
TEST_F(WalkingMeasures, AWayBackLostUnderANewIdentifierBeginsWithThePatientsTrack)
{
    TestWalk there; // 0 to 3 m in 3 s; the first attempt ends at 2.4 m
    there.steps = 5;
    there.beginMs = walkingMs(10, 0, 0);
    WalkingInfoEvent first = there.event(kFirstAttemptEvent);
    first.end = walkingMs(10, 0, 2, 400);
    TestWalk back; // from 3 m back to 0 in 3 s, at 2.4 m 0.6 s after its start
    back.steps = 5;
    back.speed = -1000;
    back.startX = 3000;
    back.beginMs = walkingMs(10, 0, 3, 33);
    const long long crossing = walkingMs(10, 0, 3, 633);

    for (const long long split : {walkingMs(10, 0, 3, 300), walkingMs(10, 0, 4, 0)})
    {
        resetWalkingTest();
        there.record();
        back.record();
        // From the split on, identifier 2.
        const auto renumber = [split](auto& records) {
            for (auto it = records[1].lower_bound(split); it != records[1].end(); it = records[1].erase(it))
            {
                it->second.identifier = 2;
                records[2][it->first] = it->second;
            }
        };
        renumber(mapWalkInfoFD);
        renumber(mapWalkInfoC);
        WalkingInfoEvent lost = back.event(kSecondAttemptEvent);
        lost.begin = lost.end;
        std::string out = ConsoleOutput::of([&] {
            openWalkingTables(config + "DescriptionBasedEventRecognition/", "2014-3-12_10-0-0", total);
            mapWalkInfoE[1][first.begin] = first;
            mapWalkInfoE[2][lost.begin] = lost;
            walkAnalysis(MonitoringSettings());
            walkinfo.flush();
        }).out;
        const std::vector<std::string> row = cells(lines(runTable)[1]);
        ASSERT_EQ(row.size(), 48u);
        EXPECT_NEAR(globalDistanceST, 4.8, 0.001) << split;
        EXPECT_EQ(row[3], "4.8") << split; // 2.4 s each way
        EXPECT_EQ(globalNumberOfStepsST, 8) << split;
        EXPECT_EQ(row[37], "4.8") << split; // from the positions too
        EXPECT_EQ(row[47], "Double_Task not measured: no second walk there and back was recognised");
        const std::string begins = "begins at " + QDateTime::fromMSecsSinceEpoch(crossing)
                                                      .toString(QStringLiteral("hh:mm:ss.zzz"))
                                                      .toStdString() +
                                   " under person " + (split < crossing ? "2" : "1");
        EXPECT_NE(out.find(begins), std::string::npos) << out;
    }
}

TEST_F(WalkingMeasures, MissingTasksLeaveEmptyCellsAndSayWhy)
{
    TestWalk first;
    first.beginMs = walkingMs(10, 0, 0);
    TestWalk second = first;
    second.beginMs = walkingMs(10, 0, 5);
    TestWalk lone = first; // a first attempt followed by another first attempt is never paired
    lone.beginMs = walkingMs(9, 59, 50);
    TestWalk still = first; // an attempt that begins where it ends
    still.steps = 0;
    still.beginMs = walkingMs(10, 0, 8);

    struct Case
    {
        std::vector<std::pair<TestWalk, const char*>> attempts;
        bool singleTask;
        std::vector<std::string> why; // in the last cell and on the console
    };
    const Case cases[] = {
        {{}, false, {"Single_Task not measured: no walk there and back was recognised",
                     "Double_Task not measured: no second walk there and back was recognised"}},
        {{{lone, kFirstAttemptEvent}, {first, kFirstAttemptEvent}, {second, kSecondAttemptEvent},
          {still, kFirstAttemptEvent}},
         true,
         {"Double_Task not measured: no second walk there and back was recognised",
          "the first attempt of 10:00:08.000 (person 1) has no length: its person was not seen in the zone it leaves",
          "the first attempt of 09:59:50.000 (person 1) has no way back before the next attempt"}},
        {{{first, kSecondAttemptEvent}}, false, {"the way back of 10:00:00.000 (person 1) follows no first attempt"}},
    };
    int runs = 0;
    for (const Case& c : cases)
    {
        resetWalkingTest();
        const std::string out = run(c.attempts);
        ++runs;
        const std::vector<std::string> table = lines(runTable);
        ASSERT_EQ(table.size(), 2u);
        const std::vector<std::string> row = cells(table[1]);
        ASSERT_EQ(row.size(), 48u) << table[1];
        EXPECT_EQ(row[1].empty(), !c.singleTask);
        EXPECT_EQ(row[37].empty(), !c.singleTask); // centroid values stay in their columns
        for (int i : {19, 24, 33, 42, 46})
            EXPECT_EQ(row[i], "") << i;
        for (const std::string& why : c.why)
        {
            EXPECT_NE(row[47].find(why), std::string::npos) << row[47];
            EXPECT_NE(out.find("Walking test: "), std::string::npos);
            EXPECT_NE(out.find(why), std::string::npos) << out;
        }
        EXPECT_EQ(globalNumberOfStepsDT, 0);
        const std::vector<std::string> cumulative = lines(total);
        ASSERT_EQ(static_cast<int>(cumulative.size()), runs); // every run ends its row
        EXPECT_EQ(cells(cumulative.back()).size(), 48u);
    }
}

// The tracker may give the patient a new identifier in the middle of the
// test (a detection split at the walkway's end): each walk's attempts are
// paired in time order whatever their identifiers, the single task stays in
// its columns, and a task whose attempt has no records of its person at a
// border is named with the attempt.
TEST_F(WalkingMeasures, TasksFollowTimeAcrossIdentifiersAndNameWhatIsNotMeasured)
{
    TestWalk st1;
    st1.beginMs = walkingMs(10, 0, 0);
    TestWalk st2 = st1;
    st2.beginMs = walkingMs(10, 0, 5);
    st2.actor = 2;
    TestWalk dt1 = st2;
    dt1.beginMs = walkingMs(10, 0, 10);
    TestWalk dt2 = dt1;
    dt2.beginMs = walkingMs(10, 0, 20);
    const std::string out = run({{st1, kFirstAttemptEvent}, {st2, kSecondAttemptEvent},
                                 {dt1, kFirstAttemptEvent}, {dt2, kSecondAttemptEvent}});
    EXPECT_EQ(globalNumberOfStepsST, 8);
    EXPECT_EQ(globalNumberOfStepsDT, 8);
    EXPECT_NEAR(globalDistanceST, 4.8, 1e-9);
    EXPECT_NEAR(globalDistanceDT, 4.8, 1e-9);
    EXPECT_EQ(cells(lines(runTable)[1])[47], "");
    // No complete walk was recognised across the identifiers: the result
    // message still gives both tasks measured.
    EXPECT_NE(out.find(",SINGLE_TASK,"), std::string::npos) << out;
    EXPECT_NE(out.find(",DUAL_TASK,"), std::string::npos) << out;

    // The dual task's way back filed under an actor without records.
    resetWalkingTest();
    TestWalk lost = dt2;
    lost.actor = 3;
    const std::string partial =
        ConsoleOutput::of([&] {
            openWalkingTables(config + "DescriptionBasedEventRecognition/", "2014-3-12_10-0-0", total);
            for (const TestWalk* w : {&st1, &st2, &dt1})
            {
                w->record();
                mapWalkInfoE[w->actor][w->beginMs] =
                    w->event(w == &dt1 || w == &st1 ? kFirstAttemptEvent : kSecondAttemptEvent);
            }
            mapWalkInfoE[lost.actor][lost.beginMs] = lost.event(kSecondAttemptEvent);
            walkAnalysis(MonitoringSettings());
            walkinfo.flush();
        }).out;
    const std::vector<std::string> row = cells(lines(runTable)[1]);
    EXPECT_EQ(row[1], "4.8");
    EXPECT_EQ(row[19], "");
    EXPECT_NE(row[47].find("Double_Task not measured from the feet: no feet record of the person at the begin or "
                           "end of the way back of 10:00:20.000 to 10:00:22.400 (person 3)"),
              std::string::npos)
        << row[47];
    EXPECT_NE(row[47].find("Double_Task not measured from the position"), std::string::npos) << row[47];
}

TEST_F(WalkingMeasures, AttemptsOfTwoRecordsMeasureWithoutFault)
{
    TestWalk one;
    one.steps = 1; // begin and end one frame apart
    one.stepMs = 1000.0 / 30.0;
    one.stepMm = 0;
    one.speed = 0;
    one.beginMs = walkingMs(10, 0, 0);
    TestWalk two = one;
    two.beginMs = walkingMs(10, 0, 5);
    const std::string out = run({{one, kFirstAttemptEvent}, {two, kSecondAttemptEvent}});

    const std::vector<std::string> row = cells(lines(runTable)[1]);
    ASSERT_EQ(row.size(), 48u);
    EXPECT_EQ(row[1], "0"); // nothing moved
    EXPECT_EQ(row[6], "0");
    EXPECT_EQ(row[9], "");  // no mean step
    EXPECT_EQ(globalNumberOfStepsST, 0);
    EXPECT_NE(out.find("Single_Task Distance: 0 meters"), std::string::npos);
}

TEST(WalkingResultMessage, LinesFollowTheNumberOfWalks)
{
    resetWalkingTest();
    MonitoringSettings appSettings;
    appSettings.patientIdentification = "P7";
    globalSpeedST = 1.2;
    globalDistanceST = 6.5;
    globalNumberOfStepsST = 11;
    globalAvgStrideST = 1.25;
    const std::string a = "25,1,FULL_Walking,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264";
    const std::string b = "52,1,FULL_Walking,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363";

    std::vector<std::string> result;
    std::string out = ConsoleOutput::of([&] { result = eventsToBeSent(appSettings, {a}); }).out;
    EXPECT_EQ(result, (std::vector<std::string>{
                          "P7,25,1,SINGLE_TASK,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264",
                          "P7,25,1,WALKING_SPEED,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,1.200000",
                          "P7,25,1,TOTAL_DISTANCE_WALKED,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,6.500000",
                          "P7,25,1,NUMBER_OF_STEPS,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,11",
                          "P7,25,1,STRIDE_LENGTH,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264,1.250000"}));
    EXPECT_NE(out.find("\nDUAL_TASK can not be detected.\n"), std::string::npos);

    appSettings.profile.walkingResult = WalkingResultForm::Joined;
    ConsoleOutput::of([&] { result = eventsToBeSent(appSettings, {a, b}); });
    ASSERT_EQ(result.size(), 10u);
    EXPECT_EQ(result[5], "P7,52,1,DUAL_TASK,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363");
    EXPECT_EQ(result[6], "P7,52,1,WALKINGSPEED,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363,0.000000");

    for (const std::vector<std::string>& walks : {std::vector<std::string>{}, std::vector<std::string>{a, b, a}})
    {
        out = ConsoleOutput::of([&] {
                  result = eventsToBeSent(appSettings, walks);
                  sendWalkAnalysis(appSettings, result);
              }).out;
        EXPECT_TRUE(result.empty());
        EXPECT_NE(out.find("\nSINGLE_TASK can not be detected.\n\nDUAL_TASK can not be detected.\n"),
                  std::string::npos);
        EXPECT_EQ(out.find("Events being sent"), std::string::npos);
    }
    resetWalkingTest();
}

// The result message carries the tasks the run table measured: a task is
// sent with the complete walk recognised with its way back, or, where the
// tracker's identifier changed during the walk and no complete walk was
// recognised, with one made of its attempts; a task found but not measured
// is said not detected.
TEST(WalkingResultMessage, CarriesTheTasksMeasured)
{
    const auto walk = [](bool measured, long long begin, long long end, int actor, int identifier) {
        MeasuredWalk w;
        w.measured = measured;
        w.first.begin = begin;
        w.wayBack.end = end;
        w.wayBack.identifier = identifier;
        w.actor = actor;
        return w;
    };
    const long long b1 = walkingMs(15, 44, 5, 75), e1 = walkingMs(15, 44, 15, 264);
    const long long b2 = walkingMs(15, 44, 23, 107), e2 = walkingMs(15, 44, 33, 363);
    const std::string single = "25,1,FULL_Walking,2014-3-12T15:44:5.75,2014-3-12T15:44:15.264";
    const std::string dual = "52,1,FULL_Walking,2014-3-12T15:44:23.107,2014-3-12T15:44:33.363";
    const std::string made = "48,2,FULL_Walking,2014-3-12T15:44:23.107,2014-3-12T15:44:33.363";
    struct Case
    {
        std::vector<MeasuredWalk> walks;
        std::vector<std::string> complete;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{walk(true, b1, e1, 1, 20), walk(true, b2, e2, 1, 50)}, {single, dual}, {single, dual}},
        // The dual task's way back under a new identifier: no complete walk.
        {{walk(true, b1, e1, 1, 20), walk(true, b2, e2, 2, 48)}, {single}, {single, made}},
        {{walk(false, b1, e1, 1, 20), walk(true, b2, e2, 2, 48)}, {single}, {"", made}},
        {{walk(true, b1, e1, 1, 20), walk(false, b2, e2, 1, 50)}, {single, dual}, {single}},
        {{}, {single}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resultWalkTexts(c.walks, c.complete), c.texts);

    MonitoringSettings appSettings;
    appSettings.patientIdentification = "P7";
    std::vector<std::string> result;
    const std::string out = ConsoleOutput::of([&] { result = eventsToBeSent(appSettings, {"", made}); }).out;
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[0], "P7,48,2,DUAL_TASK,2014-3-12T15:44:23.107,2014-3-12T15:44:33.363");
    EXPECT_NE(out.find("\nSINGLE_TASK can not be detected.\n"), std::string::npos);
    EXPECT_EQ(out.find("DUAL_TASK can not be detected"), std::string::npos);
}

} // namespace
