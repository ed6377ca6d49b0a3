/*
 * Checks which detected objects removeNoisyObj hands back and in what state. Objects are built
 * with the fixture helpers, filtered against an image of 640 by 480 pixels, and the returned list
 * is compared with the input list, whose objects it shares. Further tests call the box-cover and
 * type predicates directly. The type test changes the global f2f::useClassification, which a
 * filtering call sets back to off.
 */
#include "f2f/DetectionFilter.h"

#include "TrackerFixtures.h"

#include <gtest/gtest.h>

#include <limits>

using f2f::DetectionFilter;
using f2fTest::colourImage;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

// One object and the verdict expected for it. Box and sizes must both pass, so a rejected row
// spoils either the box or one size and leaves the rest acceptable.
struct SizeCase
{
    const char* what;
    cv::Rect box;
    float width, height, depth;
    bool kept;
};

} // namespace

TEST(DetectionFilter, KeepsObjectsByBoxAndSizeWithInclusiveBounds)
{
    // NaN compares false with every bound, so a check that only rejects values below the minimum
    // or above the maximum would let it through; the case below demands rejection.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neighbouring rows pin the limits: width 100 passes and 99.9 fails; a 10 by 10 box has area
    // 100 and passes, while 9 by 11 gives 99 and fails.
    const SizeCase cases[] = {
        {"ordinary person", {10, 10, 40, 80}, 500, 1700, 300, true},
        {"width exactly at the minimum", {10, 10, 40, 80}, 100, 1700, 300, true},
        {"width exactly at the maximum", {10, 10, 40, 80}, 1500, 1700, 300, true},
        {"width just below the minimum", {10, 10, 40, 80}, 99.9f, 1700, 300, false},
        {"too tall, even typed PERSON", {10, 10, 40, 80}, 500, 2600, 300, false},
        {"too deep", {10, 10, 40, 80}, 500, 1700, 1300, false},
        {"height not a number", {10, 10, 40, 80}, 500, nan, 300, false},
        {"box area exactly the minimum", {10, 10, 10, 10}, 500, 1700, 300, true},
        {"box area below the minimum", {10, 10, 9, 11}, 500, 1700, 300, false},
        {"zero width", {10, 10, 0, 500}, 500, 1700, 300, false},
        {"negative width", {10, 10, -40, 500}, 500, 1700, 300, false},
        {"zero height", {10, 10, 500, 0}, 500, 1700, 300, false},
        {"starts right of the image: nothing left once clipped", {640, 10, 40, 80}, 500, 1700, 300, false},
        {"starts below the last row", {10, 480, 40, 80}, 500, 1700, 300, false},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::list<DetectionFilter::Object> objects{person(c.box, {0, 0, 3000}, c.width, c.height, c.depth)};
        const auto kept = DetectionFilter::removeNoisyObj(objects, colourImage(), false, trackerParameters());
        EXPECT_EQ(kept.size(), c.kept ? 1u : 0u);
        // Rejected objects must stay in the caller's list; only the returned list is shorter.
        EXPECT_EQ(objects.size(), 1u);
    }
}

TEST(DetectionFilter, ClipsKeptBoxesToTheImage)
{
    struct Case
    {
        cv::Rect box, clipped;
    };
    // A negative origin moves to 0 without shortening the box: x -5 with width 40 becomes x 0,
    // still 40 wide. The far edges are cut: 620 + 40 passes 640, so 20 columns remain, and 400 +
    // 100 passes 480, so 80 rows remain.
    const Case cases[] = {
        {{-5, 10, 40, 80}, {0, 10, 40, 80}},
        {{620, 400, 40, 100}, {620, 400, 20, 80}},
        {{-20, -30, 700, 600}, {0, 0, 640, 480}},
        {{100, 100, 40, 80}, {100, 100, 40, 80}},
    };
    for (const Case& c : cases) {
        std::list<DetectionFilter::Object> objects{person(c.box)};
        const auto kept = DetectionFilter::removeNoisyObj(objects, colourImage(), false, trackerParameters());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept.front(), objects.front()) << "the same object, clipped in place";
        EXPECT_EQ(kept.front()->getBoundingBox2D(), c.clipped) << c.box;
    }
}

TEST(DetectionFilter, KeepsInputOrderAndCoveredObjectsOnlyWhenAsked)
{
    auto first = person({10, 10, 40, 80});
    // Width 10 is under the minimum of 100, so this object is dropped for its size although its
    // box is fine.
    auto tooSmall = person({100, 10, 40, 80}, {0, 0, 3000}, 10);
    auto twin = person({10, 10, 40, 80});
    auto other = person({300, 10, 40, 80});
    std::list<DetectionFilter::Object> objects{first, tooSmall, twin, other};

    // The lists compare object identity, not boxes, so first and twin are told apart and the order
    // is checked too.
    EXPECT_EQ(DetectionFilter::removeNoisyObj(objects, colourImage(), false, trackerParameters()),
              (std::list<DetectionFilter::Object>{first, twin, other}));
    // Identical boxes cover each other: both go when covered objects are removed.
    EXPECT_EQ(DetectionFilter::removeNoisyObj(objects, colourImage(), true, trackerParameters()),
              (std::list<DetectionFilter::Object>{other}));

    std::list<DetectionFilter::Object> none;
    EXPECT_TRUE(DetectionFilter::removeNoisyObj(none, colourImage(), false, trackerParameters()).empty());
}

TEST(DetectionFilter, CoverIsOneSided)
{
    const cv::Rect outer(0, 0, 100, 100);
    const cv::Rect inner(10, 10, 50, 50);
    // The first argument is the box being covered, the second the one that covers it.
    EXPECT_TRUE(DetectionFilter::coverArea(inner, outer));
    EXPECT_FALSE(DetectionFilter::coverArea(outer, inner));
    EXPECT_TRUE(DetectionFilter::coverArea(outer, outer));
    // Half an overlap is not a cover; disjoint boxes and one-pixel boxes never overlap.
    EXPECT_FALSE(DetectionFilter::coverArea(cv::Rect(0, 0, 100, 100), cv::Rect(50, 0, 100, 100)));
    EXPECT_FALSE(DetectionFilter::coverArea(cv::Rect(0, 0, 10, 10), cv::Rect(20, 20, 10, 10)));
    EXPECT_FALSE(DetectionFilter::coverArea(cv::Rect(5, 5, 1, 1), outer));

    const std::vector<cv::Rect> boxes{outer, inner};
    // coverArea holds for a box and itself, yet hasOneArea is false for the outer box: an entry is
    // not its own cover.
    EXPECT_TRUE(DetectionFilter::hasOneArea(boxes[1], boxes));
    EXPECT_FALSE(DetectionFilter::hasOneArea(boxes[0], boxes));
}

TEST(DetectionFilter, TypeCountsOnlyWithClassificationOn)
{
    const auto bag = person({0, 0, 10, 10});
    bag->setType("foo_BAG");
    // The flag is global and outlives the test; the filtering call below leaves it off for
    // whatever runs next.
    f2f::useClassification = true;
    EXPECT_TRUE(DetectionFilter::isCorrectType(bag));
    bag->setType("person");
    EXPECT_FALSE(DetectionFilter::isCorrectType(bag));
    // Every filtering call switches classification off.
    std::list<DetectionFilter::Object> objects;
    DetectionFilter::removeNoisyObj(objects, colourImage(), false, trackerParameters());
    EXPECT_FALSE(f2f::useClassification);
}
