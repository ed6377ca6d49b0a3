// Contour-based head detection on a drawn silhouette, and its scoring and
// filter limits.

#include "ContourHeadDetection.h"
#include "DepthSegmentation.h"
#include "ObjectContours.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace contourHead;

namespace {

// Head disc on a neck and shoulders, drawn into a foreground map and
// segmented, 9 mm per pixel.
struct Silhouette
{
    TOMatrix<int> depth, fg, labels;
    DepthObj obj;
    Silhouette(int headX, int headY, int headRadius)
    {
        depth.init(200, 200, 3000);
        fg.init(200, 200, 2);
        for (int r = 0; r < 200; ++r)
            for (int c = 0; c < 200; ++c) {
                const bool head = (c - headX) * (c - headX) + (r - headY) * (r - headY) <= headRadius * headRadius;
                // The neck bridges the rows between disc and shoulders: with radius 11 the disc
                // ends at headY + 11 and the body starts at headY + 20. Without it the head would
                // be a separate region, and the object taken below could lack it.
                const bool neck = c >= headX - 5 && c <= headX + 5 && r >= headY && r <= headY + 22;
                // Stopping at row 197 keeps a background margin, so the silhouette does not touch
                // the map's bottom edge.
                const bool body = c >= headX - 32 && c <= headX + 32 && r >= headY + 20 && r < 198;
                if (head || neck || body)
                    fg.set(c, r, 1);
            }
        std::list<DepthObj> objs;
        segmentation::segmentDepthImg(depth, fg, labels, objs, 300);
        // Copied because the list is local to the constructor; front() needs the segmentation to
        // have found at least one object.
        obj = objs.front();
        segmentation::constructBorder(obj);
        // The world box is the pixel box times 9, so dividing their widths gives back exactly 9 mm
        // per pixel.
        obj.worldBbox = Rect(0, 0, 9 * (obj.bbox.xBottom - obj.bbox.xTop), 9 * (obj.bbox.yBottom - obj.bbox.yTop));
    }
};

} // namespace

TEST(ContourHead, FindsTheHeadOfASilhouette)
{
    struct Case
    {
        int x, y, radius;
    };
    // At 9 mm per pixel these radii are 99, 108 and 81 mm.
    for (const Case& k : {Case{100, 40, 11}, Case{90, 60, 12}, Case{110, 30, 9}}) {
        Silhouette s(k.x, k.y, k.radius);
        std::list<HeadCenter> candidates;
        // A stale score, to show that detection resets the object's own score and leaves results
        // in the candidate list.
        s.obj.headCenter.score = 0.5f;
        detectPossibleHeadPositions(s.labels, s.obj, candidates);
        EXPECT_FLOAT_EQ(s.obj.headCenter.score, 0.f);
        ASSERT_FALSE(candidates.empty()) << k.x << "," << k.y;
        double nearest = 1e9;
        for (const HeadCenter& c : candidates) {
            // Candidates elsewhere on the contour are tolerated if valid; only the nearest one has
            // to lie on the drawn head.
            nearest = std::min(nearest, std::hypot(c.pos.x - k.x, c.pos.y - k.y));
            EXPECT_TRUE(isValidHeadCenter(c));
            EXPECT_GE(c.score, 0.f);
            EXPECT_LE(c.score, 0.07f);
        }
        EXPECT_LE(nearest, k.radius * 0.8) << k.x << "," << k.y; // inside the head
    }
}

TEST(ContourHead, ShortContourOrNoWidthLeavesTheCandidates)
{
    DepthObj obj;
    // Left and right are both 10, so the box has no width to derive a scale from.
    obj.bbox = Rect(10, 10, 10, 40);
    std::list<HeadCenter> candidates(1);
    TOMatrix<int> labels;
    labels.init(50, 50, 2);
    detectPossibleHeadPositions(labels, obj, candidates);
    EXPECT_EQ(candidates.size(), 1u);
    std::vector<int> angles;
    // Nine points are fewer than twice 5; the next call has enough points but a zero distance.
    EXPECT_FALSE(computePointAngles(5, std::vector<Pos>(9), angles));
    EXPECT_FALSE(computePointAngles(0, std::vector<Pos>(9), angles));
}

TEST(ContourHead, ScoresValidityAndMergeDistance)
{
    struct Case
    {
        int cover;
        bool valid;
        float score;
    };
    // Covers 12 to 32 are valid, both ends included, though the score is 0 there. It rises
    // linearly to 0.07 at 28 (20 is halfway, 0.035), then falls faster, losing 0.0175 per step.
    for (const Case& k : {Case{11, false, 0.f}, Case{12, true, 0.f}, Case{20, true, 0.035f}, Case{28, true, 0.07f},
                          Case{29, true, 0.0525f}, Case{32, true, 0.f}, Case{33, false, 0.f}}) {
        HeadCenter c;
        c.coverCount = k.cover;
        EXPECT_EQ(isValidHeadCenter(c), k.valid) << k.cover;
        EXPECT_NEAR(computeCircleScore(k.cover), k.score, 1e-6) << k.cover;
    }
    // Close when the distance is below a third of the smaller radius in pixels.
    HeadCenter a, b;
    // At 3 mm per pixel, 90 mm is 30 pixels, so the limit is 10 and a distance of exactly 10 is
    // not close. The larger radius would give 13.3 and accept all three.
    a.radius = 90;
    b.radius = 120;
    a.pos = Pos(10, 10);
    for (int dx : {9, 10, 11}) {
        b.pos = Pos(10 + dx, 10);
        EXPECT_EQ(isCloseHeadCenter(3.f, a, b), dx < 10) << dx;
    }
    // A merge weighs positions and radii by their point counts.
    std::list<HeadCenter> list(2);
    list.front().pos = Pos(10, 10);
    list.front().radius = 90;
    list.front().pointCount = 3;
    list.front().score = 0.5f;
    list.back().pos = Pos(14, 10);
    list.back().radius = 100;
    list.back().pointCount = 1;
    mergeHeadCenters(3.f, list);
    ASSERT_EQ(list.size(), 1u);
    // (3 * 10 + 1 * 14) / 4 = 11.
    EXPECT_EQ(list.front().pos, Pos(11, 10));
    // (3 * 90 + 1 * 100) / 4 is 92.5; the fraction is dropped.
    EXPECT_FLOAT_EQ(list.front().radius, 92.f);
    EXPECT_EQ(list.front().pointCount, 4);
    EXPECT_FLOAT_EQ(list.front().score, 0.f);
}

TEST(ContourHead, BodyBelowTheHeadMustBeSolid)
{
    // 10 points on the segment: 3 on the object keep the candidate, 2 do not.
    for (int onObject : {3, 2}) {
        TOMatrix<int> labels;
        labels.init(20, 5, 2);
        for (int c = 0; c < onObject; ++c)
            labels.set(c, 2, 7);
        HeadCenter h;
        h.pos = Pos(0, 2);
        // The segment runs along row 2 from column 0 to 9.
        EXPECT_EQ(isHeadCenterWithNotSolidBody(labels, 9, 2, 7, h), onObject < 3) << onObject;
    }
    TOMatrix<int> labels;
    labels.init(4, 4, 7);
    labels.set(2, 1, 3);
    // Column 0 lies on the map's frame, which counts as border even with no other label beside it.
    EXPECT_TRUE(contours::isBorderPoint(labels, 7, 0, 2));
    // The foreign pixel (2, 1) touches (1, 2) only diagonally, so diagonal neighbours do not
    // count.
    EXPECT_FALSE(contours::isBorderPoint(labels, 7, 1, 2));
    EXPECT_TRUE(contours::isBorderPoint(labels, 7, 1, 1));
    // The foreign pixel itself is not on object 7, and (9, 9) is outside the map; both give false.
    EXPECT_FALSE(contours::isBorderPoint(labels, 7, 2, 1));
    EXPECT_FALSE(contours::isBorderPoint(labels, 7, 9, 9));
}
