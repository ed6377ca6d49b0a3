/*
 * Draws small masks as text rows, runs them through the run-length segmenter and compares the
 * outcome with hand-worked runs, boxes, counters and pool sizes. Most tests build a segmenter for
 * the mask's size, segment one or more frames with it, then look both at the returned blob list
 * and at the state left in the segmenter: its encoded lines, regions and statistics. That state
 * carries over from frame to frame, so the order of the segmentation calls is part of what several
 * tests check. The later tests call the list, sub-region, run-list and painting functions
 * directly, without going through the blob boxes.
 */
#include "MaskHelpers.h"

#include "ConsoleOutput.h"
#include "MV_RLEsegm.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

using namespace mebo;
using rleTest::Box;
using rleTest::boxes;
using rleTest::mask;
using rleTest::segmenter;

namespace
{

// Reads back the encoding left in the segmenter, so the row must have been encoded first. An empty
// row has a count of 0 and yields an empty vector without its run array being touched.
std::vector<std::pair<int, int>> runsOfRow(const MV_RLEsegmPtr& s, int y)
{
    std::vector<std::pair<int, int>> out;
    const RLEline& line = *s->rle_img->lines[y];
    for (int k = 0; k < line.count; ++k)
        out.emplace_back(line.runs[k]->xbegin, line.runs[k]->xend);
    return out;
}

// Gives the head of the blob list, which is null when no component is kept.
RLEblobPtr segmentMask(const cv::Mat& m, const MV_RLEsegmPtr& s)
{
    return RLEsegm_segmentVYR(m, s);
}

} // namespace

// ---------------------------------------------------------------- row encoding

struct RowCase
{
    const char* name;
    std::string row;
    // The bounds are inclusive, as are both ends of each expected run: columns 2, 3 and 4 make {2,
    // 4}. With xmin above xmax the region is empty.
    int xstep, xmin, xmax;
    std::vector<std::pair<int, int>> runs;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RowCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class RowEncoding : public testing::TestWithParam<RowCase>
{
};

TEST_P(RowEncoding, RunsCoverTheSampledForeground)
{
    const RowCase& c = GetParam();
    // The segmenter is one row high, and the row is encoded directly, so neither row probing nor
    // labelling takes part in the result.
    auto s = segmenter(static_cast<int>(c.row.size()), 1, c.xstep);
    RLEsegm_set_ROI(c.xmin, 0, c.xmax, 0, s);
    s->RLEsegm_build_RLElineVYR(0, mask({c.row}));
    EXPECT_EQ(runsOfRow(s, 0), c.runs);
}

// With a step above 1 the run ends come from the samples, not from the exact pixels. For
// "......######......" at step 3, columns 0 and 3 are background, 6 and 9 foreground, 12
// background: the run starts at 3 + 1 = 4 and ends at 12 - 1 = 11, though the foreground is 6 to
// 11. At step 4, "......#####" starts at 4 + 1 = 5 and still reaches xmax, 10, which is no
// multiple of 4.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowEncoding,
    testing::Values(
        RowCase{"StepOneExact", "..###..#.##", 1, 0, 10, {{2, 4}, {7, 7}, {9, 10}}},
        RowCase{"LongRunsAcrossWords", "...####################...#########", 1, 0, 33, {{3, 22}, {26, 33}}},
        RowCase{"RoiCutsRuns", "#####...####", 1, 2, 9, {{2, 4}, {8, 9}}},
        RowCase{"ReachesXmaxOffTheStep", "......#####", 4, 0, 10, {{5, 10}}},
        RowCase{"AfterBackgroundStartsPastLastBackgroundSample", "......######......", 3, 0, 17, {{4, 11}}},
        RowCase{"BeginningAtXminStartsAtXmin", "#######.........", 3, 0, 15, {{0, 8}}},
        RowCase{"EmptyRoi", "##########", 1, 6, 5, {}},
        RowCase{"MaskNarrowerThanRoi", "....##", 1, 0, 40, {{4, 5}}}),
    [](const testing::TestParamInfo<RowCase>& i) { return std::string(i.param.name); });

TEST(RowEncoding, RowsOfAnEmptyRoiHoldNoRun)
{
    auto s = segmenter(8, 3);
    // The left bound 5 lies beyond the right bound 4, so the full rows must give neither runs nor
    // a blob.
    RLEsegm_set_ROI(5, 0, 4, 2, s);
    EXPECT_EQ(segmentMask(mask({"########", "########", "########"}), s), nullptr);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(s->rle_img->lines[y]->count, 0);
}

// ---------------------------------------------------------------- probing

TEST(RowProbing, BandWithoutProbedRowIsNotSeen)
{
    // With a step of 4 the rows 8 and 12 are probed, and the band 9 to 11 fits between them. No
    // run is stored at all, so the component is missed at encoding rather than filtered out later.
    std::vector<std::string> rows(20, "........");
    for (int y = 9; y <= 11; ++y)
        rows[y] = "..####..";
    auto s = segmenter(8, 20, 1, 4);
    EXPECT_EQ(segmentMask(mask(rows), s), nullptr);
    EXPECT_EQ(s->seg_used, 0);
}

TEST(RowProbing, ProbedBandIsFilledBackThenFollowedDown)
{
    // The band now reaches row 12, a multiple of 4, so the probe hits it and the whole band is
    // recovered: 5 rows of 4 pixels, area 20.
    std::vector<std::string> rows(20, "........");
    for (int y = 9; y <= 13; ++y)
        rows[y] = "..####..";
    auto s = segmenter(8, 20, 1, 4);
    const auto found = boxes(segmentMask(mask(rows), s));
    EXPECT_EQ(found, (std::vector<Box>{{2, 9, 5, 13, 20}}));
    // Encoding order: the probe, the rows above it back to the band's top,
    // then the rows below until the first empty one.
    std::vector<std::pair<int, int>> order;
    // Each band row holds one run, and the line's first gives that run's place in storage order,
    // so sorting by it recovers the order in which rows were encoded. Rows without a run array or
    // with no runs are skipped.
    for (int y = 0; y < 20; ++y)
        if (s->rle_img->lines[y]->runs && s->rle_img->lines[y]->count > 0)
            order.emplace_back(s->rle_img->lines[y]->first, y);
    std::sort(order.begin(), order.end());
    std::vector<int> encoded;
    for (const auto& o : order)
        encoded.push_back(o.second);
    EXPECT_EQ(encoded, (std::vector<int>{12, 11, 10, 9, 13}));
    EXPECT_EQ(s->rle_img->lines[14]->count, 0);
    EXPECT_NE(s->rle_img->lines[14]->runs, nullptr) << "row 14 was read and ended the band";
}

// ---------------------------------------------------------------- labelling

struct LabelCase
{
    const char* name;
    std::vector<std::string> rows;
    std::vector<Box> blobs; // in list order
};

void PrintTo(const LabelCase& c, std::ostream* os)
{
    *os << c.name;
}

class Labelling : public testing::TestWithParam<LabelCase>
{
};

TEST_P(Labelling, ComponentsComeOutInOrderOfTheirFirstPixel)
{
    // The list is compared in order, not as a set: the component whose topmost row comes first
    // leads, and on the same row the leftmost one does.
    const LabelCase& c = GetParam();
    const cv::Mat m = mask(c.rows);
    auto s = segmenter(m.cols, m.rows);
    EXPECT_EQ(boxes(segmentMask(m, s)), c.blobs);
}

// Components are 4-connected, so pixels meeting only at a corner stay apart. In the staircase case
// the three arms look separate until the bottom row joins them, and the areas must then add up: 3
// + 3 + 9 = 15.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Labelling,
    testing::Values(
        LabelCase{"CornerTouchIsTwoComponents", {"##..", "..##"}, {{0, 0, 1, 0, 2}, {2, 1, 3, 1, 2}}},
        LabelCase{"OneColumnOverlapIsOne", {"###.", "..##"}, {{0, 0, 3, 1, 5}}},
        LabelCase{"EmptyRowSeparates", {"##", "..", "##"}, {{0, 0, 1, 0, 2}, {0, 2, 1, 2, 2}}},
        LabelCase{"SameRowLeftFirst", {"....", "#..#", "#..#"}, {{0, 1, 0, 2, 2}, {3, 1, 3, 2, 2}}},
        LabelCase{"HigherComponentFirst", {"....#", "#...#", "#.#..", "#.#.."},
                  {{4, 0, 4, 1, 2}, {0, 1, 0, 3, 3}, {2, 2, 2, 3, 2}}},
        LabelCase{"StaircaseMergesLate", {"#...#...#", "#...#...#", "#########"}, {{0, 0, 8, 2, 15}}},
        LabelCase{"SpiralJoinsThroughManyMerges",
                  {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.#...#", "#.#####"},
                  {{0, 0, 6, 5, 27}}}),
    [](const testing::TestParamInfo<LabelCase>& i) { return std::string(i.param.name); });

// The U's top row is not the frame's first row with runs: on that row every
// run but the rightmost counts a hole toward its neighbour (tested below).
TEST(Labelling, UShapeIsDescribedByItsLeftArmAndCountsNoHole)
{
    // The lone pixel on row 0 takes region 0, so the U's arms become regions 1 and 2 on row 1. Row
    // 3 joins them: region 2 is absorbed and region 1 remains as the blob's only father.
    auto s = segmenter(7, 4);
    const RLEblobPtr head = segmentMask(mask({"......#", "#...#..", "#...#..", "#####.."}), s);
    ASSERT_EQ(boxes(head), (std::vector<Box>{{6, 0, 6, 0, 1}, {0, 1, 4, 3, 9}}));
    const RLEblobPtr u = head->next;
    EXPECT_EQ(u->nb_fathers, 1);
    EXPECT_EQ(u->fathers[0], 1) << "the left arm's region";
    EXPECT_EQ(RLEsegm_get_region(u->fathers[0], s)->holes, 0);
    EXPECT_NE(RLEsegm_get_region(2, s)->absorbed_into, nullptr);
    // Centroids are truncated to whole pixels: the x sum 18 over 9 pixels gives 2, the y sum 21
    // over 9 also gives 2.
    EXPECT_EQ(u->xcentroid, 18 / 9);
    EXPECT_EQ(u->ycentroid, (1 * 2 + 2 * 2 + 3 * 5) / 9);
    EXPECT_EQ(u->sum_pix, 9.0);
}

TEST(Labelling, RingCountsOneHole)
{
    // The top row is a single run without a right neighbour, so the one hole counted here comes
    // from the enclosed gap.
    auto s = segmenter(5, 4);
    const RLEblobPtr head = segmentMask(mask({"#####", "#...#", "#...#", "#####"}), s);
    ASSERT_EQ(blob_list_number(head), 1);
    EXPECT_EQ(RLEsegm_get_region(head->fathers[0], s)->holes, 1);
}

TEST(Labelling, FirstRowRunsCountHolesTowardTheirRightNeighbour)
{
    // Nothing encloses the two gaps in this row, yet the first two regions each count a hole, and
    // region 0 points to region 1 as its hole. Code reading the hole counts has to allow for this
    // on the first row with runs.
    auto s = segmenter(8, 2);
    const RLEblobPtr head = segmentMask(mask({"#.##.###", "........"}), s);
    ASSERT_EQ(blob_list_number(head), 3);
    std::vector<int> holes;
    for (RLEblob* b = head.get(); b; b = b->next.get())
        holes.push_back(RLEsegm_get_region(b->fathers[0], s)->holes);
    EXPECT_EQ(holes, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(RLEsegm_get_region(0, s)->hole, RLEsegm_get_region(1, s));
}

struct FilterCase
{
    const char* name;
    // A component is kept when its width and its height both reach minDim and its area reaches
    // minArea; 0 switches a limit off.
    int minDim, minArea;
    bool kept;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class SizeFilter : public testing::TestWithParam<FilterCase>
{
};

// A 3 x 4 component of 11 pixels.
TEST_P(SizeFilter, LimitsAreInclusive)
{
    const FilterCase& c = GetParam();
    // The component is 3 wide, 4 high and has 3 + 3 + 3 + 2 = 11 pixels. A minDim of 4 drops it
    // because of its width, although its height passes.
    auto s = segmenter(5, 6, 1, 1, c.minDim, c.minArea);
    const cv::Mat m = mask({".....", ".###.", ".###.", ".###.", ".##..", "....."});
    EXPECT_EQ(blob_list_number(segmentMask(m, s)), c.kept ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, SizeFilter,
                         testing::Values(FilterCase{"AreaAtLimit", 0, 11, true},
                                         FilterCase{"AreaOneOver", 0, 12, false},
                                         FilterCase{"WidthAtLimit", 3, 0, true},
                                         FilterCase{"HeightOverWidth", 4, 0, false}),
                         [](const testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

TEST(Segmentation, ForegroundOutsideTheRoiGivesNothingAndResetsStatistics)
{
    auto s = segmenter(6, 6);
    const cv::Mat m = mask({"######", "#.....", "#.....", "#.....", "#.....", "#....."});
    ASSERT_NE(segmentMask(m, s), nullptr);
    EXPECT_EQ(s->nb_blobs_cur, 1);
    // The statistic adds up bounding boxes, not pixels: the 11-pixel shape spans 6 x 6 = 36.
    EXPECT_EQ(s->boxes_cur, 36);
    RLEsegm_set_ROI(1, 1, 5, 5, s);
    EXPECT_EQ(segmentMask(m, s), nullptr);
    EXPECT_EQ(s->nb_blobs_cur, 0);
    EXPECT_EQ(s->boxes_cur, 0);
    // Even a frame that finds nothing moves the former current values to the previous ones.
    EXPECT_EQ(s->nb_blobs_prev, 1);
    EXPECT_EQ(s->boxes_prev, 36);
}

TEST(Segmentation, RectangleRatiosAreDividedByTheirArea)
{
    auto s = segmenter(4, 2);
    // The ratio 20 is divided by 2 x 5 = 10. The map is keyed by the rectangle's address, so the
    // same object has to be used for storing and for looking up.
    rectangle r{0, 0, 1, 1, 2, 5};
    s->rect_ratios[&r] = 20.0;
    segmentMask(mask({"....", "...."}), s);
    EXPECT_EQ(s->rect_ratios[&r], 20.0) << "a frame without runs leaves them";
    segmentMask(mask({"#...", "...."}), s);
    EXPECT_EQ(s->rect_ratios[&r], 2.0);
}

TEST(Segmentation, MaskOfAnotherKindOrSizeIsReadSafely)
{
    // The mask is smaller than the 100 x 100 segmenter, and its component touches the mask's last
    // column, 39, and last row, 49. Scanning must stop at the mask's own edges to give this box.
    auto s = segmenter(100, 100);
    cv::Mat small(50, 40, CV_8UC1, cv::Scalar(0));
    small(cv::Rect(30, 45, 10, 5)).setTo(255);
    EXPECT_EQ(boxes(segmentMask(small, s)), (std::vector<Box>{{30, 45, 39, 49, 50}}));

    const cv::Mat colour(100, 100, CV_8UC3, cv::Scalar(255, 255, 255));
    // A three-channel mask of the right size is refused with a null list and a message on the
    // error stream.
    const auto printed = vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(segmentMask(colour, s), nullptr); });
    EXPECT_NE(printed.err.find("one byte per pixel"), std::string::npos);

    // A view into a larger mask is read row by row through its own stride.
    cv::Mat big(120, 140, CV_8UC1, cv::Scalar(255));
    const cv::Mat view = big(cv::Rect(20, 10, 100, 100));
    EXPECT_EQ(boxes(segmentMask(view, s)), (std::vector<Box>{{0, 0, 99, 99, 10000}}));
}

// ---------------------------------------------------------------- pools

TEST(BlobPool, BeyondItsSizeTheLastBlobIsReusedAndReported)
{
    // Gives 2001 one-pixel components at the even columns 0 to 4000, one more than the blob pool
    // serves.
    std::string row;
    for (int i = 0; i < 2001; ++i)
        row += "#.";
    auto s = segmenter(static_cast<int>(row.size()), 1);
    RLEblobPtr head;
    const auto printed = vyrTest::ConsoleOutput::of([&] { head = segmentMask(mask({row}), s); });
    EXPECT_EQ(printed.err, "RLEsegm_get_new_blob(): too many blobs !Last blob reused.\n");
    const auto found = boxes(head);
    ASSERT_EQ(found.size(), 2000u);
    EXPECT_EQ(found.back(), (Box{4000, 0, 4000, 0, 1})) << "the last blob describes the last region";
    // This counter includes the component that had to reuse a blob, while the list and
    // nb_blobs_cur stop at 2000.
    EXPECT_EQ(s->nb_blobs, 2001);
    EXPECT_EQ(s->nb_blobs_cur, 2000);
}

TEST(BlobPool, TrimmedAfterAFrameThatUsedFarFewer)
{
    // The row is 80 columns wide whatever n is, so the segmenter keeps its size and its pool
    // across the frames.
    const auto dots = [](int n) {
        std::string row;
        for (int i = 0; i < 40; ++i)
            row += i < n ? "#." : "..";
        return mask({row});
    };
    auto s = segmenter(80, 1);
    segmentMask(dots(40), s);
    ASSERT_EQ(s->blob_alloc, 40);
    segmentMask(dots(25), s);
    segmentMask(dots(1), s); // the reset of this frame trims after the 25-blob frame
    EXPECT_EQ(s->blob_alloc, 24);
    EXPECT_EQ(s->blob_pool[24], nullptr);
    segmentMask(dots(15), s);
    // Trimming happens at the start of a frame and looks at the one before, so this extra frame is
    // needed to show what the 15-blob frame led to.
    segmentMask(dots(1), s);
    EXPECT_EQ(s->blob_alloc, 24) << "a frame below 20 blobs trims nothing";
}

// A checkerboard has no two 4-connected pixels: 153600 runs and regions on
// 640 x 480, beyond both pools. A solid block below it must still come out
// whole, also in the frame after the pools grew.
TEST(Pools, GrowWhenAFrameNeedsMoreRunsOrRegions)
{
    cv::Mat m(480, 640, CV_8UC1, cv::Scalar(0));
    for (int y = 0; y < 400; ++y)
        for (int x = (y % 2); x < 640; x += 2)
            m.at<unsigned char>(y, x) = 255;
    m(cv::Rect(100, 410, 60, 50)).setTo(255);
    // The minimum area of 100 drops the single pixels, so only the block becomes a blob, while the
    // run and region pools still have to hold all of them.
    auto s = segmenter(640, 480, 1, 1, 0, 100);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_EQ(boxes(segmentMask(m, s)), (std::vector<Box>{{100, 410, 159, 459, 3000}})) << "frame " << frame;
        // 400 rows of 320 single-pixel runs and one run for each of the block's 50 rows make
        // 128050 runs. The block adds just one region, hence 128001. The second frame must give
        // the same figures, so the counters start afresh.
        EXPECT_EQ(s->seg_used, 400 * 320 + 50);
        EXPECT_EQ(s->reg_used, 400 * 320 + 1);
    }
    EXPECT_GE(s->seg_pool.size(), 128050u);
    EXPECT_GE(s->reg_pool.size(), 128001u);
}

// ---------------------------------------------------------------- blob list

TEST(BlobList, AppendPrependAndRemoveKeepBothEnds)
{
    auto s = segmenter(4, 1);
    // Blobs taken from the pool are not yet in the list; the calls below link them as a, b, c.
    const RLEblobPtr a = RLEsegm_get_new_blob(s), b = RLEsegm_get_new_blob(s), c = RLEsegm_get_new_blob(s);
    RLEsegm_blob_list_append(b, s);
    RLEsegm_blob_list_append(c, s);
    RLEsegm_blob_list_append_to_head(a, s);
    EXPECT_EQ(s->list_first, a);
    EXPECT_EQ(s->list_last, c);
    // The backward link is weak and has to be locked, while next keeps the following blob alive;
    // two owning links would form a cycle.
    EXPECT_EQ(b->prev.lock(), a);
    EXPECT_EQ(RLEsegm_get_blobs_number(s), 3);

    // Removal is tried in the middle, then at the tail, then on the last remaining blob, because
    // each case updates different ends of the list.
    RLEsegm_blob_list_remove_blob(b, s);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->prev.lock(), a);
    RLEsegm_blob_list_remove_blob(c, s);
    EXPECT_EQ(s->list_last, a);
    RLEsegm_blob_list_remove_blob(a, s);
    EXPECT_EQ(s->list_first, nullptr);
    EXPECT_EQ(RLEsegm_get_blobs_number(s), 0);
}

// ---------------------------------------------------------------- queries

TEST(SubRegion, SumsAndLimitsOfTheClippedRuns)
{
    auto s = segmenter(8, 5);
    const RLEblobPtr head = segmentMask(mask({"........", ".######.", ".##..##.", ".######.", "........"}), s);
    ASSERT_EQ(blob_list_number(head), 1);
    const int r = head->fathers[0];
    double sx = 0, sy = 0;
    // Rows 1-2, columns 2-5: (2..5 on row 1) and (2, 5 on row 2).
    EXPECT_EQ(subregion_get_sumxsumy(r, 2, 1, 5, 2, sx, sy, s), 6);
    // The x sum is 14 from row 1 plus 7 from row 2, 21 in all; the y sum is 4 + 4 = 8.
    EXPECT_EQ(sx, 2 + 3 + 4 + 5 + 2 + 5);
    EXPECT_EQ(sy, 4 * 1 + 2 * 2);
    EXPECT_EQ(subregion_get_sumx(r, 2, 1, 5, 2, s), sx);
    EXPECT_EQ(subregion_get_sumy(r, 2, 1, 5, 2, s), sy);
    // A box whose top row lies below its bottom row counts no pixels.
    EXPECT_EQ(subregion_get_sumxsumy(r, 2, 3, 5, 2, sx, sy, s), 0);

    int left = 0, right = 0;
    // The limits are clipped to the box: the region's runs go from 1 to 6, but the answer is 2 and
    // 5.
    EXPECT_EQ(subregion_get_xlimit(r, 2, 1, 5, 3, left, right, s), 1);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(subregion_get_xlimit(r, 0, 0, 7, 4, left, right, s), -1) << "no run reaches past the box";

    int top = -7, bottom = -7;
    // Row 2 has a gap at columns 3 and 4, but the limits still span rows 1 to 3: a gap between
    // them does not end the search.
    EXPECT_EQ(subregion_get_ylimit(r, 3, 0, 4, 4, top, bottom, s), 1);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 3);
    // The value -7 marks the outputs, to show that a box without any foreground returns -1 and
    // leaves both as they were.
    top = bottom = -7;
    EXPECT_EQ(subregion_get_ylimit(r, 3, 2, 4, 2, top, bottom, s), -1);
    EXPECT_EQ(top, -7);
    EXPECT_EQ(bottom, -7);
    // Region indices run from 0 to reg_used - 1; the first one past the end gives null.
    EXPECT_EQ(RLEsegm_get_region(s->reg_used, s), nullptr);
}

// ---------------------------------------------------------------- records

TEST(RunList, EqualKeyGoesBeforeTheExistingNode)
{
    // Nodes are kept in ascending order of xbegin. An insertion may put the new node in front, as
    // with 1, so the returned head must replace the old one.
    segment_list* list = insert_in_seg_list(nullptr, 5, 6, nullptr);
    list = insert_in_seg_list(list, 9, 9, nullptr);
    list = insert_in_seg_list(list, 5, 8, nullptr);
    list = insert_in_seg_list(list, 1, 2, nullptr);
    list = insert_in_seg_list(list, 7, 7, nullptr);
    std::vector<std::pair<int, int>> order;
    for (segment_list* n = list; n; n = n->next)
        order.emplace_back(n->xbegin, n->xend);
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{1, 2}, {5, 8}, {5, 6}, {7, 7}, {9, 9}}));
    free_segment_list(list);
}

TEST(RunLengthImage, PaintsItsRunsIntoARawBuffer)
{
    auto s = segmenter(6, 2);
    segmentMask(mask({".##..#", "#....."}), s);
    // The filling of 7 shows that only runs are written, as 255: background bytes keep their old
    // value, so a caller wanting a clean image must clear the buffer first. The pixel at column 0
    // of row 1 lands at index 1 * 6 + 0 = 6.
    std::vector<unsigned char> buffer(12, 7);
    EXPECT_EQ(RLEimage_to_binary_raw_gray(s->rle_img, buffer.data()), 0);
    EXPECT_EQ(buffer, (std::vector<unsigned char>{7, 255, 255, 7, 7, 255, 255, 7, 7, 7, 7, 7}));
    const auto printed = vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(RLEimage_to_binary_raw_gray(s->rle_img, nullptr), -1); });
    EXPECT_NE(printed.err.find("MUST be allocated"), std::string::npos);
}

TEST(Segmenter, ObserversHearOfEveryEncoding)
{
    // The checks inside notify run during segmentation, so the message is examined while it is
    // delivered.
    struct Counter : Observer<CSegmentMessage>
    {
        int calls = 0;
        MV_RLEsegm* sender = nullptr;
        void notify(const CSegmentMessage& m) override
        {
            ++calls;
            sender = m.sender;
            EXPECT_EQ(m.type, 1);
            EXPECT_EQ(m.param1, -1);
        }
    } counter;
    auto s = segmenter(4, 1);
    s->addObserver(&counter);
    segmentMask(mask({"#..."}), s);
    segmentMask(mask({"...."}), s);
    // The second mask is empty, yet its encoding is announced too.
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(counter.sender, s.get());
    // The observer was registered by address, so it is taken off again while the counter still
    // exists.
    s->removeObserver(&counter);
}

TEST(Segmenter, FreedPrivatePartLeavesASegmenterThatStillWorks)
{
    auto s = segmenter(4, 2);
    segmentMask(mask({"##..", "...."}), s);
    RLEsegm_free_private(s);
    // The private part has to be set up again before the next frame. The bounds go in as xmin,
    // xmax, ymin, ymax, then the size, unlike RLEsegm_set_ROI, which takes xmin, ymin, xmax, ymax.
    RLEsegm_init_privateVYR(s, 0, 3, 0, 1, 4, 2);
    EXPECT_EQ(boxes(segmentMask(mask({"..##", "..##"}), s)), (std::vector<Box>{{2, 0, 3, 1, 4}}));
}
