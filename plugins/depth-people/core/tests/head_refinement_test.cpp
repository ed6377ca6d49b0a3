#include "HeadRefinement.h"

#include "DepthSegmentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One pixel is 10 mm at 2000 mm.
const CalibrationParameter kCal{200.f, 200.f, 0.f, 0.f};
const int kBody = 101;
const int kOther = 102;
const int kRoom = 0;
const int kUnclaimed = 1; // foreground no object holds

// What lies where the head is, above the object's neck.
enum class Head
{
    Scattered,        // every other pixel read, readings no object holds
    Whole,            // every pixel read and part of the object
    OtherObject,      // every other pixel read, another object's
    RoomLabel,        // every other pixel read, labelled as the room
    Behind,           // every other pixel read, no object's, 600 mm behind
    None,             // nothing read: the room seen past the neck
};

struct Frame
{
    TOMatrix<int> depth;
    TOMatrix<int> labels;
    DepthObj obj;
};

// A person seen from behind at 2000 mm in a room at 5000 mm: torso
// (columns 15-45, or the whole width for a body lying across the view; rows
// 44-79), neck (columns 26-34, rows 36-43), and a head of 90 mm radius
// centred at (30, 26): rows 17-35, read (where it is) on the pixels whose
// column and row add up to an odd number.
Frame draw(Head head, bool lyingAcross)
{
    Frame f;
    f.depth.init(60, 80, 5000);
    f.labels.init(60, 80, kRoom);
    const auto put = [&f](int c, int r, int depth, int label) {
        f.depth.set(c, r, depth);
        f.labels.set(c, r, label);
        if (label == kBody)
            segmentation::addPixel(DepthPix(c, r, depth), f.obj);
    };
    f.obj.curObjId = kBody;
    for (int r = 36; r < 80; ++r)
        for (int c = 0; c < 60; ++c) {
            const bool torso = r >= 44 && (lyingAcross || (c >= 15 && c <= 45));
            if (torso || (c >= 26 && c <= 34))
                put(c, r, 2000, kBody);
        }
    for (int r = 17; r <= 35; ++r)
        for (int c = 21; c <= 39; ++c) {
            if ((c - 30) * (c - 30) + (r - 26) * (r - 26) > 81)
                continue;
            const bool read = (r + c) % 2 == 1;
            switch (head) {
            case Head::Whole:
                put(c, r, 2000, kBody);
                break;
            case Head::Scattered:
                put(c, r, read ? 2000 : 0, read ? kUnclaimed : kRoom);
                break;
            case Head::OtherObject:
                put(c, r, read ? 2000 : 0, read ? kOther : kRoom);
                break;
            case Head::RoomLabel:
                put(c, r, read ? 2000 : 0, kRoom);
                break;
            case Head::Behind:
                put(c, r, read ? 2600 : 0, read ? kUnclaimed : kRoom);
                break;
            case Head::None:
                break;
            }
        }
    return f;
}

skeleton::Position headAt(int col, int row, int depth)
{
    skeleton::Position p;
    p.col = col;
    p.line = row;
    p.pos3d = Geometry::Pos3D(float(col) * float(depth) / kCal.fx, float(row) * float(depth) / kCal.fy,
                              float(depth));
    return p;
}

} // namespace

// A head found on the neck moves onto the head that the readings the
// segmentation left out make above it; other objects' pixels, the room and
// readings behind the head are never taken, a head the object holds whole
// stays, and so does a body lying across the view.
TEST(HeadRefinement, TheReportedHeadMovesOntoTheWholeHead)
{
    struct Case
    {
        const char* name;
        Head head;
        bool lyingAcross;
        Pos found;
        Pos reported;
    };
    const Pos neck(30, 37);
    // Head top at row 17, its radius 8.8 pixels at 2000 mm: centre row 26.
    const Pos onTheHead(30, 26);
    const std::vector<Case> cases = {
        {"scatteredHeadAboveTheNeck", Head::Scattered, false, neck, onTheHead},
        {"wholeHeadInTheObject", Head::Whole, false, onTheHead, onTheHead},
        {"anotherObjectAboveTheNeck", Head::OtherObject, false, neck, neck},
        {"theRoomAboveTheNeck", Head::RoomLabel, false, neck, neck},
        {"readingsBehindTheHead", Head::Behind, false, neck, neck},
        {"nothingAboveTheNeck", Head::None, false, neck, neck},
        {"bodyLyingAcrossTheView", Head::Scattered, true, neck, neck},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Frame f = draw(k.head, k.lyingAcross);
        const skeleton::Position found = headAt(k.found.x, k.found.y, 2000);
        const skeleton::Position reported =
            headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, found);
        EXPECT_EQ(reported.col, k.reported.x);
        EXPECT_EQ(reported.line, k.reported.y);
        const Geometry::Pos3D expected = headAt(k.reported.x, k.reported.y, 2000).pos3d;
        EXPECT_FLOAT_EQ(reported.pos3d.x, expected.x);
        EXPECT_FLOAT_EQ(reported.pos3d.y, expected.y);
        EXPECT_FLOAT_EQ(reported.pos3d.z, expected.z);
    }
}

// No head placed, or a head without depth: the point is handed on as found.
TEST(HeadRefinement, AHeadNotPlacedStaysAsFound)
{
    const Frame f = draw(Head::Scattered, false);
    skeleton::Position none; // column and row -1
    EXPECT_EQ(headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, none).line, -1);
    skeleton::Position flat = headAt(30, 37, 2000);
    flat.pos3d.z = 0;
    EXPECT_EQ(headRefinement::placeOnWholeHead(kCal, f.depth, f.labels, f.obj, flat).line, 37);
}
