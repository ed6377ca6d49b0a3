/*
 * Runs the background-update logic on small synthetic frames and checks the code it writes for
 * each cell, along with the state it carries from frame to frame. The frame-level tests pass
 * getUpdateMatrix a segmentation, a blob list and an image, then look at the codes, the contour
 * matrix, the tracked persons or the stationary candidates. The first call on a fresh TUpdate is a
 * pause frame that learns everywhere, so tests of a mode's behaviour spend one call before they
 * check anything. The helper tests call the free functions directly on hand-made input.
 */
#include "TUpdate.h"

#include <gtest/gtest.h>

#include <list>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

using namespace bgUpdate;

namespace {

// Segmentation matrices in these tests hold 0 for shadow, 1 for foreground and 2 for background.
// Update matrices use other codes: 0 is plain learning, 1 keeps a cell from learning, 3 is quick
// learning and 4 is a restart.
TOMatrix<int> matrix(int w, int h, int v)
{
    TOMatrix<int> m;
    m.init(w, h, v);
    return m;
}

CIntImg image(int w, int h, Pix p = Pix(100, 100, 100))
{
    CIntImg img;
    img.initImg(w, h);
    for (Pix& q : img.pixels)
        q = p;
    return img;
}

void fill(TOMatrix<int>& m, const Rect& r, int v)
{
    // Both far edges are included, so Rect(0, 0, 9, 24) covers 10 x 25 = 250 cells. The region
    // sizes further down depend on this.
    for (int y = r.yTop; y <= r.yBottom; ++y)
        for (int x = r.xTop; x <= r.xBottom; ++x)
            m.set(x, y, v);
}

Blob blob(Rect r, int type, int refWidth = 0, int refHeight = 0)
{
    Blob b;
    b.rect = r;
    b.type = type;
    b.refWidth = refWidth;
    b.refHeight = refHeight;
    return b;
}

// The set of codes in `upd`, and the code of every cell inside / outside `r`.
std::set<int> codes(const TOMatrix<int>& upd) { return std::set<int>(upd.data.begin(), upd.data.end()); }

// Compares the whole matrix, not just the rectangle, so a single stray code outside r fails as
// surely as a gap inside it.
bool rectHas(const TOMatrix<int>& m, const Rect& r, int inside, int outside)
{
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            const bool in = x >= r.xTop && x <= r.xBottom && y >= r.yTop && y <= r.yBottom;
            if (m.get(x, y) != (in ? inside : outside))
                return false;
        }
    return true;
}

} // namespace

TEST(TUpdateLight, SampleGrid)
{
    struct Case
    {
        const char* what;
        int w, h, foreground, threshold;
        bool changed;
    };
    // With 20 x 10 every cell is a sample; foreground cells fill rows first.
    const Case cases[] = {
        {"too narrow", 19, 10, 190, 50, false}, {"too low", 20, 9, 180, 50, false},
        {"exactly half", 20, 10, 100, 50, false}, {"integer percentage 50", 20, 10, 101, 50, false},
        {"51 per cent", 20, 10, 102, 50, true},
        {"nothing changed", 40, 20, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOMatrix<int> seg = matrix(c.w, c.h, 2);
        for (int k = 0; k < c.foreground; ++k)
            seg.data[k] = k % 2; // shadow counts as well as foreground
        EXPECT_EQ(isLightCondChange(seg, c.threshold), c.changed);
    }
    // On a 40 x 20 matrix only odd columns and rows are sampled.
    TOMatrix<int> seg = matrix(40, 20, 2);
    // The two loops flag every even row and every even column, leaving only cells with both
    // coordinates odd as background. With a threshold of 0, the result stays false only while the
    // sampled share rounds down to nothing.
    for (int y = 0; y < 20; y += 2)
        for (int x = 0; x < 40; ++x)
            seg.set(x, y, 1);
    for (int x = 0; x < 40; x += 2)
        for (int y = 0; y < 20; ++y)
            seg.set(x, y, 1);
    EXPECT_FALSE(isLightCondChange(seg, 0));
}

TEST(TUpdateLight, RestartThenPauseThenLightTestAgain)
{
    // Traced by step index: 2 sees a full foreground matrix and restarts, and 3 to 5 still restart
    // although their input is plain background. Steps 6 to 8 learn normally despite full
    // foreground, because no light test runs during the pause. Step 9 is tested and finds nothing,
    // and step 10 triggers again.
    TUpdate<> u;
    u.pauseLength = 6;
    u.mode = "all";
    CIntImg img = image(40, 20);
    TOMatrix<int> bg = matrix(40, 20, 2), fg = matrix(40, 20, 1), upd;
    std::list<Blob> none;
    struct Step
    {
        TOMatrix<int>* seg;
        int code;
    };
    // First call: pause of 1, learning everywhere without a light test.
    // Then a light change: restart in that frame and the next 3, plain
    // learning for the last 3 frames of the pause, then the test again.
    const std::vector<Step> steps = {{&fg, 0}, {&bg, 0}, {&fg, 4}, {&bg, 4}, {&bg, 4}, {&bg, 4},
                                     {&fg, 0}, {&fg, 0}, {&fg, 0}, {&bg, 0}, {&fg, 4}};
    for (std::size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        // In mode "all" the return value is 1 in every one of these frames, pause and restart
        // included, so a caller cannot tell a restart from it and has to read the codes.
        EXPECT_EQ(u.getUpdateMatrix(*steps[k].seg, none, upd, img), 1);
        EXPECT_EQ(codes(upd), std::set<int>{steps[k].code});
    }
}

TEST(TUpdateModes, BlobsKeptFromLearning)
{
    struct Case
    {
        std::string mode;
        int expectedInPerson, expectedInVehicle;
        bool contourMarked;
        int result;
    };
    // Blob type 0 is treated as a person and type 2 as a vehicle. An unrecognised mode learns
    // everywhere like "all" but returns -1 instead of 1.
    const Case cases[] = {{"all", 0, 0, false, 1},
                          {"backgroundOnly", 1, 1, true, -1},
                          {"notVerifyPeople", 1, 0, false, -1},
                          {"unknown", 0, 0, false, -1}};
    const Rect personRect(2, 2, 8, 12), vehicleRect(20, 5, 30, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TUpdate<> u;
        u.mode = c.mode;
        CIntImg img = image(40, 20);
        TOMatrix<int> seg = matrix(40, 20, 2), upd;
        // This block covers 15 of the 200 sampled cells (x 3, 5, 7 and y 3 to 11 in steps of 2),
        // or 7 per cent. The expected codes need that to stay below a light change under the
        // default threshold; a larger block could turn the whole matrix into a restart.
        fill(seg, Rect(3, 3, 7, 11), 1);
        std::list<Blob> blobs = {blob(personRect, 0), blob(vehicleRect, 2)};
        u.getUpdateMatrix(seg, blobs, upd, img); // pause frame
        EXPECT_EQ(u.getUpdateMatrix(seg, blobs, upd, img), c.result);
        EXPECT_EQ(upd.get(5, 5), c.expectedInPerson);
        EXPECT_EQ(upd.get(25, 7), c.expectedInVehicle);
        EXPECT_EQ(upd.get(15, 15), 0);
        // Contour: foreground cells with a background neighbour.
        EXPECT_EQ(u.contourMatrix.get(3, 5), c.contourMarked ? 1 : 2);
        EXPECT_EQ(u.contourMatrix.get(5, 5), 2);
    }
}

// The mode is left at its default here. Foreground alone must not mark anything: with an empty
// blob list, both the update codes and the contour matrix stay uniform.
TEST(TUpdateModes, BackgroundOnlyWithoutBlobsChangesNothing)
{
    TUpdate<> u;
    CIntImg img = image(40, 20);
    TOMatrix<int> seg = matrix(40, 20, 2), upd;
    fill(seg, Rect(3, 3, 7, 11), 1);
    std::list<Blob> none;
    u.getUpdateMatrix(seg, none, upd, img);
    u.getUpdateMatrix(seg, none, upd, img);
    EXPECT_EQ(codes(upd), std::set<int>{0});
    EXPECT_EQ(codes(u.contourMatrix), std::set<int>{2});
}

TEST(TUpdateVerify, PersonHoldFollowsItsScore)
{
    struct Case
    {
        int score, frames;
    };
    // Step 7 takes 3 off first: 260 holds 10 frames, 60 two, 10 one.
    const Case cases[] = {{263, 10}, {63, 2}, {13, 1}};
    const Rect r(5, 5, 9, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        TUpdate<> u;
        u.mode = "verifyPeople";
        CIntImg img = image(40, 20);
        TOMatrix<int> seg = matrix(40, 20, 2), upd;
        std::list<Blob> none;
        u.getUpdateMatrix(seg, none, upd, img); // pause frame
        // The person is put straight into the tracker's list after the pause frame. No blob is
        // ever passed in, so any held rectangle can only come from this stored entry.
        TrackedBlobPos p;
        p.rect = r;
        p.count = 2; // no evidence: kept one frame, dropped the next
        p.score = c.score;
        u.persons.push_back(p);
        int held = 0;
        // Fifteen frames outlast the longest expected hold of 10, so the loop does not cut the
        // count short. Each frame must show either exactly the rectangle or nothing at all; a
        // partial hold stops the test.
        for (int f = 0; f < 15; ++f) {
            u.getUpdateMatrix(seg, none, upd, img);
            if (rectHas(upd, r, 1, 0))
                ++held;
            else
                ASSERT_EQ(codes(upd), std::set<int>{0}) << f;
        }
        EXPECT_EQ(held, c.frames);
        EXPECT_TRUE(u.persons.empty());
    }
}

TEST(TUpdateVerify, VehicleAtRestIsAbsorbedInTheSixthFrame)
{
    TUpdate<> u;
    u.mode = "verifyPeople";
    CIntImg img = image(40, 20);
    TOMatrix<int> seg = matrix(40, 20, 2), upd;
    std::list<Blob> none;
    u.getUpdateMatrix(seg, none, upd, img);
    // The rectangles shift by one cell from frame to frame to show that such jitter still matches
    // the same candidate. Cell (15, 8), checked below, lies inside all of them.
    const Rect places[] = {Rect(10, 5, 20, 12), Rect(11, 4, 21, 13), Rect(10, 5, 20, 12),
                           Rect(9, 6, 19, 11),  Rect(10, 5, 20, 12), Rect(10, 5, 20, 12)};
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        std::list<Blob> blobs = {blob(places[f], 2)};
        // The absorption message is the visible sign of the decision, so output is captured per
        // frame and an early message fails too. Each capture has to be collected before the next
        // one starts, as gtest allows only one at a time.
        testing::internal::CaptureStdout();
        u.getUpdateMatrix(seg, blobs, upd, img);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, f == 5 ? "\nStationary object! Absorbed\n" : "");
        // The count goes from 1 to 5 over the first five frames. In the sixth the candidate is
        // absorbed and leaves the list at once.
        EXPECT_EQ(u.stationaryCandidates.size(), f == 5 ? 0u : 1u);
        if (f < 5) {
            EXPECT_EQ(u.stationaryCandidates.front().count, f + 1);
            EXPECT_EQ(upd.get(15, 8), 1);
        }
    }
    // A blob that moves away starts a new candidate; the old one counts down.
    std::list<Blob> moved = {blob(Rect(25, 5, 35, 12), 2)};
    // The new candidate starts at 1. The first call without a blob lowers it to 0 but keeps it,
    // and only the second removes it, so a count of 0 is still a valid entry.
    u.getUpdateMatrix(seg, moved, upd, img);
    u.getUpdateMatrix(seg, none, upd, img);
    ASSERT_EQ(u.stationaryCandidates.size(), 1u);
    EXPECT_EQ(u.stationaryCandidates.front().count, 0);
    u.getUpdateMatrix(seg, none, upd, img);
    EXPECT_TRUE(u.stationaryCandidates.empty());
}

TEST(TUpdateVerify, ForegroundOutsideBlobsLearnsQuickly)
{
    TUpdate<> u;
    u.mode = "verifyPeople";
    CIntImg img = image(40, 20);
    TOMatrix<int> seg = matrix(40, 20, 2), upd;
    fill(seg, Rect(2, 2, 4, 4), 1);
    fill(seg, Rect(30, 2, 32, 4), 1);
    // Type 7 is neither the person nor the vehicle type used above. Such a blob does not hold its
    // cells back, since they get 0 and not 1, but it does exempt its foreground from the quick
    // learning given to the loose block at (2, 2).
    std::list<Blob> blobs = {blob(Rect(29, 1, 33, 5), 7)};
    u.getUpdateMatrix(seg, blobs, upd, img);
    u.getUpdateMatrix(seg, blobs, upd, img);
    EXPECT_EQ(upd.get(3, 3), 3);
    EXPECT_EQ(upd.get(31, 3), 0); // inside a blob
    EXPECT_EQ(upd.get(10, 10), 0);
}

TEST(TUpdateVerify, MotionMakesANewTrackedPerson)
{
    TUpdate<> u;
    u.mode = "verifyPeople";
    CIntImg still = image(40, 20), moved = image(40, 20);
    // The segmentation stays all background, so the evidence has to come from the difference
    // between the two images. The pause call must therefore receive the still image, which the
    // next frame is compared with.
    for (int y = 4; y <= 10; ++y)
        for (int x = 4; x <= 10; ++x)
            moved.setPix(x, y, Pix(200, 30, 30));
    TOMatrix<int> seg = matrix(40, 20, 2), upd;
    std::list<Blob> none, person = {blob(Rect(3, 3, 12, 12), 0, 10, 0)};
    u.getUpdateMatrix(seg, none, upd, still);
    u.getUpdateMatrix(seg, person, upd, moved);
    ASSERT_EQ(u.persons.size(), 1u);
    // A new person already loses 3 in the frame that creates it, the same deduction as in the hold
    // test above, leaving 495. The whole blob rectangle is then held, not just the 7 x 7 patch
    // that changed.
    EXPECT_EQ(u.persons.front().score, 498 - 3);
    EXPECT_EQ(u.persons.front().count, 1);
    EXPECT_TRUE(rectHas(upd, Rect(3, 3, 12, 12), 1, 0));
}

TEST(TUpdateHelpers, PersonsInsideOthers)
{
    struct Case
    {
        const char* what;
        std::vector<Rect> rects;
        std::vector<Rect> kept;
    };
    // Containment counts shared edges, but equal rectangles are not inside each other. Without
    // that exception, two identical entries would each qualify for removal and the person could
    // vanish altogether.
    const Case cases[] = {
        {"inside another", {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8)}, {Rect(0, 0, 10, 10)}},
        {"sharing edges still inside", {Rect(0, 0, 10, 10), Rect(0, 0, 10, 8)}, {Rect(0, 0, 10, 10)}},
        {"identical rectangles both kept", {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
         {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}},
        {"overlapping only", {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)}, {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<TrackedBlobPos> persons;
        for (const Rect& r : c.rects) {
            TrackedBlobPos p;
            p.rect = r;
            persons.push_back(p);
        }
        removePersonInsideOthers(persons);
        ASSERT_EQ(persons.size(), c.kept.size());
        // The survivors are compared in insertion order, so the removal must also leave the order
        // of the list alone.
        auto it = persons.begin();
        for (const Rect& r : c.kept)
            EXPECT_EQ((it++)->rect, r);
    }
}

TEST(TUpdateHelpers, DensityScore)
{
    TOMatrix<int> seg = matrix(30, 1, 2);
    struct Case
    {
        int foreground, expected;
    };
    // lo 4, hi 12 over [0, 30).
    const Case cases[] = {{3, 0}, {4, 0}, {8, 50}, {11, 87}, {12, 100}, {20, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foreground);
        for (int x = 0; x < 30; ++x)
            seg.set(x, 0, x < c.foreground ? 1 : 2);
        EXPECT_EQ(getDensityScore(0, 30, 0, seg, 4, 12), c.expected);
    }
    // The row still holds the last case, with cells 0 to 19 as foreground. An end that was
    // included would count cell 5 and score 100, so the 0 shows that the end column is left out
    // and an empty range is accepted.
    EXPECT_EQ(getDensityScore(5, 5, 0, seg, 0, 1), 0);
}

TEST(TUpdateHelpers, PersonEvidence)
{
    // A figure 15 columns wide (x 10..24) on a plain background; the blob's
    // reference width makes q = 13, so its two edges are a person-wide pair.
    CIntImg img = image(40, 70);
    TOMatrix<int> seg = matrix(40, 70, 2), contour = matrix(40, 70, 2);
    for (int y = 0; y < 70; ++y)
        for (int x = 10; x <= 24; ++x) {
            img.setPix(x, y, Pix(30, 200, 30));
            seg.set(x, y, 1);
        }
    struct Case
    {
        const char* what;
        int refWidth, refHeight;
        bool passes;
        int score;
    };
    const Case cases[] = {
        {"person-wide edges on every row", 28, 90, true, 2},
        {"reference height below 30", 28, 29, false, 0},
        {"edges too close for the reference width", 8, 90, false, 0},
        {"no reference width", 0, 90, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting at -1 shows that the score is written on rejection too: the failing cases
        // expect 0, not an untouched value.
        int score = -1;
        EXPECT_EQ(checkPersonVisualEvidence(blob(Rect(8, 0, 27, 60), 0, c.refWidth, c.refHeight), img, seg, contour,
                                            score),
                  c.passes);
        EXPECT_EQ(score, c.score);
    }
}

TEST(TUpdateHelpers, SmallRegionRemoval)
{
    struct Case
    {
        const char* what;
        std::vector<Rect> blocks;
        int removedAt; // -1: the region stays
    };
    // 10 x 25 = 250 cells; minus one corner cell 249.
    const Case cases[] = {
        {"250 cells stay", {Rect(0, 0, 9, 24)}, -1},
        {"249 cells go", {Rect(0, 0, 9, 23), Rect(0, 24, 8, 24)}, 1},
        {"two blocks touching at a corner are one region", {Rect(0, 0, 9, 12), Rect(10, 13, 19, 24)}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TOMatrix<int> seg = matrix(40, 40, 2);
        for (const Rect& r : c.blocks)
            fill(seg, r, 1);
        // These four cells form a patch far below the size limit, yet they must survive because
        // only regions of the requested value 1 are candidates.
        fill(seg, Rect(30, 30, 31, 31), 0); // other values are left alone
        const TOMatrix<int> before = seg;
        eliminateSmallFgRegionOld(250, 1, seg);
        if (c.removedAt < 0)
            EXPECT_EQ(seg.data, before.data);
        else
            EXPECT_EQ(codes(seg), (std::set<int>{0, 2}));
    }
}

TEST(TUpdateHelpers, SmallRegionRemovalClearsExactlyTheRegionsGrownOneByOne)
{
    // Random masks from sparse to dense (regions that fork, merge again and
    // meet only at corners), against regions grown cell by cell.
    struct Case
    {
        int width, height, percent, minSize;
    };
    // The one-column and one-row sizes exercise the matrix borders. At 100 per cent the single
    // region has 33 * 17 = 561 cells, below 600, so everything is cleared; at 0 per cent there is
    // no region at all.
    const Case cases[] = {{64, 48, 30, 4}, {64, 48, 50, 12}, {64, 48, 62, 40}, {1, 30, 70, 5}, {30, 1, 70, 5},
                          {33, 17, 100, 600}, {33, 17, 0, 3}};
    // The generator has a fixed seed and a sequence set by the standard, so a failing round can be
    // reproduced.
    std::mt19937 random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << ", " << c.percent << "%, below "
                                          << c.minSize);
        for (int round = 0; round < 20; ++round) {
            TOMatrix<int> seg = matrix(c.width, c.height, 2);
            for (int& v : seg.data) {
                const int pick = int(random() % 100);
                v = pick < c.percent ? 1 : pick % 7 == 0 ? 0 : 2;
            }
            // The copy is taken before anything is cleared, and results go only into it. The
            // reference search therefore keeps reading the untouched mask.
            TOMatrix<int> expected = seg;
            // This matrix is shared by all searches of a round. Cells already reached no longer
            // hold 2, so a region is grown once, from its first cell in scan order, and not again
            // from its other cells.
            TOMatrix<int> visited = matrix(c.width, c.height, 2);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    if (seg.data[std::size_t(y * c.width + x)] != 1 || visited.data[std::size_t(y * c.width + x)] != 2)
                        continue;
                    std::list<Pos> cells;
                    int count = 0;
                    bgUpdate::findRegion(c.minSize, x, y, c.width, c.height, 1, std::as_const(seg), visited, cells,
                                         count);
                    if (count < c.minSize)
                        for (const Pos& p : cells)
                            expected.data[std::size_t(p.y * c.width + p.x)] = 2;
                }
            eliminateSmallFgRegionOld(c.minSize, 1, seg);
            ASSERT_EQ(seg.data, expected.data) << "round " << round;
        }
    }
}

TEST(TUpdateVerify, UnknownBlobWithMotionFeedsTheTrackedPersonItFits)
{
    struct Case
    {
        const char* what;
        Rect blobRect;
        bool moving;
        int expectedScore;
        Rect expectedRect;
    };
    const Rect tracked(10, 2, 19, 17);
    // dx = 9 / 3 = 3, dy = 15 / 8 = 1 for the blob of the first case.
    const Case cases[] = {
        {"fits and moves (score capped at 500)", Rect(12, 3, 21, 18), true, 500 - 3, Rect(12, 3, 21, 18)},
        {"fits but shows nothing", Rect(12, 3, 21, 18), false, 100 - 3, tracked},
        {"too far", Rect(14, 2, 23, 17), true, 100 - 3, tracked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TUpdate<> u;
        u.mode = "verifyPeople";
        CIntImg still = image(40, 20), next = image(40, 20);
        if (c.moving)
            for (int y = 5; y <= 12; ++y)
                for (int x = 14; x <= 18; ++x)
                    next.setPix(x, y, Pix(220, 40, 40));
        TOMatrix<int> seg = matrix(40, 20, 2), upd;
        std::list<Blob> none, unknown = {blob(c.blobRect, 5, 10, 0)};
        u.getUpdateMatrix(seg, none, upd, still);
        TrackedBlobPos p;
        p.rect = tracked;
        p.count = 3;
        p.score = 100;
        u.persons.push_back(p);
        u.getUpdateMatrix(seg, unknown, upd, next);
        // A blob of type 5 can refresh a tracked person but does not create one, so the list stays
        // at one entry even when the blob shows motion and fits nothing.
        ASSERT_EQ(u.persons.size(), 1u);
        EXPECT_EQ(u.persons.front().score, c.expectedScore);
        EXPECT_EQ(u.persons.front().rect, c.expectedRect);
        EXPECT_EQ(u.persons.front().count, 2); // no evidence of its own: one less
    }
}
