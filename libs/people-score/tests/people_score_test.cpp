#include "people-score/PeopleScore.h"

#include <gtest/gtest.h>

namespace {

PersonTruth person(int id, const char* action, int x = 100)
{
    PersonTruth p;
    p.id = id;
    p.posture = "standing";
    p.action = action;
    p.boxX = x;
    p.boxY = 100;
    p.boxW = 40;
    p.boxH = 160;
    p.visibleFraction = 1;
    p.skeleton[PersonTruth::Head].inImage = p.skeleton[PersonTruth::Head].visible = true;
    return p;
}

PeopleScore::Report at(int x)
{
    PeopleScore::Report r;
    r.box = cv::Rect(x, 100, 40, 160);
    return r;
}

} // namespace

// A person in view from the first frame waits, then walks and leaves: the
// frames from their first move on are scored apart, the whole run as before.
TEST(PeopleScore, FiguresAfterThePeopleFirstMove)
{
    PeopleScore score;
    score.beginScene();
    score.addDetections({person(1, "wait")}, {});                  // learnt with the room: missed
    score.addDetections({person(1, "wait")}, {at(300)});           // a false alarm while waiting
    score.addDetections({person(1, "walk")}, {});                  // moves: missed
    score.addDetections({person(1, "walk")}, {at(100), at(300)});  // found, beside a false alarm
    score.addDetections({person(1, "wait")}, {at(100)});           // waits again: still after the move
    score.addDetections({}, {at(300)});                            // gone; the ghost stays
    PeopleScore::Figures f = score.figures();
    EXPECT_EQ(f.people, 5);
    EXPECT_EQ(f.hits, 2);
    EXPECT_EQ(f.reports, 5);
    EXPECT_EQ(f.movedPeople, 3);
    EXPECT_EQ(f.movedHits, 2);
    EXPECT_EQ(f.movedReports, 4);
    EXPECT_DOUBLE_EQ(f.movedRecall, 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(f.movedPrecision, 0.5);

    // A second scene: a walker comes in while a new person still waits, so
    // those frames wait for the second person's move; who was seen in the
    // scene before does not carry over.
    score.beginScene();
    score.addDetections({person(1, "wait")}, {});
    score.addDetections({person(1, "wait"), person(2, "walk", 300)}, {at(300)});
    score.addDetections({person(1, "turn"), person(2, "walk", 300)}, {at(100), at(300)});
    f = score.figures();
    EXPECT_EQ(f.movedPeople, 3 + 2);
    EXPECT_EQ(f.movedHits, 2 + 2);
    EXPECT_EQ(f.movedReports, 4 + 2);

    // The tracker's people of the first scene, scored without the detections:
    // MOTA after the move counts the miss of frame 3, the false alarms of
    // frames 4 and 6 and the switch of frame 5 over 3 people.
    PeopleScore tracks;
    tracks.beginScene();
    auto tracked = [](int x, unsigned id) {
        PeopleScore::Report r = at(x);
        r.id = id;
        return r;
    };
    tracks.addTracks({person(1, "wait")}, {});
    tracks.addTracks({person(1, "wait")}, {tracked(300, 9)});
    tracks.addTracks({person(1, "walk")}, {});
    tracks.addTracks({person(1, "walk")}, {tracked(100, 1), tracked(300, 9)});
    tracks.addTracks({person(1, "wait")}, {tracked(100, 2)});
    tracks.addTracks({}, {tracked(300, 9)});
    f = tracks.figures();
    EXPECT_DOUBLE_EQ(f.movedMota, 1.0 - 4.0 / 3.0);
    EXPECT_DOUBLE_EQ(f.mota, 1.0 - 7.0 / 5.0);
}

TEST(PeopleScore, NoFiguresAfterAMoveThatNeverCame)
{
    PeopleScore score;
    score.beginScene();
    score.addDetections({}, {at(300)});                 // empty room
    score.addDetections({person(1, "wait")}, {at(100)});
    const PeopleScore::Figures f = score.figures();
    EXPECT_EQ(f.movedPeople, 0);
    EXPECT_EQ(f.movedRecall, -1);
    EXPECT_EQ(f.movedPrecision, -1);
    EXPECT_EQ(f.movedMota, -1);
    EXPECT_DOUBLE_EQ(f.recall, 1.0);
    EXPECT_DOUBLE_EQ(f.precision, 0.5);
}

// The head error compares the reported head point with the true head centre;
// a head the camera does not see (a person cut by the top edge, or a head
// hidden behind something nearer) is counted apart, and a report without a
// head point gives no head figure.
TEST(PeopleScore, HeadErrorOnlyForHeadsInTheImage)
{
    struct Case
    {
        const char* name;
        bool headInImage, headSeen, hasHead;
        cv::Point3f reported;
        long heads, outside, hidden;
        double error3d, errorRay;
    };
    const Case cases[] = {
        {"head in the image", true, true, true, {30, 40, 2000}, 1, 0, 0, 50, 49.984},
        {"head point behind the centre on its ray", true, true, true, {0, 0, 2100}, 1, 0, 0, 100, 0},
        {"true head above the image", false, false, true, {0, -400, 2000}, 0, 1, 0, -1, -1},
        {"true head behind a chair", true, false, true, {0, 300, 2000}, 0, 0, 1, -1, -1},
        {"no head point reported", true, true, false, {0, 0, 0}, 0, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        PersonTruth p = person(1, "walk");
        p.headCamera = Vec3(0, c.headInImage ? 0 : -1500, 2000);
        p.headInImage = c.headInImage;
        p.skeleton[PersonTruth::Head].inImage = c.headInImage;
        p.skeleton[PersonTruth::Head].visible = c.headSeen;
        PeopleScore::Report r = at(100);
        r.hasHead = c.hasHead;
        r.head = c.reported;
        PeopleScore score;
        score.beginScene();
        score.addDetections({p}, {r});
        const PeopleScore::Figures f = score.figures();
        EXPECT_EQ(f.hits, 1) << c.name;
        EXPECT_EQ(f.heads, c.heads) << c.name;
        EXPECT_EQ(f.headsOutside, c.outside) << c.name;
        EXPECT_EQ(f.headsHidden, c.hidden) << c.name;
        EXPECT_NEAR(f.head3dMean, c.error3d, 1e-3) << c.name;
        EXPECT_NEAR(f.headRayMean, c.errorRay, 1e-3) << c.name;
    }
}

// The height error compares the reported height with the body's highest
// point above the floor; a body reaching the image's top edge may have that
// point outside the image and is counted apart.
TEST(PeopleScore, HeightErrorOnlyForBodiesBelowTheTopEdge)
{
    struct Case
    {
        const char* name;
        int unoccludedY;
        double reported;
        long heights, outside;
        double error, within5pc, signedError;
    };
    const Case cases[] = {
        {"whole body in the image, 2 % short", 20, 1666, 1, 0, 0.02, 1, -0.02},
        {"whole body in the image, 10 % short", 20, 1530, 1, 0, 0.10, 0, -0.10},
        {"whole body in the image, 4 % tall", 20, 1768, 1, 0, 0.04, 1, 0.04},
        {"body cut by the top edge", 0, 1100, 0, 1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        PersonTruth p = person(1, "walk");
        p.height3D = 1700;
        p.unoccludedPixels = 5000;
        p.unoccludedY = c.unoccludedY;
        PeopleScore::Report r = at(100);
        r.height = c.reported;
        PeopleScore score;
        score.beginScene();
        score.addDetections({p}, {r});
        const PeopleScore::Figures f = score.figures();
        const std::string posture = PeopleScore::postureOf(p);
        EXPECT_EQ(f.heights.count(posture) ? f.heights.at(posture) : 0, c.heights) << c.name;
        EXPECT_EQ(f.heightsOutside.count(posture) ? f.heightsOutside.at(posture) : 0, c.outside) << c.name;
        if (c.heights) {
            EXPECT_NEAR(f.heightError.at(posture).first, c.error, 1e-6) << c.name;
            EXPECT_DOUBLE_EQ(f.heightError.at(posture).second, c.within5pc) << c.name;
            EXPECT_NEAR(f.heightSignedError.at(posture), c.signedError, 1e-6) << c.name;
        }
    }
}

// Heights reported short and tall by the same amount cancel in the signed
// error, never in the error's size.
TEST(PeopleScore, SignedHeightErrorKeepsTheSide)
{
    PersonTruth p = person(1, "walk");
    p.height3D = 1700;
    p.unoccludedPixels = 5000;
    p.unoccludedY = 20;
    PeopleScore score;
    score.beginScene();
    for (double reported : {1666.0, 1734.0, 1632.0}) {
        PeopleScore::Report r = at(100);
        r.height = reported;
        score.addDetections({p}, {r});
    }
    const PeopleScore::Figures f = score.figures();
    const std::string posture = PeopleScore::postureOf(p);
    EXPECT_NEAR(f.heightSignedError.at(posture), -0.04 / 3, 1e-6);
    EXPECT_NEAR(f.heightError.at(posture).first, 0.08 / 3, 1e-6);
}

// Two people whose boxes overlap, each tracked under their own identifier
// in the first frame. In the second, the identifiers either stay with their
// people, though the best overlaps would pair them the other way round, or
// really change hands.
TEST(PeopleScore, AnIdentifierStaysWithItsPersonWhileTheirBoxesStillOverlap)
{
    struct Track
    {
        unsigned id;
        int x;
    };
    struct Case
    {
        const char* name;
        int secondX;               // person 2's place in the second frame
        std::vector<Track> second; // the second frame's tracks
        long switches, misses;
    };
    const std::vector<Case> cases = {
        // Track 1 lies nearer person 2 and track 2 on person 1, but each
        // still overlaps its own person by more than 0.3.
        {"crossed overlaps, same people", 110, {{1, 108}, {2, 100}}, 0, 0},
        {"same places", 110, {{1, 100}, {2, 110}}, 0, 0},
        // Person 2 has walked off untracked and track 1 has lost person 1:
        // track 2 now covers person 1 alone.
        {"track taken over", 200, {{1, 300}, {2, 100}}, 1, 1},
        // A new identifier takes up person 1 where track 1 was.
        {"new identifier", 110, {{3, 100}, {2, 110}}, 1, 0},
    };
    for (const Case& c : cases) {
        PeopleScore score;
        score.beginScene();
        const std::vector<PersonTruth> truth = {person(1, "walk", 100), person(2, "walk", 110)};
        std::vector<PeopleScore::Report> first = {at(100), at(110)};
        first[0].id = 1;
        first[1].id = 2;
        score.addTracks(truth, first);
        const std::vector<PersonTruth> moved = {person(1, "walk", 100), person(2, "walk", c.secondX)};
        std::vector<PeopleScore::Report> second;
        for (const Track& t : c.second) {
            second.push_back(at(t.x));
            second.back().id = t.id;
        }
        score.addTracks(moved, second);
        const PeopleScore::Figures f = score.figures();
        EXPECT_EQ(f.switches, c.switches) << c.name;
        EXPECT_EQ(f.misses, c.misses) << c.name;
    }
}
