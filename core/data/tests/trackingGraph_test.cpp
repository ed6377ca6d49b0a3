// The tracking graph: link bookkeeping, copies and release of nodes.

#include "dataLogCapture.h"

#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataLinkedPhysicalObjectLink.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Node = QSharedPointer<vyrDataLinkedPhysicalObject>;
using Link = QSharedPointer<vyrDataLinkedPhysicalObjectLink>;

// Counts destroyed graph objects.
struct Deaths
{
    // Deaths of nodes and links go into the same total, so expected values are sums over both
    // kinds.
    int count = 0;
    // Uses the destroyed signal, so the test needs no pointer to the object. The lambda keeps the
    // address of this counter, which must therefore stay in place and outlive everything it
    // watches.
    void watch(QObject* o)
    {
        QObject::connect(o, &QObject::destroyed, [this] { ++count; });
    }
};

// The node and its physical object get the same id. The counter is optional; without it the node's
// end goes unnoticed.
Node makeNode(int id, Deaths* deaths = nullptr)
{
    Node n = Node::create();
    n->id = id;
    n->physicalObject = std::make_shared<vyrDataPhysicalObject>();
    n->physicalObject->setId(id);
    if (deaths)
        deaths->watch(n.data());
    return n;
}

// Links father to son the way the tracker does.
Link connect(const Node& father, const Node& son, double reliability, Deaths* deaths = nullptr)
{
    Link l = Link::create();
    l->setFather(father);
    l->setSon(son);
    l->setReliability(reliability);
    l->featureComparisons.assign(12, type_feature_compare{0.5f, 1.0f, 3.0f});
    // From here on the nodes hold the link and the link holds both nodes, all through shared
    // pointers. Reference counting cannot undo such a cycle, so nodes joined here need
    // releaseLPO() before the last outside pointer to them goes.
    son->addFatherLink(l);
    father->addSonLink(l);
    if (deaths)
        deaths->watch(l.data());
    return l;
}

// Copying a link carries its father, son and reliability, but not its feature comparisons: a clone
// starts with none, and the target of an assignment keeps its own.
TEST(TrackingLink, DefaultsAndCopies)
{
    const vyrDataLinkedPhysicalObjectLink fresh;
    EXPECT_EQ(fresh.getReliability(), 1.0);
    EXPECT_TRUE(fresh.getFather().isNull());
    EXPECT_TRUE(fresh.getSon().isNull());
    EXPECT_TRUE(fresh.featureComparisons.empty());

    Node a = makeNode(1), b = makeNode(2);
    // This link is not entered in the lists of a or b, so no cycle arises and neither node needs a
    // release.
    vyrDataLinkedPhysicalObjectLink link(a, b, 0.4);
    link.featureComparisons.resize(3);
    EXPECT_EQ(link.getFather(), a);
    EXPECT_EQ(link.getSon(), b);

    std::unique_ptr<vyrDataLinkedPhysicalObjectLink> clone(link.clone());
    EXPECT_EQ(clone->getFather(), a);
    EXPECT_EQ(clone->getSon(), b);
    EXPECT_EQ(clone->getReliability(), 0.4);
    EXPECT_TRUE(clone->featureComparisons.empty());

    vyrDataLinkedPhysicalObjectLink assigned;
    assigned.featureComparisons.resize(2);
    assigned = link;
    EXPECT_EQ(assigned.getFather(), a);
    EXPECT_EQ(assigned.getReliability(), 0.4);
    // The source has 3 comparisons and the target had 2, so a size of 2 shows that the target's
    // own list was left alone.
    EXPECT_EQ(assigned.featureComparisons.size(), 2u);
}

TEST(TrackingNode, RemovingALinkTakesOneMatchingEntryOrNothing)
{
    Node n = makeNode(1);
    // Both links have the same default content, so removal has to tell them apart by pointer and
    // not by value.
    Link held = Link::create(), other = Link::create();
    struct Case
    {
        const char* name;
        std::vector<Link> before;
        Link removed;
        // With an entry present twice, the first one goes: {held, other, held} becomes {other,
        // held}.
        std::vector<Link> after;
    } cases[] = {
        {"empty list", {}, held, {}},
        {"link not held", {held}, other, {held}},
        {"added twice", {held, other, held}, held, {other, held}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Side 0 works on the father links and side 1 on the son links, with the same expectations
        // for both. Each pass starts from a new node.
        for (int side = 0; side < 2; ++side) {
            vyrDataLinkedPhysicalObject node;
            for (Link l : c.before)
                side == 0 ? node.addFatherLink(l) : node.addSonLink(l);
            side == 0 ? node.removeFatherLink(c.removed) : node.removeSonLink(c.removed);
            const auto list = side == 0 ? node.getFatherLinks() : node.getSonLinks();
            EXPECT_EQ(std::vector<Link>(list.begin(), list.end()), c.after);
        }
    }
}

// A release works downwards: it takes the node's links out of its sons, then leaves both of its
// own lists empty. The id and the physical object stay, and the lists of its fathers are not
// touched.
TEST(TrackingNode, ReleaseCutsTheNodeOutOfItsSons)
{
    Node father = makeNode(1), grandFather = makeNode(0);
    Node son1 = makeNode(2), son2 = makeNode(3);
    Link up = connect(grandFather, father, 1.0);
    Link l1 = connect(father, son1, 0.9);
    Link l2 = connect(father, son2, 0.8);
    // Gives son1 a second father, to show that only the link from the released node is taken out
    // of its list.
    Link otherIntoSon1 = connect(grandFather, son1, 0.1);
    auto object = father->physicalObject;

    father->releaseLPO();

    EXPECT_TRUE(father->getFatherLinks().empty());
    EXPECT_TRUE(father->getSonLinks().empty());
    EXPECT_TRUE(father->getFathers().empty());
    EXPECT_TRUE(father->getSons().empty());
    EXPECT_EQ(father->id, 1);
    EXPECT_EQ(father->physicalObject, object);
    EXPECT_EQ(son1->getFatherLinks(), (std::list<Link>{otherIntoSon1}));
    EXPECT_TRUE(son2->getFatherLinks().empty());
    // The grandfather still holds its link to the released node.
    EXPECT_EQ(grandFather->getSonLinks(), (std::list<Link>{up, otherIntoSon1}));

    // A link whose son is null is skipped.
    Node lone = makeNode(4);
    Link dangling = Link::create();
    lone->addSonLink(dangling);
    lone->releaseLPO();
    EXPECT_TRUE(lone->getSonLinks().empty());

    // The remaining nodes still hold each other through their links, so each needs its own release
    // for the graph to be freed.
    grandFather->releaseLPO();
    son1->releaseLPO();
    son2->releaseLPO();
}

// A chain of three frames, node 0 -> node 1 -> node 2, plus a second son of
// node 0: every node and link is freed whichever way the history goes.
TEST(TrackingNode, ReleasedHistoryIsFreedCompletely)
{
    struct Case
    {
        const char* name;
        // Indexes into history, in the order in which the nodes are released.
        std::vector<int> order;
    } cases[] = {
        {"oldest first", {0, 1, 2, 3}},
        {"newest first", {3, 2, 1, 0}},
        {"middle first", {1, 3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deaths deaths;
        // The initialiser list holds copies of the pointers only until this statement ends. After
        // that, history and the links are the only owners of the nodes.
        std::vector<Node> history{makeNode(0, &deaths), makeNode(1, &deaths), makeNode(2, &deaths),
                                  makeNode(3, &deaths)};
        connect(history[0], history[1], 0.9, &deaths);
        connect(history[1], history[2], 0.8, &deaths);
        connect(history[0], history[3], 0.3, &deaths);
        // A weak pointer, so that watching the physical object does not keep it alive.
        std::weak_ptr<vyrDataPhysicalObject> object = history[2]->physicalObject;

        for (int i : c.order)
            history[i]->releaseLPO();
        // Releasing breaks the cycles, but history still owns the four nodes until this call. In
        // the newest-first order, node 0 also holds its link to node 3 until it is released
        // itself, as the last one.
        history.clear();

        EXPECT_EQ(deaths.count, 7); // four nodes, three links
        EXPECT_TRUE(object.expired());
    }
}

TEST(TrackingNode, UnreleasedCycleStaysAliveUntilReleased)
{
    // Declared before the nodes and so destroyed after them, because their destroyed signals write
    // into it.
    Deaths deaths;
    Node a = makeNode(0, &deaths), b = makeNode(1, &deaths);
    connect(a, b, 1.0, &deaths);
    // Lets the test reach the node again after a.reset() without being one of its owners.
    QWeakPointer<vyrDataLinkedPhysicalObject> weakA = a;
    a.reset();
    EXPECT_EQ(deaths.count, 0); // held by the link
    // The temporary strong pointer keeps the node alive for the whole call, even when the link
    // that held it goes away during the release. It is dropped at the end of the statement.
    weakA.toStrongRef()->releaseLPO();
    b->releaseLPO();
    b.reset();
    // Two nodes and one link.
    EXPECT_EQ(deaths.count, 3);
}

// A clone is a blank node with no object, id -1 and no links. Assignment shares instead: the copy
// points to the same physical object and the same links, not to duplicates.
TEST(TrackingNode, CloneIsEmptyAssignmentSharesEverything)
{
    Node father = makeNode(1), node = makeNode(2), son = makeNode(3);
    connect(father, node, 1.0);
    connect(node, son, 1.0);

    std::unique_ptr<vyrDataLinkedPhysicalObject> clone(node->clone());
    EXPECT_EQ(clone->physicalObject, nullptr);
    EXPECT_EQ(clone->id, -1);
    EXPECT_TRUE(clone->getFatherLinks().empty());
    EXPECT_TRUE(clone->getSonLinks().empty());

    {
        vyrDataLinkedPhysicalObject assigned;
        assigned = *node;
        EXPECT_EQ(assigned.id, 2);
        EXPECT_EQ(assigned.physicalObject, node->physicalObject);
        EXPECT_EQ(assigned.getFatherLinks(), node->getFatherLinks());
        EXPECT_EQ(assigned.getSonLinks(), node->getSonLinks());
        // Going away, the copy takes its son links out of the son.
    }
    // The node itself was not released, yet its son has lost the father link, because the copy
    // held that very link. An assigned copy is thus no passive snapshot: its end changes the
    // graph.
    EXPECT_TRUE(son->getFatherLinks().empty());

    // The end of the copy emptied only the list of the son. The father and the node still hold
    // each other through their link, so a release is still needed.
    for (const Node& n : {father, node, son})
        n->releaseLPO();
}

// Both calls return a link with only the end passed to them set. addFather() enters it in the
// lists of both nodes, addSon() only in that of the son. By contrast, connect() above fills both
// ends and both lists.
TEST(TrackingNode, AddFatherAndAddSon)
{
    Node node = makeNode(1), father = makeNode(0), son = makeNode(2);

    Link up = node->addFather(father);
    EXPECT_EQ(up->getFather(), father);
    EXPECT_TRUE(up->getSon().isNull());
    EXPECT_EQ(up->getReliability(), 1.0);
    EXPECT_EQ(node->getFatherLinks(), (std::list<Link>{up}));
    EXPECT_EQ(node->getFathers(), (std::list<Node>{father}));
    EXPECT_EQ(father->getSonLinks(), (std::list<Link>{up}));

    Link down = node->addSon(son);
    EXPECT_TRUE(down->getFather().isNull());
    EXPECT_EQ(down->getSon(), son);
    EXPECT_EQ(son->getFatherLinks(), (std::list<Link>{down}));
    EXPECT_TRUE(node->getSonLinks().empty());
    EXPECT_TRUE(node->getSons().empty());

    // The father now holds a link whose son is null, which releaseLPO() skips while still emptying
    // the list.
    for (const Node& n : {node, father, son})
        n->releaseLPO();
}

} // namespace
