/*
 * Tests the node manager through the scene-graph fixture. Destruction checks the order of
 * component deInit calls, detaching from the parent, and the delayed queue that update runs,
 * including stale entries and queuing during a running update. Handles checks that a handle stops
 * resolving once its node is gone and its slot is reused, that the pool refuses nodes beyond its
 * capacity, and that high slot indexes stay distinct. Queries checks that spatial lookups append
 * results and shift parallax layers for a camera. The registry test checks which of two nodes
 * sharing a name a symbol lookup finds.
 */
#include "SceneGraphFixture.h"

#include "core/CameraView.h"

#include "support/LogCapture.h"

#include <functional>
#include <string>
#include <vector>

using namespace VRN;
using namespace VRN::SceneGraphTests;

namespace {

// r [r1, r2] with children a [a] (with child a1 [a1]) and b [b].
class Destruction : public SceneGraph {
protected:
    // Also called directly by tests that rebuild the tree for each case, so every call must leave
    // a complete new tree.
    void SetUp() override
    {
        SceneGraph::SetUp();
        r = make("r");
        a = make("a", r);
        a1 = make("a1", a);
        b = make("b", r);
        attach(r, "r1");
        attach(r, "r2");
        attach(a, "a");
        attach(a1, "a1");
        attach(b, "b");
        // Cleared so that the init entries from creation do not mix with what the tests check.
        journal().clear();
    }

    // Taken before destruction, so the test can later check that none of them resolves.
    std::vector<PoolHandle> handles() const { return {r->handle, a->handle, a1->handle, b->handle}; }

    // Keeps only the :deInit entries, since the journal records other probe calls too.
    static std::vector<std::string> deInits()
    {
        std::vector<std::string> out;
        for (const std::string& entry : journal()) {
            if (entry.ends_with(":deInit"))
                out.push_back(entry);
        }
        return out;
    }

    // Children go last to first (b before a), each subtree before its parent's own components, and
    // those run in attach order (r1 before r2).
    const std::vector<std::string> expectedOrder{"b:deInit", "a1:deInit", "a:deInit", "r1:deInit", "r2:deInit"};
    Node* r = nullptr;
    Node* a = nullptr;
    Node* a1 = nullptr;
    Node* b = nullptr;
};

// deInit runs before the owner is cleared, whichever way the component goes:
// with its node, removed from its node, or with the level's nodes.
TEST_F(Destruction, ComponentsStillSeeTheirNodeDuringDeInit)
{
    using Seen = std::vector<std::pair<std::string, const Node*>>;
    struct Case {
        const char* what;
        std::function<void()> remove;
        std::function<Seen()> expected;
    };
    // The nodes are made again for every case: the steps read them when run.
    const Case cases[] = {
        {"node destroyed", [this] { nodes()->destroy(a, false); },
         [this] { return Seen{{"a1", a1}, {"a", a}}; }},
        {"removed from the node", [this] { b->removeComponent(b->getComponent(NodeProbe::_info.id), true); },
         [this] { return Seen{{"b", b}}; }},
        {"level unloaded (every node deleted)", [] { nodes()->deleteAll(); },
         [this] { return Seen{{"b", b}, {"a1", a1}, {"a", a}, {"r1", r}, {"r2", r}}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown and then SetUp give every case a full, fresh tree.
        TearDown();
        SetUp();
        const Seen expected = c.expected();
        Seen seen;
        // Records each probe's name and owner at deInit; a non-null owner equal to the node shows
        // that the owner is cleared only afterwards.
        NodeProbe::onDeInit = [&seen](NodeProbe& probe) { seen.emplace_back(probe.name(), probe.owner); };
        c.remove();
        // Reset at once, so later cases and tests run without the hook.
        NodeProbe::onDeInit = nullptr;
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(Destruction, ChildrenLastToFirstThenComponentsInOrder)
{
    std::vector<PoolHandle> before = handles();
    nodes()->destroy(r, false);
    EXPECT_EQ(deInits(), expectedOrder);
    for (PoolHandle handle : before)
        EXPECT_EQ(nodes()->getNode(handle), nullptr);
    EXPECT_EQ(nodes()->count(), 0u);
    // The tree's name entries leave the registry along with the nodes.
    EXPECT_EQ(nodes()->registrySize(), 0u);
}

TEST_F(Destruction, DestroyingAChildDetachesItFromItsParent)
{
    // With true, the destroyed child also leaves r's child list, so only b remains.
    nodes()->destroy(a, true);
    EXPECT_EQ(r->children(), std::vector<Node*>{b});
    EXPECT_EQ(nodes()->getNamedNode("r.a.a1"), nullptr);
    // a1's probe goes before a's, children first as in a full teardown.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:deInit", "a:deInit"}));
}

TEST_F(Destruction, QueuedNodesGoAtTheNextUpdateOnce)
{
    nodes()->delayedDestroy(r, false);
    // Queuing r a second time, with the other flag, still leaves one queue entry.
    nodes()->delayedDestroy(r, true);
    EXPECT_EQ(nodes()->queuedCount(), 1u);
    EXPECT_TRUE(journal().empty()) << "still usable until the update";
    EXPECT_EQ(nodes()->getNamedNode("r.a"), a);
    nodes()->update();
    EXPECT_EQ(deInits(), expectedOrder);
    EXPECT_EQ(nodes()->count(), 0u);
    // A second update finds nothing left: the deInit list is unchanged.
    nodes()->update();
    EXPECT_EQ(deInits(), expectedOrder);
}

// Entries of nodes that are gone before the queue runs are skipped, also when
// their slots hold new nodes by then.
TEST_F(Destruction, QueuedNodesDestroyedEarlierAreNotDestroyedAgain)
{
    enum class Earlier { AncestorInSamePass, AncestorAtOnce, DeleteAll };
    const Earlier cases[] = {Earlier::AncestorInSamePass, Earlier::AncestorAtOnce, Earlier::DeleteAll};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // From the second case on, the earlier tree is wiped and rebuilt; SetUp is called directly
        // since the fixture object stays.
        if (i > 0) {
            nodes()->deleteAll();
            SetUp();
        }
        // a1 and b are queued, then their tree goes by one of the three routes before update runs.
        nodes()->delayedDestroy(a1, false);
        nodes()->delayedDestroy(b, false);
        switch (cases[i]) {
        case Earlier::AncestorInSamePass: nodes()->delayedDestroy(r, false); break;
        case Earlier::AncestorAtOnce: nodes()->destroy(r, false); break;
        case Earlier::DeleteAll: nodes()->deleteAll(); break;
        }
        // New nodes take the freed slots (those of a1 and b among them) when
        // the tree is already gone.
        std::vector<Node*> fresh;
        for (int n = 0; n < 4; ++n) {
            fresh.push_back(make(("fresh" + std::to_string(n)).c_str()));
            attach(fresh.back(), "fresh");
        }
        // The stale entries must be skipped: the deInit list holds only the tree's own teardown,
        // and every new node survives.
        nodes()->update();
        EXPECT_EQ(deInits(), expectedOrder);
        for (Node* node : fresh)
            EXPECT_EQ(nodes()->getNode(node->handle), node) << "a new node in a queued slot survives";
    }
}

TEST_F(Destruction, AQueuedSlotTakenOverByANewNodeCanBeQueuedAgain)
{
    nodes()->delayedDestroy(b, false);
    // b is destroyed at once while its queue entry remains; the freed slot then goes to the next
    // node made.
    nodes()->destroy(b, false);
    Node* successor = make("successor");
    ASSERT_EQ(successor, b) << "the freed slot is handed out first";
    nodes()->delayedDestroy(successor, false);
    nodes()->update();
    // The stale entry for b does not block queuing the node that took its slot: after the update,
    // successor is gone.
    EXPECT_EQ(nodes()->getNamedNode("successor"), nullptr);
}

TEST_F(Destruction, QueuingDuringTheUpdateWaitsForTheNextOne)
{
    Node* other = make("other");
    attach(other, "other");
    // When b's probe deInits, the hook queues other and queues and destroys b; when a1's deInits,
    // it destroys r, whose teardown is already running. Neither the order nor the count of deInits
    // may change.
    NodeProbe::onDeInit = [this, other](NodeProbe& probe) {
        const std::string name = probe.name();
        if (name == "b") {
            nodes()->delayedDestroy(other, false);
            // Queuing or destroying a node whose destruction runs is harmless.
            nodes()->delayedDestroy(b, false);
            nodes()->destroy(b, false);
        }
        if (name == "a1")
            nodes()->destroy(r, false);
    };
    nodes()->delayedDestroy(r, false);
    nodes()->update();
    EXPECT_EQ(deInits(), expectedOrder);
    EXPECT_EQ(nodes()->getNamedNode("other"), other) << "kept for the next update";
    nodes()->update();
    ASSERT_FALSE(deInits().empty());
    // other goes at the second update, as the last deInit.
    EXPECT_EQ(deInits().back(), "other:deInit");
    EXPECT_EQ(nodes()->count(), 0u);
}

TEST_F(Destruction, DeleteAllDestroysEveryTreeAndEmptiesTheRegistry)
{
    // An unnamed node with one probe adds one deInit to the tree's five.
    Node* unnamed = make(nullptr);
    attach(unnamed, "loose");
    nodes()->deleteAll();
    EXPECT_EQ(deInits().size(), expectedOrder.size() + 1);
    EXPECT_EQ(nodes()->count(), 0u);
    EXPECT_EQ(nodes()->registrySize(), 0u);
    EXPECT_EQ(nodes()->queuedCount(), 0u);
}

using Handles = SceneGraph;

TEST_F(Handles, AHandleNoLongerResolvesOnceItsNodeIsGone)
{
    Node* node = make("n");
    const PoolHandle handle = node->handle;
    EXPECT_TRUE(nodes()->isValid(handle));
    EXPECT_EQ(Node::getNode(handle), node);

    nodes()->destroy(node, false);
    // The handle fails as soon as the node is gone, before its slot is reused.
    EXPECT_FALSE(nodes()->isValid(handle));
    Node* successor = make("successor");
    ASSERT_EQ(NodeManager::slotOf(successor->handle), NodeManager::slotOf(handle)) << "slot reused";
    // The old handle still fails although its slot is live again, so a handle carries more than
    // its slot index.
    EXPECT_EQ(nodes()->getNode(handle), nullptr);
    EXPECT_EQ(nodes()->getNode(successor->handle), successor);

    EXPECT_EQ(nodes()->getNode(NodeManager::makeHandle(63, 1)), nullptr) << "never allocated";
    EXPECT_EQ(nodes()->getNode(NodeManager::makeHandle(9000, 1)), nullptr) << "beyond the pool";
}

TEST_F(Handles, PoolRefusesBeyondItsRoomAndItsAddressableSlots)
{
    nodes()->initScene(2);
    LogCapture log;
    // notCreated is a running count, so the test measures its change from this point.
    const uint64_t refused = nodes()->notCreated();
    EXPECT_NE(make("one"), nullptr);
    EXPECT_NE(make("two"), nullptr);
    EXPECT_EQ(make("three"), nullptr);
    EXPECT_EQ(make("four"), nullptr);
    EXPECT_TRUE(log.contains("the node pool is full (2 nodes); node \"three\" not created"));
    EXPECT_FALSE(log.contains("four")) << "the first refusal of a level is said, the rest counted:\n" << log.text();
    EXPECT_EQ(nodes()->notCreated() - refused, 2u) << "counted for a benchmark to report";

    // A manager of its own with no pool yet refuses to create until initScene runs.
    NodeManager local;
    log.clear();
    EXPECT_EQ(local.create("early", "level"), nullptr);
    EXPECT_TRUE(log.contains("no node pool (initScene has not run)"));
    // The capacity comes out as MAX_NODES and the request is logged; the later 10000 is kept as
    // asked.
    local.initScene(20000);
    EXPECT_EQ(local.capacity(), NodeManager::MAX_NODES);
    EXPECT_TRUE(log.contains("20000 node slots requested"));
    local.initScene(10000);
    EXPECT_EQ(local.capacity(), 10000u) << "the scene loader's pool is addressable";
}

// Slot indexes beyond 4095 stay apart in handles, id texts and paths.
TEST_F(Handles, HighSlotsStayApart)
{
    nodes()->initScene(5000);
    std::vector<Node*> all;
    // 4101 unnamed nodes fill slots 0 to 4100, past 4095.
    for (int i = 0; i < 4101; ++i)
        all.push_back(nodes()->create(nullptr, "level"));
    Node* low = all[4];
    // 4096 + 4 is slot 4100, whose low twelve bits equal those of slot 4, the pair most likely to
    // clash.
    Node* high = all[4096 + 4];
    // An unnamed node's id text is its slot number in decimal.
    EXPECT_STREQ(high->idText(), "4100");
    EXPECT_EQ(nodes()->getNode(high->handle), high);
    EXPECT_EQ(nodes()->getNode(low->handle), low);
    // getNode also takes that id text and finds the right node of the pair.
    EXPECT_EQ(nodes()->getNode("4100"), high);
    EXPECT_EQ(nodes()->getNode("4"), low);
}

using Queries = SceneGraph;

TEST_F(Queries, SpatialQueriesAppend)
{
    Node* left = make("left");
    attach<SpatialProbe>(left, "box")->setSize({2, 2});
    Node* right = make("right");
    attach<SpatialProbe>(right, "box")->setSize({2, 2});
    right->setPosition({10, 0});
    // A stack node that only marks the front of out, to show that the queries append rather than
    // replace.
    Node sentinel;

    std::vector<Node*> out{&sentinel};
    nodes()->getNodesAtPosition({10.5f, 0.5f}, &out, nullptr, nullptr);
    EXPECT_EQ(out, (std::vector<Node*>{&sentinel, right}));

    out = {&sentinel};
    // With a candidate list, only those nodes are tested; left is not at the point, so nothing is
    // added.
    std::vector<Node*> candidates{left};
    nodes()->getNodesAtPosition({10.5f, 0.5f}, &out, &candidates, nullptr);
    EXPECT_EQ(out, std::vector<Node*>{&sentinel});

    out.clear();
    nodes()->getNodesInsideAABB({-5, -5, 5, 5}, &out, nullptr);
    EXPECT_EQ(out, std::vector<Node*>{left});
    out.clear();
    nodes()->getNodesIntersectingAABB({1, -5, 9, 5}, &out, nullptr);
    // A box is centred on its node: size 2 at (10, 0) spans 9 to 11, so the query's edges at 1 and
    // 9 just touch both boxes.
    EXPECT_EQ(out, (std::vector<Node*>{left, right})) << "touching boxes intersect";
}

// The queries test the box a camera sees on a parallax layer: the world box
// (0, 0)-(2, 2) at factor 0.5 seen from (10, 10) is (5, 5)-(6, 6).
TEST_F(Queries, SpatialQueriesShiftParallaxLayersForTheCamera)
{
    // parallaxFactors is a shared static table; the test writes the factor for this layer
    // directly.
    Layer::parallaxFactors[Layer::back08Parallax] = 0.5f;
    Node* far = make("far");
    attach<SpatialProbe>(far, "box")->setSize({2, 2});
    far->setPosition({1, 1});
    far->setLayer(Layer::back08Parallax);
    const CameraView camera({10, 10}, {0, 0, 20, 20});

    std::vector<Node*> out;
    nodes()->getNodesAtPosition({5.5f, 5.5f}, &out, nullptr, &camera);
    EXPECT_EQ(out, std::vector<Node*>{far});
    out.clear();
    nodes()->getNodesAtPosition({1.5f, 1.5f}, &out, nullptr, &camera);
    EXPECT_TRUE(out.empty()) << "the unshifted world box is not what the camera sees";
    nodes()->getNodesInsideAABB({4, 4, 7, 7}, &out, &camera);
    EXPECT_EQ(out, std::vector<Node*>{far});
    out.clear();
    // The box covers the world box but not the shifted one, so nothing is found.
    nodes()->getNodesIntersectingAABB({0, 0, 4, 4}, &out, &camera);
    EXPECT_TRUE(out.empty());
}

} // namespace

using Registry = SceneGraph;

// Of two nodes under one name the earlier registration is found; naming a
// node again registers it last, unless it is already the last one.
TEST_F(Registry, RenamingToTheSameNameMovesTheNodeBehindItsTwins)
{
    Node* x = make("twin");
    Node* y = make("twin");
    // Returns the symbol made when the nodes were named; every lookup below uses that one symbol.
    const char* twin = FindSymbol("twin");
    ASSERT_EQ(nodes()->getNodeBySymbol(twin), x);

    const struct {
        Node* renamed;
        Node* found;
    } steps[] = {
        {x, y}, // x goes behind y
        {x, y}, // x is last already
        {y, x}, // y goes behind x
        {y, x},
        {x, y},
    };
    for (const auto& step : steps) {
        step.renamed->setName("twin");
        EXPECT_EQ(nodes()->getNodeBySymbol(twin), step.found);
        // Renaming never adds a second registration of the same node.
        EXPECT_EQ(nodes()->registrySize(), 2u) << "each node stays registered once";
    }
    nodes()->destroy(y, false);
    // Destroying y leaves x as the only registration under the name.
    EXPECT_EQ(nodes()->getNodeBySymbol(twin), x);
    EXPECT_EQ(nodes()->registrySize(), 1u);
}
