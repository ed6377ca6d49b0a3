/*
 * Drives a whole tracker over hand-made detections, one frame per apply call, and checks the nodes
 * handed back, the father and son links between consecutive frames, the printed text and the frame
 * counter. The fixture initialises and parametrises the tracker before the first frame and
 * captures standard output around its calls. Identifiers come from a counter shared between
 * trackers, so the tests compare them with one another and never with fixed numbers.
 */
#include "f2f/CMultiVectorsObjects.h"
#include "f2f/ParametrableF2Ftracking.h"

#include "TrackerFixtures.h"

#include <gtest/gtest.h>

using f2fTest::colourImage;
using f2fTest::person;
using f2fTest::trackerParameters;

namespace {

using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
using Object = std::shared_ptr<vyrDataPhysicalObject>;

std::vector<int> ids(const std::list<Node>& nodes)
{
    std::vector<int> out;
    for (const Node& n : nodes)
        out.push_back(n->id);
    return out;
}

// A driver ready to link, its set-up lines swallowed.
struct Driver
{
    Driver(double timeWd = 3)
    {
        ::testing::internal::CaptureStdout();
        driver.init();
        // Only weight 7 is set, so a single feature decides the links. The 0.5 is the threshold
        // that the banner prints back.
        driver.setParameters(trackerParameters({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, 0.5, timeWd));
        ::testing::internal::GetCapturedStdout();
    }
    std::list<Node> apply(const std::list<Object>& objects, std::string* out = nullptr)
    {
        // The list starts with one stray node so that an apply that appended instead of replacing
        // would show up as a wrong size.
        std::list<Node> nodes{Node(new vyrDataLinkedPhysicalObject)}; // discarded by apply
        ::testing::internal::CaptureStdout();
        driver.apply(colourImage(), objects, nodes);
        // The capture is ended even when the caller wants no text, because googletest allows only
        // one running capture of a stream.
        const std::string text = ::testing::internal::GetCapturedStdout();
        if (out)
            *out = text;
        return nodes;
    }
    vyr::ParametrableF2Ftracking driver;
};

} // namespace

TEST(LinkingDriver, FilteredObjectsBecomeNodesWithRunningIdentifiers)
{
    Driver d;
    // Objects 1 and 3 are to be dropped: one has zero width, the other differs by its last
    // argument, 5.
    const std::vector<Object> objects{person({10, 10, 40, 80}), person({100, 10, 0, 80}),
                                      person({200, 10, 40, 80}), person({300, 10, 40, 80}, {0, 0, 3000}, 5),
                                      person({400, 10, 40, 80})};
    const std::list<Node> first = d.apply({objects.begin(), objects.end()});
    ASSERT_EQ(first.size(), 3u);
    auto it = first.begin();
    for (std::size_t kept : {0u, 2u, 4u}) {
        EXPECT_EQ((*it)->physicalObject, objects[kept]);
        EXPECT_TRUE((*it)->getFatherLinks().empty()) << "the first frame makes no link";
        ++it;
    }
    const std::vector<int> firstIds = ids(first);
    // Dropped objects use up no identifier: the three kept ones get n, n + 1 and n + 2.
    EXPECT_EQ(firstIds[1], firstIds[0] + 1);
    EXPECT_EQ(firstIds[2], firstIds[0] + 2);

    const std::list<Node> second = d.apply({person({12, 10, 40, 80})});
    ASSERT_EQ(second.size(), 1u);
    // The count goes on from frame to frame. The box moved by 2 pixels must link to the one at x =
    // 10, not to those at 200 or 400.
    EXPECT_EQ(second.front()->id, firstIds[2] + 1);
    ASSERT_EQ(second.front()->getFatherLinks().size(), 1u);
    EXPECT_EQ(second.front()->getFatherLinks().front()->getFather(), first.front());
}

TEST(LinkingDriver, PrintsItsFrameCounterAndBanners)
{
    Driver d;
    std::string out;
    EXPECT_TRUE(d.apply({}, &out).empty());
    EXPECT_EQ(out, "===========Begin F2F==============\n Frame ID = 0 \n f2f thrld: 0.5\n"
                   "============End F2F=============\n");
    // The line about the empty list of sons is expected only from the second frame on, when there
    // is an earlier frame to link to.
    d.apply({}, &out);
    EXPECT_EQ(out, "===========Begin F2F==============\n Frame ID = 1 \n f2f thrld: 0.5\n"
                   " The list of sons is empty \n============End F2F=============\n");
    // The banner prints the counter before it advances, so after frames 0 and 1 it stands at 2.
    EXPECT_EQ(d.driver.frameID(), 2);
    EXPECT_EQ(d.driver.history().frames().size(), 2u) << "empty frames are stored too";
}

TEST(LinkingDriver, TrackersKeepTheirOwnFramesAndShareOnlyTheIdentifiers)
{
    Driver a;
    std::list<Node> a1 = a.apply({person({10, 10, 40, 80})});
    Driver b; // a second tracker made later does not reset the first
    std::list<Node> b1 = b.apply({person({10, 10, 40, 80})});
    std::list<Node> a2 = a.apply({person({10, 10, 40, 80})});

    EXPECT_EQ(a.driver.frameID(), 2);
    EXPECT_EQ(b.driver.frameID(), 1);
    // Frames were applied in the order a, b, a, so the identifiers run n, n + 1, n + 2 across both
    // trackers.
    EXPECT_EQ(b1.front()->id, a1.front()->id + 1);
    EXPECT_EQ(a2.front()->id, b1.front()->id + 1);
    // a's second frame links to a's first only, never to b's frame.
    ASSERT_EQ(a2.front()->getFatherLinks().size(), 1u);
    EXPECT_EQ(a2.front()->getFatherLinks().front()->getFather(), a1.front());
    EXPECT_TRUE(b1.front()->getSonLinks().empty());
    // The continued identifiers hold one entry per applied frame: two for a, one for b.
    EXPECT_EQ(a.driver.history().continuedIds().m_vtLPOFatherIds.size(), 2u);
    EXPECT_EQ(b.driver.history().continuedIds().m_vtLPOFatherIds.size(), 1u);
}

TEST(LinkingDriver, ReleaseEmptiesTheWindow)
{
    Driver d;
    const std::list<Node> first = d.apply({person({10, 10, 40, 80})});
    const std::list<Node> second = d.apply({person({10, 10, 40, 80})});
    // The link must exist before the release, or the checks below for empty links would prove
    // nothing. The two lists keep the nodes alive past it.
    ASSERT_EQ(second.front()->getFatherLinks().size(), 1u);
    ::testing::internal::CaptureStdout();
    d.driver.release();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              " Release F2F \n  Release of CMultiVectorsObjects is called \n ");
    EXPECT_EQ(d.driver.frameID(), 0);
    EXPECT_TRUE(d.driver.history().frames().empty());
    EXPECT_TRUE(d.driver.history().continuedIds().m_vtLPOFatherIds.empty());
    EXPECT_TRUE(second.front()->getFatherLinks().empty()) << "stored nodes are cut out of the graph";
    EXPECT_TRUE(first.front()->getSonLinks().empty());
}
