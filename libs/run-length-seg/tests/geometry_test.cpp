/*
 * Pins down the arithmetic of boxes, parallelepipeds, small math helpers and stamp records. Box
 * corners are inclusive, which decides most expected numbers: extents carry a + 1, boxes sharing
 * one row or column have a common part, and the gap between two boxes is a difference of edge
 * coordinates. Functions that return a new box hand over ownership, so the tests wrap such results
 * in a handle that frees them.
 */
#include "MathHelpers.h"
#include "JpegHeader.h"
#include "parallelepiped.h"
#include "rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace mebo;

namespace
{

// Rectangles freed with the library's own function.
struct RectFree
{
    void operator()(rectangle* r) const { free_rectangle(r); }
};
using Rect = std::unique_ptr<rectangle, RectFree>;

// Turns inclusive corners into the extent that make_rectangle takes: 0..9 becomes 10.
Rect box(int x1, int y1, int x2, int y2)
{
    return Rect(make_rectangle(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
}

} // namespace

TEST(Rectangle, InitialisationGuardsOnlyInTheGuardedForm)
{
    rectangle r{};
    // An extent that is not positive leaves the far corner on the near one, while width and height
    // store the values as given.
    init_rectangle(&r, 5, 7, 0, -3);
    EXPECT_EQ(r.xright, 5);
    EXPECT_EQ(r.ybottom, 7);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, -3);
    // Without the guard the far corner lands before the near one: 5 + 0 - 1 = 4 and 7 - 3 - 1 = 3.
    initRectangle(&r, 5, 7, 0, -3);
    EXPECT_EQ(r.xright, 4);
    EXPECT_EQ(r.ybottom, 3);
    init_rectangle(nullptr, 1, 1, 1, 1);

    frectangle f{};
    // The doubles keep the pixel convention: 1.5 + 3.0 - 1 = 3.5.
    init_frectangle(&f, 1.5, 2.0, 3.0, 0.0);
    EXPECT_EQ(f.xright, 3.5);
    EXPECT_EQ(f.ybottom, 2.0);
}

TEST(Rectangle, MergingAndIntersecting)
{
    // The two boxes share the single pixel (9,9), the border case between meeting and missing.
    const Rect a = box(0, 0, 9, 9), b = box(9, 9, 19, 19);
    const Rect common(rectangle_intersection(a.get(), b.get()));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(std::make_tuple(common->xleft, common->ytop, common->xright, common->ybottom, common->width),
              std::make_tuple(9, 9, 9, 9, 1));
    EXPECT_FALSE(rectangles_intersect(a.get(), b.get())) << "touching boxes do not intersect";
    EXPECT_EQ(rect_distance(a.get(), b.get()), 0.0);
    EXPECT_EQ(rectangleIntersectionArea(a.get(), b.get()), 1);
    // Column 10 directly follows column 9, so nothing is shared. The temporary box lives until the
    // end of the full statement.
    EXPECT_EQ(rectangle_intersection(a.get(), box(10, 0, 12, 3).get()), nullptr);

    const Rect cover(merge_rectangle(a.get(), b.get()));
    EXPECT_EQ(std::make_tuple(cover->xleft, cover->ytop, cover->xright, cover->ybottom, cover->width, cover->height),
              std::make_tuple(0, 0, 19, 19, 20, 20));
    const Rect single(merge_rectangle(nullptr, b.get()));
    EXPECT_EQ(single->xleft, 9);
    EXPECT_EQ(merge_rectangle(nullptr, nullptr), nullptr);
    Rect grown = box(2, 2, 3, 3);
    // The box is widened in place and the same pointer comes back, so grown remains its only
    // owner.
    EXPECT_EQ(absorb_rectangle(grown.get(), b.get()), grown.get());
    EXPECT_EQ(std::make_tuple(grown->xleft, grown->xright, grown->width), std::make_tuple(2, 19, 18));
    EXPECT_EQ(absorb_rectangle(nullptr, b.get()), nullptr);

    EXPECT_TRUE(rectangle_in_rectangle(box(2, 2, 9, 9).get(), a.get()));
    EXPECT_FALSE(rectangle_in_rectangle(a.get(), box(2, 2, 9, 9).get()));
    const Rect c = box(5, 0, 30, 4);
    std::set<rectangle*> all{a.get(), b.get(), c.get()};
    // The first two boxes share only (9,9), and c ends at row 4, so no pixel is common to all
    // three. Without b, columns 5..9 and rows 0..4 remain.
    EXPECT_EQ(rectangleNIntersectionArea(all), 0);
    all.erase(b.get());
    EXPECT_EQ(rectangleNIntersectionArea(all), 5 * 5);
}

// One pair of boxes as inclusive corners, with the expected plain and strict ratios.
struct RatioCase
{
    const char* name;
    int r1[4], r2[4];
    double ratio, strict;
};

// Found by GoogleTest through overload lookup, so a failing case is shown by name instead of raw
// bytes.
void PrintTo(const RatioCase& c, std::ostream* os)
{
    *os << c.name;
}

class RectangleRatio : public testing::TestWithParam<RatioCase>
{
};

TEST_P(RectangleRatio, DependsOnTheOrder)
{
    const RatioCase& c = GetParam();
    const Rect a = box(c.r1[0], c.r1[1], c.r1[2], c.r1[3]);
    const Rect b = box(c.r2[0], c.r2[1], c.r2[2], c.r2[3]);
    EXPECT_DOUBLE_EQ(rectangle_intersect_ratio(a.get(), b.get()), c.ratio);
    EXPECT_DOUBLE_EQ(rectangle_intersect_ratio_strict(a.get(), b.get()), c.strict);
}

// SmallFirst has 100 pixels inside 400: the plain ratio is 100 / 100 = 1, the strict one (400 -
// 100 + 100) / 100 = 4. In SmallPartlyOverlapping, columns 36..39 and rows 0..9 give the 40 common
// pixels.
INSTANTIATE_TEST_SUITE_P(
    Ratios, RectangleRatio,
    testing::Values(RatioCase{"Equal", {0, 0, 9, 9}, {0, 0, 9, 9}, 1.0, 1.0},
                    RatioCase{"SmallFirst", {5, 5, 14, 14}, {0, 0, 19, 19}, 1.0, (400 - 100 + 100) / 100},
                    RatioCase{"LargeFirst", {0, 0, 19, 19}, {5, 5, 14, 14}, 0.25, 0.25},
                    RatioCase{"SmallInsideLarge", {0, 0, 9, 9}, {0, 0, 39, 39}, 1.0, 16.0},
                    RatioCase{"SmallPartlyOverlapping", {0, 0, 39, 39}, {36, 0, 45, 9}, 40.0 / 1600, 1.0},
                    RatioCase{"Disjoint", {0, 0, 4, 4}, {10, 10, 14, 14}, 0.0, 0.0}),
    [](const testing::TestParamInfo<RatioCase>& i) { return std::string(i.param.name); });

TEST(Rectangle, Distances)
{
    const Rect a = box(0, 0, 9, 9), b = box(20, 0, 29, 9), c = box(13, 14, 20, 20);
    // From a to b the gap is 20 - 9 = 11 columns. From a to c it is 13 - 9 = 4 columns and 14 - 9
    // = 5 rows, hence the root of 16 + 25 = 41.
    EXPECT_EQ(rectangle_distance(a.get(), b.get()), 11);
    EXPECT_EQ(rect_distance(a.get(), b.get()), 11.0);
    EXPECT_NEAR(rect_distance(a.get(), c.get()), std::sqrt(41.0), 1e-12);
    EXPECT_EQ(rectangle_distance(a.get(), a.get()), 0);
    EXPECT_EQ(rectangle_distance(a.get(), nullptr), -1);
    EXPECT_EQ(rectangle_distance(box(0, 0, 0, 9).get(), box(5, 20, 5, 29).get()), 11)
        << "a one-column box adds no horizontal term";
    // This is the offset between the two equal boxes, 20 columns, and not the gap of 11.
    EXPECT_FLOAT_EQ(rectangle_exact_distance(a.get(), b.get()), 20.0f);
    EXPECT_EQ(rectangle_exact_distance(nullptr, b.get()), -1.0f);
}

TEST(Parallelepiped, LimitsAndSides)
{
    parallelepiped p{};
    // Base P1 (0,0), P2 (3,0), P3 (3,4); image points of four edges.
    p.v[4] = 3;
    p.v[6] = 3;
    p.v[7] = 4;
    double w = 0, l = 0;
    get_w_l(&p, &w, &l);
    EXPECT_DOUBLE_EQ(w, 4.0);
    EXPECT_DOUBLE_EQ(l, 3.0);

    // A: (10,50) (30,60) (50,50) (30,40); B 20 rows higher.
    const double a[8] = {10, 50, 30, 60, 50, 50, 30, 40};
    for (int i = 0; i < 8; ++i) {
        p.v[8 + i] = a[i];
        // Odd entries are row numbers, so (10,50) becomes (10,30) in B.
        p.v[16 + i] = a[i] - (i % 2 ? 20 : 0);
    }
    int lim[4][4], count[4], which[4];
    get_parall_limits(&p, lim, count, which);
    // The slots stand for left, bottom, right and top: edge 0 has the smallest column, edge 1 the
    // largest row, edge 2 the largest column and edge 3 the smallest row.
    EXPECT_EQ(std::vector<int>(which, which + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(count, count + 4), (std::vector<int>{1, 1, 1, 1}));

    // Every point on one column: edge 0 keeps both side limits.
    for (int i = 0; i < 4; ++i)
        p.v[8 + 2 * i] = p.v[16 + 2 * i] = 7;
    get_parall_limits(&p, lim, count, which);
    EXPECT_EQ(which[0], 0);
    EXPECT_EQ(which[2], 0);
    EXPECT_EQ(lim[0][0], 1);
    EXPECT_EQ(lim[0][2], 1);

    // The arrays still hold the previous result, so the reset has to write zeros as well as ones.
    init_parall_limits(lim, count, which);
    EXPECT_EQ(lim[2][2], 1);
    EXPECT_EQ(lim[2][1], 0);
    std::unique_ptr<parallelepiped, void (*)(parallelepiped*)> copy(copy_parallelepiped(&p), free_parallelepiped);
    EXPECT_EQ(copy->v[8], 7);
    EXPECT_EQ(copy_parallelepiped(nullptr), nullptr);
}

// ---------------------------------------------------------------- math

TEST(MathHelpers, RoundingClampingAndComparing)
{
    // Halves go toward zero on both sides: 2.5 gives 2 and -2.5 gives -2.
    const std::pair<double, int> rounds[] = {{2.5, 2}, {2.6, 3}, {-2.5, -2}, {-2.6, -3}, {0.0, 0}, {-0.4, 0}, {7.49, 7}};
    for (const auto& r : rounds)
        EXPECT_EQ(math::roundInt(r.first), r.second) << r.first;
    // Limits a value to 0..1 and leaves those in between unchanged.
    EXPECT_EQ(math::ceilOrFloor(-0.5), 0.0);
    EXPECT_EQ(math::ceilOrFloor(1.5), 1.0);
    EXPECT_EQ(math::ceilOrFloor(0.25), 0.25);
    EXPECT_TRUE(math::areEqual(1.0, 1.0 + 1e-11));
    EXPECT_FALSE(math::areEqual(1.0, 1.0 + 1e-9));
    EXPECT_EQ(math::gaussian(0, 1, 0), 1.0);
    EXPECT_DOUBLE_EQ(math::gaussian(2, 2, 4), std::exp(-0.5));
    EXPECT_EQ(math::max(2, -3), 2);
    EXPECT_EQ(math::min(2.5, -3.5), -3.5);
}

TEST(MathHelpers, TextToBoolean)
{
    // A leading 0, or one of three spellings of false as a prefix, reads as false; other text
    // reads as true, including the empty string and a 0 after a space.
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"FALSE", false}, {"False", false}, {"falsehood", false}, {"0", false}, {"0x1", false},
        {"fals", true},   {"no", true},     {" 0", true},     {"", true},          {"fAlse", true}, {"1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(atob(c.first), c.second) << '"' << c.first << '"';
}

TEST(StampRecords, CamStampIsZeroedAndTimeStampReadsMinusOne)
{
    JpegHeader h;
    // The filler is neither 0 nor -1 in any field, so a member left untouched would be seen.
    std::memset(&h, 0x5a, sizeof h);
    init_JpegHeader_st(&h);
    EXPECT_EQ(h.cam_stamp.camera, 0);
    EXPECT_EQ(h.cam_stamp.frame, 0);
    EXPECT_EQ(h.time_stamp.year, -1);
    EXPECT_EQ(h.time_stamp.millisecond, -1);
}
